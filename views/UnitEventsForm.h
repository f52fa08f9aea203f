#pragma once

// The stand-alone Events window, shown modally with the Events tool bar above the events list:
// the tasks and events of a period of its own (the calendar grid's day), or a list of events
// handed to it, without the tool bar.

#include "ADate.h"
#include "Event.h"
#include "EventsListHost.h"
#include "Messages.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class IEventsList;
class QAction;
class TEventsFilterFrame;

class TFormEvents final : public QDialog {
    Q_OBJECT

public:
    // `makeList` puts the events list into EventsFrame1; without it the place stays empty.
    explicit TFormEvents(QWidget* owner = nullptr, const EventsListMaker& makeList = {});
    ~TFormEvents() override;

    // The events list, once it exists; it goes into EventsFrame1. Until then the list commands are
    // disabled.
    void SetEventsList(IEventsList* list);

    // The tasks and events from `firstDay` to `lastDay`; the period moves in the window only.
    int ShowPeriod(tavix::ADate firstDay, tavix::ADate lastDay);
    // Exactly the events given, ungrouped. The window keeps its own copy and reads each stored
    // event again on every reload, so edits show and deleted events leave.
    int ShowEventList(std::vector<tavix::TEvent> events);
    const std::vector<tavix::TEvent>& HandedEvents() const { return events_; }

    void Reload();
    WindowHandle Handle();
    const std::string& Section() const { return section_; }

    // Controls, by their names.
    TEventsFilterFrame* EventsFilterFrame1;
    QWidget* EventsFrame1;
    QAction* ActionAdd;
    QAction* ActionCopy;
    QAction* ActionEdit;
    QAction* ActionDelete;
    QAction* ActionNext;
    QAction* ActionPrev;
    QAction* ActionSearch;

    void done(int result) override;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void RestoreWindow();
    void FormClose();
    void ListCommand(int code);
    void EnableListCommands();

    std::unique_ptr<TMessageReceiver> receiver_;
    std::string section_ = "EventsForm";
    IEventsList* eventsList_ = nullptr;
    bool closed_ = false;
    bool handedList_ = false;
    std::vector<tavix::TEvent> events_;
};
