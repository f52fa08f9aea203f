#pragma once

// A small data base behind the program's holder for the account tree: euros and dollars at two
// euros a dollar the other way round, cash and a bank account in euros, a card in dollars, the
// bank and the card in a dollar group "Savings", and a euro account marked hidden. Today is fixed
// on 15 June 2024; amounts print in the marks of the locale in force.

#include "DataBase.h"
#include "FixedToday.h"
#include "GuiTestSupport.h"
#include "LocaleAmounts.h"
#include "Messages.h"
#include "NewEntries.h"
#include "Settingsstorage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace viewstest {

using namespace tavix;

// Stands in for the panel that owns the tree: records every message it receives.
struct RecordingOwner {
    struct Message {
        unsigned number;
        std::int64_t wParam;
        std::int64_t lParam;
    };
    RecordingOwner()
        : receiver([this](unsigned number, std::int64_t wParam, std::int64_t lParam) {
              received.push_back({number, wParam, lParam});
              return std::int64_t{0};
          }) {}
    WindowHandle Handle() { return receiver.Handle(); }
    // Runs the queue until it is empty, so relayed messages arrive as well.
    std::vector<Message> Drain() {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
        return std::exchange(received, {});
    }
    TMessageReceiver receiver;
    std::vector<Message> received;
};

class AccountData : public FixedMidJune2024 {
public:
    AccountData() {
        GetSettings()->AccountIds.clear();
        db = CreateLocaleDataBaseHolder();
        db->BeginUndoStep(kUndoAdd);
        std::tie(eur, usd) = AddEuroAndDollarIn(*db, u"EUR", u"USD");
        savings = AddGroup(u"Savings", usd, 10);
        cash = AddAccount(u"Cash", eur, 0, 30, u"");
        bank = AddAccount(u"Bank", eur, savings, 10, u"Salary comes here");
        card = AddAccount(u"Card", usd, savings, 20, u"");
        secret = AddAccount(u"Secret", eur, 0, 40, u"");
        SetShown(secret, false);
        Income(cash, 100);
        Income(bank, 200);
        Income(card, 40);
        Income(secret, 30);
    }
    ~AccountData() {
        GetSettings()->AccountIds.clear();
        ReleaseDataBaseHolder();
    }

    std::uint64_t AddCurrency(const char16_t* code) { return AddCurrencyIn(*db, code); }
    std::uint64_t AddGroup(const char16_t* name, std::uint64_t currency, std::uint32_t position) {
        auto group = std::make_unique<TAccGroup>();
        group->name = name;
        group->currencyId = currency;
        const std::uint64_t id = db->AddEntry(group, NewEntryId());
        db->SetSortOrder(id, position, true);
        return id;
    }
    std::uint64_t AddAccount(const char16_t* name, std::uint64_t currency, std::uint64_t group,
                             std::uint32_t position, const char16_t* comment) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->comment = comment;
        account->currencyId = currency;
        account->groupId = group;
        const std::uint64_t id = db->AddEntry(account, NewEntryId());
        db->SetSortOrder(id, position, true);
        return id;
    }
    void SetShown(std::uint64_t accountId, bool shown) {
        auto account = std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(accountId, 0)));
        account->GetStrings(*db);
        account->shown = shown ? 1 : 0;
        ASSERT_TRUE(db->StoreEntry(account));
    }
    void MoveToGroup(std::uint64_t accountId, std::uint64_t group) {
        auto account = std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(accountId, 0)));
        account->GetStrings(*db);
        account->groupId = group;
        ASSERT_TRUE(db->StoreEntry(account));
    }
    void Income(std::uint64_t account, double amount, int dayOffset = -1,
                std::uint8_t status = kTransactionCleared) {
        TTransaction transaction;
        transaction.date = ADate{kToday + dayOffset};
        transaction.targetAccount = account;
        transaction.amountIn = amount;
        transaction.status = status;
        db->AddTransaction(transaction);
    }

    TDataBase* db = nullptr;
    std::uint64_t eur = 0, usd = 0, savings = 0, cash = 0, bank = 0, card = 0, secret = 0;
};

} // namespace viewstest
