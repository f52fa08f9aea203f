#pragma once

// The Today panel of the main window, the overview page: the transactions (or the events and
// tasks) of the tool bar's period on the right; on the left, in a side panel the user can hide, a
// small month calendar, a summary of the accounts' balance, the open loans and their sum in the
// default currency, and the shown currencies with the value of one unit of each.

#include "Currency.h"
#include "EventsListHost.h"
#include "ImageList.h"
#include "MainPanel.h"
#include "Messages.h"
#include "PanelBase.h"
#include "TodaySummary.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class IEventsList;
class QAction;
class QListWidget;
class QMenu;
class QPainter;
class QSplitter;
class QToolBar;
class QToolButton;
class TCalendarFrame;
class TDataBase;
class TFrameFilters;
class TTodayFiltersFrame;
class TTransactionsFrame;

class TTodayViewFrame final : public TPanelBase {
    Q_OBJECT

public:
    static constexpr int kMaxLeftPanelWidth = 400;

    // `makeList` puts the events list into EventsFrame1; without it the place stays empty.
    explicit TTodayViewFrame(QWidget* parent = nullptr, const EventsListMaker& makeList = {});
    ~TTodayViewFrame() override;

    void Activate() override;
    void Localize() override;
    // 5 and 6 step the period; Add, Copy, Edit and Delete go to the list shown; 7 shows or hides
    // the quick-filter bar of the list shown.
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
    // The transactions print; the events are shown by a list of their own.
    bool HasPrintableList() const override;
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    // The events list, once it exists; it goes into EventsFrame1. The panel attaches, localises and
    // detaches it with its other children; it does not own it.
    void SetEventsList(IEventsList* list);

    void Reload();
    void BtCalendarClick();
    void BtCurrentMonthClick();
    // Refuses a width above 400 (setting it to 400); an accepted width is written at once.
    bool LeftSplitterCanResize(int& newSize);
    void LeftSplitterMoved();
    void SummaryPBPaint(QPainter& painter);
    void LBCurrenciesDrawItem(QPainter& painter, int index, const QRect& rect);

    // The view is Transactions while the tool bar's Transactions item is ticked.
    bool ShowsTransactions() const;
    bool CalendarPanelShown() const { return calendarPanelShown_; }
    const TTodayTotals& Totals() const { return totals_; }
    const std::vector<tavix::TCurrency>& Currencies() const { return currencies_; }
    // The texts of the summary's rows as drawn: caption and amount.
    QString SummaryCaption(int row) const { return summaryCaptions_[static_cast<std::size_t>(row)]; }
    QString SummaryAmount(int row) const;
    // The value of one unit of the currency in the default currency; empty for the default one.
    QString CurrencyValueText(std::size_t index) const;

    // Controls, by their names.
    QWidget* TopPanel;
    QToolBar* AccountToolBar;
    QToolButton* BtCalendar;
    QMenu* CalendarMenu;
    QAction* BtCurrentMonth;
    QWidget* Panel2;
    TTodayFiltersFrame* TodayFiltersFrame1;
    QSplitter* LeftSplitter;
    QWidget* LeftPanel;
    QSplitter* CalendarSplitter;
    QWidget* CalendarPanel;
    TCalendarFrame* CalendarFrame1;
    QWidget* Panel1;
    QWidget* SummaryPB;
    QListWidget* LBCurrencies;
    QWidget* ListPanel;
    TTransactionsFrame* TransactionsFrame1;
    TFrameFilters* FrameFilters1;
    // The place of the events list; empty while there is none.
    QWidget* EventsFrame1;
    ImageList SummaryImages;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void ArrangeSidePanel();
    void AttachEventsList();
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;

    IEventsList* eventsList_ = nullptr;
    bool calendarPanelShown_ = true;
    TTodayTotals totals_;
    std::vector<tavix::TCurrency> currencies_;
    std::array<QString, 3> summaryCaptions_{QStringLiteral("Balance"), QStringLiteral("Loans"),
                                            QStringLiteral("Total")};
};
