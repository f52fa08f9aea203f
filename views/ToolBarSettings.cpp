#include "ToolBarSettings.h"

#include "Utils.h"

TTransactionsToolBarChoices ReadTransactionsToolBarChoices(const ToolBarKeyReader& read) {
    TTransactionsToolBarChoices choices;
    choices.viewMode = Clamp(read("ViewMode", 1), 0, kLastViewMode);
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastFilterMode);
    choices.showIncomeExpense = read("ShowIncomeExpense", 1) == 1;
    choices.showTransfers = read("ShowTransfers", 0) == 1;
    choices.showLoans = read("ShowLoans", 0) == 1;
    choices.showTotal = read("ShowTotal", 1) == 1;
    choices.showFutureTransactions = read("ShowFutureTransactions", 1) == 1;
    choices.groupNames = read("GroupNames", 0) == 1;
    return choices;
}

TTodayToolBarChoices ReadTodayToolBarChoices(const ToolBarKeyReader& read) {
    TTodayToolBarChoices choices;
    choices.groupMode = Clamp(read("GroupMode", 1), 0, kLastGroupMode);
    choices.viewMode = Clamp(read("ViewMode", 0), 0, kLastPanelViewMode);
    choices.allDays = read("AllDays", 0) == 1;
    choices.ascending = read("DateSorting", 0) != 1;
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastFilterMode);
    choices.eventFilterMode = Clamp(read("EventFilterMode", 0), 0, kLastEventFilterMode);
    return choices;
}

TCalendarToolBarChoices ReadCalendarToolBarChoices(const ToolBarKeyReader& read) {
    TCalendarToolBarChoices choices;
    choices.groupMode = Clamp(read("GroupMode", 1), 0, kLastGroupMode);
    choices.viewMode = Clamp(read("ViewMode", 0), 0, kLastPanelViewMode);
    choices.showCashFlow = read("ShowCashFlow", 1) == 1;
    choices.showBalance = read("ShowBalance", 1) == 1;
    choices.cellHeight = Clamp(read("CellHeight", 0), 0, kLastCellHeight);
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastFilterMode);
    choices.eventFilterMode = Clamp(read("EventFilterMode", 0), 0, kLastEventFilterMode);
    return choices;
}

int CellHeightPixels(int index) {
    switch (index) {
    case 1:
        return 200;
    case 2:
        return 300;
    case 3:
        return 500;
    default:
        return 80;
    }
}

TSchedulerToolBarChoices ReadSchedulerToolBarChoices(const ToolBarKeyReader& read) {
    TSchedulerToolBarChoices choices;
    choices.viewMode = Clamp(read("ViewMode", 0), 0, kLastPanelViewMode);
    choices.groupMode = Clamp(read("GroupMode", 1), 0, kLastGroupMode);
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastSchedulerFilterMode);
    choices.showIncomeExpense = read("ShowIncomeExpense", 1) == 1;
    choices.showTransfers = read("ShowTransfers", 0) == 1;
    choices.showLoans = read("ShowLoans", 0) == 1;
    return choices;
}

TEventsToolBarChoices ReadEventsToolBarChoices(const ToolBarKeyReader& read) {
    TEventsToolBarChoices choices;
    choices.viewMode = Clamp(read("ViewMode", 1), 0, kLastGroupMode);
    choices.eventFilterMode = Clamp(read("EventFilterMode", 0), 0, kLastEventFilterMode);
    choices.showEventsTasks = read("ShowEventsTasks", 1) == 1;
    return choices;
}
