// The tags and the owner a list row shows a plain user, over the shared plain-user data base.

#include "ShownTags.h"

#include "Currency.h"
#include "DataBase.h"
#include "EntryIds.h"
#include "PlainUserBase.h"
#include "User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace tavix::testing;
using Ids = std::vector<std::uint64_t>;

// Checks which tags and which owner a list row gives to two viewers of one data base. Each test
// stores its entries, then runs a table of cases twice per round: first as the administrator, with
// currentUser at 0, then after LogInPlainUser. The administrator's answer serves as the full
// picture, and the plain user's answer is compared with the part he may see. Since the login
// changes the data base both calls read, the order within a round matters.
TEST(ShownTags, ThePlainUserSeesNoTagHiddenFromHimAndTheAdministratorSeesAll) {
    TDataBase db;
    auto currency = std::make_unique<tavix::TCurrency>();
    const std::uint64_t eur = db.AddEntry(currency, tavix::NewEntryId());
    const TPlainUserBase base = AddPlainUserBase(db, eur, tavix::ADate::FromYmd(2024, 0, 5));
    // An id that no entry here was stored under. It must pass the filter for both viewers, because
    // only an entry that exists can be hidden.
    const std::uint64_t gone = 987654321;

    struct Case {
        const char* name;
        Ids tags;
        Ids shown; // to the plain user
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"open ones in the entry's order",
         {base.hisCategory, base.openCategory},
         {base.hisCategory, base.openCategory}},
        {"one hidden by its mark among open ones",
         {base.openCategory, base.hiddenCategory, base.hisCategory},
         {base.openCategory, base.hisCategory}},
        {"one below a hidden parent", {base.belowHidden}, {}},
        {"the hidden parent itself and an open one",
         {base.hiddenParent, base.openCategory},
         {base.openCategory}},
        {"read-only ones still show",
         {base.readOnlyCategory, base.belowReadOnly},
         {base.readOnlyCategory, base.belowReadOnly}},
        {"a tag listed twice shows twice",
         {base.openCategory, base.openCategory},
         {base.openCategory, base.openCategory}},
        {"an id no longer stored is not his to miss", {gone}, {gone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before ended with the plain user logged in, so the administrator has to be set
        // again before his list is read.
        db.currentUser = 0;
        EXPECT_EQ(listrules::ShownTags(c.tags, db), c.tags);
        // A failed login has to stop the test here, or the next line would compare another
        // viewer's list with what the plain user should see.
        ASSERT_TRUE(LogInPlainUser(db, base));
        EXPECT_EQ(listrules::ShownTags(c.tags, db), c.shown);
    }
}

// A row names an owner's user entry unless it is hidden from the logged-in user; no entry reads as
// the administrator.
TEST(ShownTags, AnOwnerHiddenFromThePlainUserGoesUnnamed) {
    TDataBase db;
    auto currency = std::make_unique<tavix::TCurrency>();
    const std::uint64_t eur = db.AddEntry(currency, tavix::NewEntryId());
    const TPlainUserBase base = AddPlainUserBase(db, eur, tavix::ADate::FromYmd(2024, 0, 5));
    // Stores a user entry with the given hidden mark and owner and returns its id, which the cases
    // then use as a row's owner.
    const auto addUser = [&](std::uint64_t owner, std::uint8_t hidden) {
        auto user = std::make_unique<tavix::TUser>();
        user->SetAccess(0, hidden, owner);
        return db.AddEntry(user, tavix::NewEntryId());
    };
    const std::uint64_t carol = addUser(0, 1);
    const std::uint64_t shown = addUser(0, 0);
    // The same mark as on carol, but owned by the plain user himself. The pair shows that the mark
    // hides an entry from others and not from its owner.
    const std::uint64_t hisOwnMarked = addUser(base.plainUser, 1);

    struct Case {
        const char* name;
        std::uint64_t owner;
        bool named;   // for the plain user; the administrator sees every stored user
        bool unnamed; // for the plain user
    };
    // At most one flag is set per case. With both false the id leads to no user entry at all: it
    // is 0, not stored, or belongs to a category.
    const Case cases[] = {
        {"the administrator", 0, false, false},
        {"a user no longer stored", 987654321, false, false},
        {"a user hidden from him", carol, false, true},
        {"a user he sees", shown, true, false},
        {"a user entry of his own, marked hidden", hisOwnMarked, true, false},
        {"an entry of another kind", base.openCategory, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.currentUser = 0;
        const listrules::TShownOwner administrators = listrules::ShownOwner(c.owner, db);
        // Carol is unnamed for the plain user but has an entry, so false || true expects a pointer
        // for the administrator.
        EXPECT_EQ(administrators.user != nullptr, c.named || c.unnamed);
        EXPECT_FALSE(administrators.unnamed);
        ASSERT_TRUE(LogInPlainUser(db, base));
        const listrules::TShownOwner his = listrules::ShownOwner(c.owner, db);
        EXPECT_EQ(his.user != nullptr, c.named);
        // A missing user must not be reported as a hidden one, so the null pointer alone is not
        // enough and this flag is compared too.
        EXPECT_EQ(his.unnamed, c.unnamed);
        if (his.user != nullptr) {
            EXPECT_EQ(his.user->header.id, c.owner);
        }
    }
}

} // namespace
