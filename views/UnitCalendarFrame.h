#pragma once

// A period of the open data base as a month-style grid of day cells, one row per week under a
// header of weekday captions. The full presentation shows each day's transactions, events or
// group totals with the running balance and cash flow at the cell's foot; the compact one only
// the day number and marks. Each fill queries the data base and rebuilds every cell; a double
// click on a day opens the list window of that day.

#include "CalendarCells.h"
#include "GroupBy.h"
#include "ImageList.h"
#include "Messages.h"
#include "ViewQueries.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TCalendarGrid;
class TDataBase;

// What the grid reads of the quick-filter bar that sits in its filter panel.
struct TCalendarFilterValues {
    tavix::TIdList categories, familyMembers, payees, projects, tags;
    bool favouritesOn = false;
    bool favouritesWanted = false;
    bool priorityOn = false;
    std::uint8_t priority = 0;
    bool transactionStatusOn = false;
    std::uint8_t transactionStatus = 0;
    bool eventStatusOn = false;
    std::uint8_t eventStatus = 0;
    std::u16string search;
};

// The quick-filter bar as the grid uses it: the widget to put into the filter panel, the switch
// between the transaction and the event context, its current choices and its search box.
struct TCalendarFilterBar {
    QWidget* widget = nullptr;
    std::function<void(bool transactions)> setContext;
    std::function<TCalendarFilterValues()> values;
    std::function<void()> focusSearch;
};

class TCalendarFrame : public QWidget {
    Q_OBJECT

public:
    // Opens the stand-alone Transactions (transactions true) or Events window on one day, modally.
    using DayOpener = std::function<void(QWidget* owner, bool transactions, tavix::ADate day,
                                         const std::set<std::uint64_t>& accounts, std::uint64_t currency)>;

    // Opens the Events window on exactly the events given, modally.
    using EventListOpener = std::function<void(QWidget* owner, const std::vector<tavix::TEvent>& events)>;

    explicit TCalendarFrame(QWidget* parent = nullptr);
    ~TCalendarFrame() override;

    void Attach(const WindowHandle& owner, bool compact, const std::string& section = "CalendarView");
    void Detach();
    bool IsAttached() const { return attached_; }
    void Localize();

    // What the cells show; the grid's rows are at least minimumCellHeight pixels high.
    struct TViewOptions {
        bool showTransactions = false;
        bool showEvents = false;
        bool runningBalance = false;
        bool cashFlow = false;
        int minimumCellHeight = 0;
    };
    void SetViewOptions(const TViewOptions& options);
    void SetGrouping(calendar::TGrouping grouping);
    // The one grouping of a tool bar's exclusive Group menu; none checked is no grouping.
    static calendar::TGrouping GroupingOf(TGroupBy groupBy);
    void Fill(const std::set<std::uint64_t>& accounts, bool transactionStatusOn, tavix::ADate firstDay,
              tavix::ADate lastDay, std::uint64_t currency, std::uint8_t transactionStatus,
              bool eventStatusOn, std::uint8_t eventStatus);
    void ShowFilterPanel(bool show);
    void ExecuteCommand(int code);
    void NotifyOwner();

    // The host puts the quick-filter bar into the filter panel and attaches it to Handle() with
    // FilterSection() as its section.
    void SetFilterBar(TCalendarFilterBar bar);
    std::string FilterSection() const { return section_ + "_Filters"; }
    // The host hands in the windows a day opens; without an opener a day opens nothing.
    void SetDayOpener(DayOpener opener) { dayOpener_ = std::move(opener); }
    // In events mode with the quick-filter bar shown, a day opens on the events its cell shows,
    // so that the window keeps the user's filter.
    void SetEventListOpener(EventListOpener opener) { eventListOpener_ = std::move(opener); }

    WindowHandle Handle() { return receiver_->Handle(); }
    const std::vector<calendar::TCalendarCell>& Cells() const { return cells_; }
    const std::array<QString, 7>& WeekdayCaptions() const { return weekdays_; }
    int FirstDayOfWeek() const { return firstDayOfWeek_; }

    QWidget* FilterPanel = nullptr;
    TCalendarGrid* CalendarGrid = nullptr;
    ImageList TransactionIcons;

private:
    void BuildCells(const std::vector<tavix::TTransaction>& transactions,
                    const std::vector<tavix::TEvent>& events);
    void LayoutGrid();
    void DrawCell(QPainter& painter, int column, int row, const QRect& rect);
    void DrawHeader(QPainter& painter, int column, const QRect& rect);
    void OpenSelectedDay();

    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    bool attached_ = false;
    bool compact_ = false;
    std::string section_ = "CalendarView";
    const ImageList* groupIcons_ = nullptr;
    TDataBase* db_ = nullptr;
    std::vector<calendar::TCalendarCell> cells_;
    int firstDayOfWeek_ = 0;
    tavix::ADate today_{};
    std::set<std::uint64_t> accounts_;
    std::uint64_t currency_ = 0;
    tavix::ADate firstDay_{};
    tavix::ADate lastDay_{};
    std::u16string search_;
    bool showTransactions_ = false;
    bool showEvents_ = false;
    bool runningBalance_ = true;
    bool cashFlow_ = true;
    int minimumCellHeight_ = 100;
    calendar::TGrouping grouping_ = calendar::TGrouping::None;
    std::array<QString, 7> weekdays_;
    std::array<std::u16string, 12> monthNames_;
    QString todayCaption_ = QStringLiteral("Today");
    std::u16string noGroupName_ = u"<none>";
    std::u16string transferName_ = u"Transfer";
    TCalendarFilterBar filterBar_;
    DayOpener dayOpener_;
    EventListOpener eventListOpener_;
};
