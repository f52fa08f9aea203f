#include "MainCommands.h"

#include "StatementFileKind.h"

const std::array<PanelInfo, 8>& Panels() {
    static const std::array<PanelInfo, 8> panels{{
        {0, "TodayViewFrame1", "BtToday", "BtTodayView", "TodayFrame"},
        {1, "TransactionsViewFrame1", "BtTransactions", "BtTransactionsView", "TransactionsFrame"},
        {2, "CalendarViewFrame1", "BtCalendar", "BtCalendarView", "CalendarFrame"},
        {3, "FrameBudgetView1", "BtTargets", "BtTargetsView", "BudgetFrame"},
        {4, "FrameLoansView1", "BtLoans", "BtLoansView", "LoansFrame"},
        {5, "FrameReportsView1", "BtReports", "BtReportsView", "ReportsFrame"},
        {6, "SchedulerViewFrame1", "BtScheduler", "BtSchedulerView", "SchedulerFrame"},
        {7, "EventsViewFrame1", "BtEvents", "BtEventsView", "EventsFrame"},
    }};
    return panels;
}

bool IsPanelNumber(int number) {
    return number >= 0 && number < static_cast<int>(Panels().size());
}

CommandEnabling CommandEnablingFor(bool dataBaseOpen, std::uint64_t currentUser) {
    return {dataBaseOpen, dataBaseOpen && currentUser == 0};
}

ImportChoice ImportChoiceForFile(ImportChoice byFilter, const std::filesystem::path& file) {
    using ExportUtils::StatementFileKind;
    constexpr StatementFileKind kinds[] = {StatementFileKind::DataBase, StatementFileKind::Qif,
                                           StatementFileKind::Ofx,      StatementFileKind::Csv,
                                           StatementFileKind::Text,     StatementFileKind::Binary};
    constexpr ImportChoice choices[] = {ImportChoice::DataBase, ImportChoice::Qif,  ImportChoice::Ofx,
                                        ImportChoice::Csv,      ImportChoice::Text, ImportChoice::Binary};
    const StatementFileKind kind = ExportUtils::StatementFileKindOf(file, kinds[static_cast<int>(byFilter)]);
    return choices[static_cast<int>(kind)];
}

ImportChoice ImportChoiceForFilter(int position) {
    switch (position) {
    case 1:
        return ImportChoice::DataBase;
    case 2:
        return ImportChoice::Qif;
    case 3:
        return ImportChoice::Ofx;
    case 4:
        return ImportChoice::Csv;
    default:
        return ImportChoice::Text;
    }
}
