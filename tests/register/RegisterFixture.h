#pragma once

// A small data base behind the program's holder for the register's tests: euros and dollars, two
// euro accounts and a dollar account, a category tree three deep, a family member and a payee,
// and today fixed on 15 June 2024. Amounts print in the marks of the locale in force.

#include "DataBase.h"
#include "FixedToday.h"
#include "LocaleAmounts.h"
#include "NewEntries.h"
#include "NewTransaction.h"
#include "Settingsstorage.h"
#include "ViewQueries.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace registertest {

using namespace tavix;

class RegisterData : public FixedMidJune2024, public FixtureEntries<TDataBase> {
public:
    RegisterData() {
        db = CreateLocaleDataBaseHolder();
        db->BeginUndoStep(kUndoAdd);
        std::tie(eur, usd) = AddEuroAndDollarIn(*db);
        cash = AddAccount(u"Cash", eur);
        bank = AddAccount(u"Bank", eur);
        card = AddAccount(u"Card", usd);
        food = AddCategory(kRootExpense, u"Food");
        groceries = AddCategory(food, u"Groceries");
        fruit = AddCategory(groceries, u"Fruit");
        salary = AddCategory(kRootIncome, u"Salary");
        me = AddCategory(kRootFamilyMembers, u"Me");
        shop = AddCategory(kRootPayees, u"Shop");
    }
    ~RegisterData() { ReleaseDataBaseHolder(); }

    std::uint64_t Add(int offset, std::uint64_t source, std::uint64_t target, double amount,
                      const char16_t* description = u"", std::uint64_t category = 0,
                      std::uint8_t status = kTransactionCleared) {
        TTransaction transaction = NewTransaction(Day(offset), source, target, amount);
        transaction.status = status;
        transaction.description = description;
        transaction.category = category;
        return db->AddTransaction(transaction);
    }
    std::vector<TTransaction> Query(ADate from, ADate to, bool pendingEarlier = false) {
        TTransactionQuery query;
        query.firstDay = from;
        query.lastDay = to;
        query.keepEarlyUncleared = pendingEarlier;
        std::vector<TTransaction> result;
        db->QueryTransactions(result, eur, query);
        return result;
    }

    std::uint64_t eur = 0, usd = 0, cash = 0, bank = 0, card = 0;
    std::uint64_t food = 0, groceries = 0, fruit = 0, salary = 0, me = 0, shop = 0;
};

} // namespace registertest
