#pragma once

// What the account tests share: a data base with two currencies at a rate of 2, groups and
// accounts made in code, and small entry icons for the windows to draw.

#include "DirectoriesTestSupport.h"
#include "ImageList.h"

#include <memory>
#include <string>

class AccountsTest : public DirectoriesTest {
protected:
    AccountsTest() : icons32_(QSize(32, 32)), icons24_(QSize(24, 24)) {
        for (int seed = 0; seed < 4; ++seed) {
            icons32_.Add(QIcon(DrawPlaceholderIcon(QSize(32, 32), seed)));
            icons24_.Add(QIcon(DrawPlaceholderIcon(QSize(24, 24), seed)));
        }
        GetSettings()->CategoriesIcons32 = &icons32_;
        GetSettings()->CategoriesIcons24 = &icons24_;
        euro = AddCurrency(u"Euro", u"EUR");
        dollar = AddCurrency(u"Dollar", u"USD");
        // One dollar is worth two euros.
        EXPECT_TRUE(Db().SetExRate(dollar, euro, 2.0));
        Db().defaultCurrency = euro;
    }
    ~AccountsTest() override {
        GetSettings()->CategoriesIcons32 = nullptr;
        GetSettings()->CategoriesIcons24 = nullptr;
    }

    std::uint64_t AddGroup(const std::u16string& name, std::uint64_t currencyId, std::uint64_t owner = 0,
                           bool readOnly = false) {
        auto group = std::make_unique<tavix::TAccGroup>();
        group->name = name;
        group->currencyId = currencyId;
        group->SetAccess(readOnly ? 1 : 0, 0, owner);
        return Db().AddEntry(group, tavix::NewEntryId());
    }

    std::uint64_t AddAccountIn(const std::u16string& name, std::uint64_t groupId, double balance = 0,
                               std::uint64_t currencyId = 0, std::uint64_t owner = 0, bool readOnly = false) {
        auto account = std::make_unique<tavix::TAccount>();
        account->name = name;
        account->groupId = groupId;
        account->initialBalance = balance;
        account->currencyId = currencyId != 0 ? currencyId : euro;
        account->SetAccess(readOnly ? 1 : 0, 0, owner);
        return Db().AddEntry(account, tavix::NewEntryId());
    }

    template <typename T> T StoredEntry(std::uint64_t id) {
        T copy;
        if (const tavix::TBaseEntry* found = Db().FindEntry(id, tavix::kTableGeneral))
            copy = static_cast<const T&>(*found);
        copy.GetStrings(Db());
        return copy;
    }

    std::uint32_t Position(std::uint64_t id) {
        std::uint32_t position = 0;
        bool expanded = false;
        Db().GetSortOrder(id, position, expanded);
        return position;
    }

    // Logs another user in as the program does: the cached orders belong to one user only.
    void LogIn(std::uint64_t user) {
        Db().currentUser = user;
        Db().ClearSortOrderCache();
    }

    std::uint64_t euro = 0;
    std::uint64_t dollar = 0;

private:
    ImageList icons32_;
    ImageList icons24_;
};
