// The Transactions tool bar's stored choices: defaults, clamped numbers and check marks.

#include "ToolBarSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TTransactionsToolBarChoices Read(const std::map<std::string, int>& stored) {
    return ReadTransactionsToolBarChoices([&](std::string_view key, int fallback) {
        const auto found = stored.find(std::string(key));
        return found != stored.end() ? found->second : fallback;
    });
}

TEST(ToolBarSettings, ClampsNumbersAndReadsChecksOnlyFromOne) {
    TTransactionsToolBarChoices defaults;
    TTransactionsToolBarChoices splits = defaults;
    splits.viewMode = 5;
    TTransactionsToolBarChoices flat = defaults;
    flat.viewMode = 0;
    TTransactionsToolBarChoices reconciled = defaults;
    reconciled.filterMode = 3;
    TTransactionsToolBarChoices noFilter = defaults;
    TTransactionsToolBarChoices unchecked = defaults;
    unchecked.showIncomeExpense = false;
    unchecked.showTotal = false;
    TTransactionsToolBarChoices checked = defaults;
    checked.showTransfers = true;
    checked.showLoans = true;
    checked.groupNames = true;
    const struct {
        const char* name;
        std::map<std::string, int> stored;
        TTransactionsToolBarChoices expected;
    } cases[] = {
        {"nothing stored", {}, defaults},
        {"view mode above the range", {{"ViewMode", 9}}, splits},
        {"view mode below the range", {{"ViewMode", -3}}, flat},
        {"filter mode above the range", {{"FilterMode", 7}}, reconciled},
        {"filter mode below the range", {{"FilterMode", -1}}, noFilter},
        {"a 2 is no check mark", {{"ShowIncomeExpense", 2}, {"ShowTotal", 0}}, unchecked},
        {"ones check", {{"ShowTransfers", 1}, {"ShowLoans", 1}, {"GroupNames", 1}}, checked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.stored), c.expected);
    }
}

} // namespace
