#pragma once

// What the currency tests share: a fresh data base with a few currencies made in code, the
// settings kept in memory, and the quote services served on 127.0.0.1.

#include "DataBase.h"
#include "DataBaseSettingsOfShell.h"
#include "EntryIds.h"
#include "GuiTestSupport.h"
#include "LocalHttpServer.h"
#include "Settingsstorage.h"

#include <memory>
#include <string>

// Both quote services are asked at the test's server.
inline void PointServicesAt(const LocalHttpServer& server) {
    GetSettings()->WriteString("Main", "ExRateQuotesAddress", server.Base().toStdU16String());
    GetSettings()->WriteString("Main", "ExRateConverterAddress", server.Base().toStdU16String());
}

class DirectoriesTest : public GuiTest {
protected:
    DirectoriesTest() {
        FreeSettings();
        CreateSettings({});
        db_ = CreateDataBaseHolder();
        // As the program does: amounts are shown in the marks the fields read back.
        db_->SetSettings(DataBaseSettingsOfShell());
    }
    ~DirectoriesTest() override {
        ReleaseDataBaseHolder();
        FreeSettings();
    }

    TDataBase& Db() { return *db_; }

    std::uint64_t AddCurrency(const std::u16string& name, const std::u16string& code, bool updated = true,
                              bool shown = true, bool builtIn = false) {
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->name = name;
        currency->symbol = code;
        currency->SetCode(code);
        currency->updateRate = updated ? 1 : 0;
        currency->shown = shown ? 1 : 0;
        currency->builtIn = builtIn ? 1 : 0;
        return Db().AddEntry(currency, tavix::NewEntryId());
    }

    std::uint64_t AddAccount(const std::u16string& name, std::uint64_t currencyId, std::uint64_t owner = 0,
                             bool hidden = false) {
        auto account = std::make_unique<tavix::TAccount>();
        account->name = name;
        account->currencyId = currencyId;
        account->header.owner = owner;
        account->header.hidden = hidden ? 1 : 0;
        return Db().AddEntry(account, tavix::NewEntryId());
    }

    tavix::TCurrency Stored(std::uint64_t id) {
        tavix::TCurrency copy;
        if (const tavix::TBaseEntry* found = Db().FindEntry(id, tavix::kTableGeneral))
            copy = static_cast<const tavix::TCurrency&>(*found);
        copy.GetStrings(Db());
        return copy;
    }

    // Another user's rate of the pair, read-only for the one logged in afterwards (a plain user).
    void AddRateReadOnlyForTheUser(std::uint64_t from, std::uint64_t to, double rate) {
        Db().currentUser = 88;
        ASSERT_TRUE(Db().SetExRate(from, to, rate));
        std::vector<tavix::TExRate> rates;
        Db().GetExRates(rates, false);
        ASSERT_EQ(rates.size(), 1u);
        auto locked = std::make_unique<tavix::TExRate>(rates.front());
        locked->header.readOnly = 1;
        ASSERT_TRUE(Db().StoreEntry(locked));
        Db().currentUser = 77;
    }

    double Rate(std::uint64_t from, std::uint64_t to) const {
        return static_cast<double>(db_->GetExRate(from, to));
    }

private:
    TDataBase* db_ = nullptr;
};
