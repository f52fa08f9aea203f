#pragma once

// The Events panel of the main window: the Events tool bar with its period on top and the events
// list of that period below. On the Rebuild message it reads its tool bar and has the list rebuilt.

#include "EventsListHost.h"
#include "PanelBase.h"

#include <QWidget>

class IEventsList;
class TEventsFilterFrame;

class TEventsViewFrame final : public TPanelBase {
    Q_OBJECT

public:
    // `makeList` puts the events list into EventsFrame1; without it the place stays empty.
    explicit TEventsViewFrame(QWidget* parent = nullptr, const EventsListMaker& makeList = {});
    ~TEventsViewFrame() override;

    void Activate() override;
    void Localize() override;
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
    bool HasPrintableList() const override { return eventsList_ != nullptr && attached_; }
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    // The events list, once it exists; it goes into EventsFrame1. Until then the list commands of
    // the tool bar are disabled.
    void SetEventsList(IEventsList* list);

    void Reload();

    // Controls, by their names.
    TEventsFilterFrame* EventsFilterFrame1;
    QWidget* EventsFrame1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;

    IEventsList* eventsList_ = nullptr;
};
