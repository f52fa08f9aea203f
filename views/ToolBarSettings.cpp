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

TSchedulerToolBarChoices ReadSchedulerToolBarChoices(const ToolBarKeyReader& read) {
    TSchedulerToolBarChoices choices;
    choices.viewMode = Clamp(read("ViewMode", 0), 0, kLastSchedulerViewMode);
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
