#pragma once

// The Scheduler panel of the main window: the Scheduler tool bar on top and, one at a time, the
// register of scheduled transactions or the list of scheduled events. It owns no data: on
// the Rebuild message it reads its tool bar and has the list now shown rebuilt.

#include "EventsListHost.h"
#include "MainPanel.h"
#include "Messages.h"
#include "PanelBase.h"

#include <QWidget>

#include <memory>
#include <string>

class IEventsList;
class TFrameFilters;
class TSchedulerFiltersFrame;
class TTransactionsFrame;

class TSchedulerViewFrame final : public TPanelBase {
    Q_OBJECT

public:
    // `makeList` puts the events list into EventsFrame1; without it the place stays empty.
    explicit TSchedulerViewFrame(QWidget* parent = nullptr, const EventsListMaker& makeList = {});
    ~TSchedulerViewFrame() override;

    void Activate() override;
    void Localize() override;
    void ExecuteCommand(int code) override;
    // The scheduled transactions print; the scheduled events are shown by a list of their own.
    bool HasPrintableList() const override;
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;
    bool CommandAvailable(int code) const override;

    // The events list, once it exists; it goes into EventsFrame1. The panel attaches, localises and
    // detaches it with its other children; it does not own it.
    void SetEventsList(IEventsList* list);

    void Reload();
    bool ShowsTransactions() const;
    // The events list's section: its columns mean other things than the register's.
    std::string EventsSection() const;

    // Controls, by their names.
    TSchedulerFiltersFrame* SchedulerFiltersFrame1;
    TTransactionsFrame* TransactionsFrame1;
    TFrameFilters* FrameFilters1;
    QWidget* EventsFrame1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;

    IEventsList* eventsList_ = nullptr;
};
