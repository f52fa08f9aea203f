#pragma once

// A small data base behind the program's holder for the report tests: euros and dollars (a dollar
// is half a euro), Cash (100 euros to start), Bank (euros) and Card (dollars, 20 to start), a
// euro account the user hid in its settings, categories Food > Groceries > Fruit and Salary, two
// payees. Today is fixed on 15 June 2024; amounts print in the marks of the locale in force.

#include "DataBase.h"
#include "EntryIds.h"
#include "LocaleAmounts.h"
#include "NewEntries.h"
#include "Settingsstorage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace reportstest {

using namespace tavix;

inline ADate Ymd(int year, int month, int day) {
    return ADate::FromYmd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month - 1),
                          static_cast<std::int16_t>(day));
}

class ReportData {
public:
    static inline const ADate kToday = Ymd(2024, 6, 15);

    ReportData() {
        SetFixedToday(kToday);
        UseLocaleNumberFormats();
        db = CreateDataBaseHolder();
        HandNumberFormatTo(*db);
        db->BeginUndoStep(kUndoAdd);
        eur = AddCurrency(u"EUR");
        usd = AddCurrency(u"USD");
        EXPECT_TRUE(db->SetExRate(usd, eur, 0.5));
        db->defaultCurrency = eur;
        cash = AddAccount(u"Cash", eur, 100);
        bank = AddAccount(u"Bank", eur, 0);
        card = AddAccount(u"Card", usd, 20);
        secret = AddAccount(u"Secret", eur, 1000);
        auto account = std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(secret, 0)));
        account->GetStrings(*db);
        account->shown = 0;
        EXPECT_TRUE(db->StoreEntry(account));
        food = AddCategory(u"Food", kRootExpense);
        groceries = AddCategory(u"Groceries", food);
        fruit = AddCategory(u"Fruit", groceries);
        salary = AddCategory(u"Salary", kRootIncome);
        shop = AddCategory(u"Shop", kRootPayees);
        employer = AddCategory(u"Employer", kRootPayees);
    }
    ~ReportData() {
        ReleaseDataBaseHolder();
        ReleaseFixedToday();
    }

    std::uint64_t AddCurrency(const char16_t* code) { return AddCurrencyIn(*db, code); }
    std::uint64_t AddAccount(const char16_t* name, std::uint64_t currency, double initial) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->currencyId = currency;
        account->initialBalance = initial;
        return db->AddEntry(account, NewEntryId());
    }
    std::uint64_t AddCategory(const char16_t* name, std::uint64_t parent) {
        return AddCategoryBelow(*db, parent, name);
    }

    // A transaction as a query hands it over, net amount included, without storing it.
    static TTransaction Made(ADate date, std::uint64_t from, double out, std::uint64_t to, double in,
                             double net, std::uint64_t category = 0, const char16_t* description = u"") {
        TTransaction t;
        t.date = date;
        t.sourceAccount = from;
        t.amountOut = out;
        t.targetAccount = to;
        t.amountIn = in;
        t.netAmount = net;
        t.category = category;
        t.description = description;
        return t;
    }
    std::uint64_t Store(TTransaction t) {
        const std::uint64_t id = db->AddTransaction(t);
        EXPECT_NE(id, 0u);
        return id;
    }

    TDataBase* db = nullptr;
    std::uint64_t eur = 0, usd = 0, cash = 0, bank = 0, card = 0, secret = 0;
    std::uint64_t food = 0, groceries = 0, fruit = 0, salary = 0, shop = 0, employer = 0;
};

} // namespace reportstest
