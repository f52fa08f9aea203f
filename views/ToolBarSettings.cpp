/*
 * Turns stored integers into the choices of each tool bar. Every value comes through the reader
 * that the caller passes in, together with the default for its key, so nothing here depends on
 * where the settings are kept. Modes are clamped to their known range and switches become
 * booleans; two templates fill the fields that several tool bars have in common.
 */
#include "ToolBarSettings.h"

#include "Utils.h"

namespace {

bool Checked(const ToolBarKeyReader& read, std::string_view key, bool fallback) {
    // Only 1 counts as on, so a stored 2 or -1 reads as off, whatever the fallback is.
    return read(key, fallback ? 1 : 0) == 1;
}

// The register's sections, alike in the Transactions and Scheduler tool bars.
template <class Choices> void ReadSections(const ToolBarKeyReader& read, Choices& choices) {
    choices.showIncomeExpense = Checked(read, "ShowIncomeExpense", true);
    choices.showTransfers = Checked(read, "ShowTransfers", false);
    choices.showLoans = Checked(read, "ShowLoans", false);
}

// The list, the grouping and both status filters, alike in the Today and Calendar tool bars.
template <class Choices> void ReadPanelModes(const ToolBarKeyReader& read, Choices& choices) {
    // The bounds keep a stored number outside the known modes from reaching code that uses it as
    // an index or a choice.
    choices.groupMode = Clamp(read("GroupMode", 1), 0, kLastGroupMode);
    choices.viewMode = Clamp(read("ViewMode", 0), 0, kLastPanelViewMode);
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastFilterMode);
    choices.eventFilterMode = Clamp(read("EventFilterMode", 0), 0, kLastEventFilterMode);
}

} // namespace

TTransactionsToolBarChoices ReadTransactionsToolBarChoices(const ToolBarKeyReader& read) {
    TTransactionsToolBarChoices choices;
    choices.viewMode = Clamp(read("ViewMode", 1), 0, kLastViewMode);
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastFilterMode);
    ReadSections(read, choices);
    choices.showTotal = Checked(read, "ShowTotal", true);
    choices.showFutureTransactions = Checked(read, "ShowFutureTransactions", true);
    choices.groupNames = Checked(read, "GroupNames", false);
    return choices;
}

TTodayToolBarChoices ReadTodayToolBarChoices(const ToolBarKeyReader& read) {
    TTodayToolBarChoices choices;
    ReadPanelModes(read, choices);
    choices.allDays = Checked(read, "AllDays", false);
    // Tested against 1, unlike the switches: any other stored value, as well as the default 0,
    // gives ascending order.
    choices.ascending = read("DateSorting", 0) != 1;
    return choices;
}

TCalendarToolBarChoices ReadCalendarToolBarChoices(const ToolBarKeyReader& read) {
    TCalendarToolBarChoices choices;
    ReadPanelModes(read, choices);
    choices.showCashFlow = Checked(read, "ShowCashFlow", true);
    choices.showBalance = Checked(read, "ShowBalance", true);
    choices.cellHeight = Clamp(read("CellHeight", 0), 0, kLastCellHeight);
    return choices;
}

// Index 0 shares the default branch with any index not listed, so an unexpected one yields the
// smallest height, 80; index 2 gives 300.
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
    // The Scheduler has a filter range of its own and reads no event filter, which is why it does
    // not go through ReadPanelModes.
    choices.filterMode = Clamp(read("FilterMode", 0), 0, kLastSchedulerFilterMode);
    ReadSections(read, choices);
    return choices;
}

TEventsToolBarChoices ReadEventsToolBarChoices(const ToolBarKeyReader& read) {
    TEventsToolBarChoices choices;
    choices.viewMode = Clamp(read("ViewMode", 1), 0, kLastGroupMode);
    choices.eventFilterMode = Clamp(read("EventFilterMode", 0), 0, kLastEventFilterMode);
    choices.showEventsTasks = Checked(read, "ShowEventsTasks", true);
    return choices;
}
