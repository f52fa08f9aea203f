// The tags a list row shows a plain user, over the shared plain-user data base.

#include "ShownTags.h"

#include "Currency.h"
#include "DataBase.h"
#include "EntryIds.h"
#include "PlainUserBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace tavix::testing;
using Ids = std::vector<std::uint64_t>;

TEST(ShownTags, ThePlainUserSeesNoTagHiddenFromHimAndTheAdministratorSeesAll) {
    TDataBase db;
    auto currency = std::make_unique<tavix::TCurrency>();
    const std::uint64_t eur = db.AddEntry(currency, tavix::NewEntryId());
    const TPlainUserBase base = AddPlainUserBase(db, eur, tavix::ADate::FromYmd(2024, 0, 5));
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
        db.currentUser = 0;
        EXPECT_EQ(listrules::ShownTags(c.tags, db), c.tags);
        ASSERT_TRUE(LogInPlainUser(db, base));
        EXPECT_EQ(listrules::ShownTags(c.tags, db), c.shown);
    }
}

} // namespace
