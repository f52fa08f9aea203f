#pragma once

// The rows of the budget page, built into a node tree without any widget: one interval row per
// interval code, group rows of the chosen reference below it, and a budget row showing one period
// of each budget with its target, actual, remainder and progress. Rows are found again by key, so
// a rebuild keeps their selection and expansion.

#include "Budget.h"
#include "VirtualNodes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ImageList;
class TDataBase;

namespace budgets {

// The intervals' captions by interval code, with their text ids.
struct TIntervalCaption {
    std::uint32_t textId;
    const char16_t* text;
};
inline constexpr std::array<TIntervalCaption, 8> kIntervalCaptions{
    {{2030, u"<none>"},
     {21012, u"Day"},
     {21011, u"Week"},
     {21013, u"Month"},
     {21014, u"Quarter"},
     {21015, u"Year"},
     {26008, u"Two weeks (starting odd week)"},
     {26009, u"Two weeks (starting even week)"}}};

// What the rows show before the page translates the captions.
inline std::array<std::u16string, 8> UntranslatedIntervalCaptions() {
    std::array<std::u16string, 8> captions;
    for (std::size_t code = 0; code < captions.size(); ++code)
        captions[code] = kIntervalCaptions[code].text;
    return captions;
}

// The column tags of the page.
enum BudgetColumn : int {
    kColName = 0,
    kColComment = 1,
    kColInterval = 2,
    kColTarget = 3,
    kColActual = 4,
    kColRemainder = 5,
    kColProgress = 6,
    kColCategory = 7,
    kColFamily = 8,
    kColPayee = 9,
    kColProject = 10,
    kColTags = 11,
    kColAccess = 12,
    kColOwner = 13,
};
inline constexpr int kBudgetColumnCount = 14;

// For each group row's key, the ids of the budgets under it; interval codes and reference ids
// share the key space.
using GroupMembers = std::map<std::uint64_t, std::vector<std::uint64_t>>;

struct BudgetRowOptions {
    TDataBase* db = nullptr;
    int periodOffset = 0;
    bool groupByCategory = false;
    bool groupByFamily = false;
    bool groupByPayee = false;
    bool groupByProject = false;
    bool expenseView = true;   // the Budget view rather than the Savings view
    bool showAll = false;      // budgets whose shown period is out of range get a dimmed row
    std::u16string searchText; // upper case; empty keeps every budget row
    std::uint64_t viewCurrency = 0;
    const ImageList* categoryIcons = nullptr;
    const ImageList* budgetIcons = nullptr; // 0 read-only, 1 hidden
    std::array<std::u16string, 12> monthNames;
    std::u16string ownerFallback = u"Administrator";
    std::array<std::u16string, 8> intervalCaptions = UntranslatedIntervalCaptions();
};

// Finds or adds the rows of one budget and marks them present.
void AddBudgetNode(TVTNodeTree& tree, const BudgetRowOptions& options, const tavix::TBudget& budget,
                   GroupMembers& members);

// The whole pass of a rebuild: clears the marks, adds every budget, sums the groups and removes
// the rows no budget reached.
void BuildBudgetRows(TVTNodeTree& tree, const BudgetRowOptions& options,
                     const std::vector<tavix::TBudget>& budgets, GroupMembers& members);

// The caption of the interval row of a code; codes outside 0..7 are "<none>".
const std::u16string& IntervalCaption(const BudgetRowOptions& options, std::int32_t interval);

} // namespace budgets
