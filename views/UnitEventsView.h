#pragma once

// The Events panel of the main window: the Events tool bar with its period on top and the events
// list of that period below. On the Rebuild message it reads its tool bar and has the list rebuilt.

#include "MainPanel.h"
#include "Messages.h"

#include <QWidget>

#include <memory>
#include <string>

class IEventsList;
class TEventsFilterFrame;

class TEventsViewFrame final : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    explicit TEventsViewFrame(QWidget* parent = nullptr);
    ~TEventsViewFrame() override;

    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) override;
    void Activate() override;
    void Localize() override;
    void SaveState() override;
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
    bool HasPrintableList() const override { return eventsList_ != nullptr && attached_; }
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    // The events list, once it exists; it goes into EventsFrame1. Until then the list commands of
    // the tool bar are disabled.
    void SetEventsList(IEventsList* list);

    void Reload();
    WindowHandle Handle();

    // Controls, by their names.
    TEventsFilterFrame* EventsFilterFrame1;
    QWidget* EventsFrame1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void AttachChildren();
    void DetachChildren();

    std::unique_ptr<TMessageReceiver> receiver_;
    std::string section_ = "EventsView";
    TDataBase* db_ = nullptr;
    bool attached_ = false;
    IEventsList* eventsList_ = nullptr;
};
