#pragma once

// A small data base behind the program's holder for the budget tests: euros (the default) and
// dollars at half a euro, a cash account, a category tree two deep with a tag, a family member and
// a payee, and today fixed on 15 June 2024. Amounts print in the marks of the locale in force.

#include "BudgetFigures.h"
#include "DataBase.h"
#include "EntryIds.h"
#include "FixedToday.h"
#include "LocaleAmounts.h"
#include "NewEntries.h"
#include "NewTransaction.h"
#include "Settingsstorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include <unistd.h>

namespace budgettest {

using namespace tavix;

class BudgetData : public FixedMidJune2024, public FixtureEntries<TDataBase> {
public:
    BudgetData() {
        db = CreateLocaleDataBaseHolder();
        // An open file, as the panels want it; what the tests add is never saved.
        file =
            std::filesystem::temp_directory_path() / ("budget-tests-" + std::to_string(::getpid()) + ".lgd");
        EXPECT_EQ(db->New(file), DataBaseResult::Done);
        EXPECT_EQ(db->Open(file), DataBaseResult::Done);
        db->BeginUndoStep(kUndoAdd);
        std::tie(eur, usd) = AddEuroAndDollarIn(*db);
        cash = AddAccount(u"Cash", eur);
        food = AddCategory(kRootExpense, u"Food");
        groceries = AddCategory(food, u"Groceries");
        salary = AddCategory(kRootIncome, u"Salary");
        holiday = AddCategory(kRootTags, u"Holiday");
        weekly = AddCategory(kRootTags, u"Weekly");
        me = AddCategory(kRootFamilyMembers, u"Me");
        shop = AddCategory(kRootPayees, u"Shop");
    }
    ~BudgetData() {
        (void)db->Close(true);
        ReleaseDataBaseHolder();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }

    // A monthly spending budget (or saving target) without dates.
    std::uint64_t AddBudget(const char16_t* name, double amount, std::uint64_t category = 0,
                            bool saving = false, std::uint64_t currency = 0) {
        auto budget = std::make_unique<TBudget>();
        budget->name = name;
        budget->amount = amount;
        budget->category = category;
        budget->interval = kBudgetIntervalMonth;
        budget->hasStartDate = 0;
        budget->hasEndDate = 0;
        budget->countsIncome = saving ? 1 : 0;
        budget->countsExpenses = 1;
        budget->includeTransfers = saving ? 1 : 0;
        budget->currencyId = currency != 0 ? currency : eur;
        // The category both groups the budget and picks what it counts.
        if (category != 0) {
            TBudgetFilter filter;
            filter.refId = category;
            filter.kind = kBudgetFilterCategory;
            budget->filters.push_back(filter);
        }
        return db->AddEntry(budget, NewEntryId());
    }
    // A cleared transaction of the category.
    std::uint64_t Book(int offset, std::uint64_t from, std::uint64_t to, double amount,
                       std::uint64_t category) {
        TTransaction transaction = NewTransaction(Day(offset), from, to, amount);
        transaction.status = kTransactionCleared;
        transaction.category = category;
        return db->AddTransaction(transaction);
    }
    std::uint64_t Spend(int offset, double amount, std::uint64_t category, std::uint64_t account = 0) {
        return Book(offset, account != 0 ? account : cash, 0, amount, category);
    }
    std::uint64_t Earn(int offset, double amount, std::uint64_t category) {
        return Book(offset, 0, cash, amount, category);
    }
    const TBudget* Stored(std::uint64_t id) const {
        const TBaseEntry* entry = db->FindEntry(id, kTableGeneral);
        return entry != nullptr && entry->header.typeCode == kTypeBudget ? static_cast<const TBudget*>(entry)
                                                                         : nullptr;
    }
    TBudget Loaded(std::uint64_t id) const {
        TBudget budget = *Stored(id);
        budget.GetStrings(*db);
        return budget;
    }
    std::vector<TBudget> Calculated(bool spending = true) {
        std::vector<TBudget> budgets;
        TBudgetQuery query;
        query.dataBase = db;
        query.result = &budgets;
        query.kindFilterOn = true;
        query.budgetsWanted = spending;
        EXPECT_TRUE(db->CalculateBudgets(query));
        return budgets;
    }

    std::filesystem::path file;
    std::uint64_t eur = 0, usd = 0, cash = 0;
    std::uint64_t food = 0, groceries = 0, salary = 0, holiday = 0, weekly = 0, me = 0, shop = 0;
};

} // namespace budgettest
