#pragma once

// Entries the test fixtures add to their data bases, each made new under a new id.

#include "Account.h"
#include "Category.h"
#include "Currency.h"
#include "EntryIds.h"
#include "User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// What a category or an account is given beside its name: by default none of it.
struct TEntryMarks {
    std::uint8_t readOnly = 0;
    std::uint8_t hidden = 0;
    std::uint64_t owner = 0;
    std::int32_t icon = 0;
};

// Stores `entry` under a new id with the icon and the access `marks` give it.
template <typename DataBase, typename Entry>
std::uint64_t AddMarked(DataBase& db, std::unique_ptr<Entry>& entry, const TEntryMarks& marks) {
    entry->icon = marks.icon;
    entry->SetAccess(marks.readOnly, marks.hidden, marks.owner);
    return db.AddEntry(entry, tavix::NewEntryId());
}

// A category, event kind, family member, payee, project or tag below `parent`.
template <typename DataBase>
std::uint64_t AddCategoryBelow(DataBase& db, std::uint64_t parent, const std::u16string& name,
                               const TEntryMarks& marks = {}) {
    auto category = std::make_unique<tavix::TCategory>();
    category->parentId = parent;
    category->name = name;
    return AddMarked(db, category, marks);
}

// A category below `parent` with an icon (so that rows draw it) and its access marks.
template <typename DataBase>
std::uint64_t AddMarkedCategoryBelow(DataBase& db, std::uint64_t parent, const char16_t* name,
                                     std::uint8_t readOnly, std::uint8_t hidden) {
    return AddCategoryBelow(db, parent, name,
                            {.readOnly = readOnly, .hidden = hidden, .owner = 0, .icon = 7});
}

template <typename DataBase> std::uint64_t AddUserIn(DataBase& db, const char16_t* name) {
    auto user = std::make_unique<tavix::TUser>();
    user->name = name;
    return db.AddEntry(user, tavix::NewEntryId());
}

template <typename DataBase>
std::uint64_t AddAccountIn(DataBase& db, const char16_t* name, std::uint64_t currency,
                           const TEntryMarks& marks = {}) {
    auto account = std::make_unique<tavix::TAccount>();
    account->name = name;
    account->currencyId = currency;
    return AddMarked(db, account, marks);
}

// A currency whose name is its symbol.
template <typename DataBase> std::uint64_t AddCurrencyIn(DataBase& db, const char16_t* symbol) {
    auto currency = std::make_unique<tavix::TCurrency>();
    currency->symbol = symbol;
    currency->name = symbol;
    return db.AddEntry(currency, tavix::NewEntryId());
}

// Euros, the default currency, and dollars at half a euro, under the symbols given.
template <typename DataBase>
std::pair<std::uint64_t, std::uint64_t> AddEuroAndDollarIn(DataBase& db, const char16_t* euro = u"\u20AC",
                                                           const char16_t* dollar = u"$") {
    const std::uint64_t eur = AddCurrencyIn(db, euro);
    const std::uint64_t usd = AddCurrencyIn(db, dollar);
    EXPECT_TRUE(db.SetExRate(usd, eur, 0.5));
    db.defaultCurrency = eur;
    return {eur, usd};
}

// The adders of a test fixture that keeps its data base in `db`.
template <typename DataBase> struct FixtureEntries {
    std::uint64_t AddCurrency(const char16_t* symbol) { return AddCurrencyIn(*db, symbol); }
    std::uint64_t AddAccount(const char16_t* name, std::uint64_t currency) {
        return AddAccountIn(*db, name, currency);
    }
    std::uint64_t AddCategory(std::uint64_t parent, const char16_t* name) {
        return AddCategoryBelow(*db, parent, name);
    }

    DataBase* db = nullptr;
};
