// Clearing the store and resetting it into a new data base.
#include <cstring>
#include <set>

#include "EngineTestKit.h"

namespace tavix::testing {
namespace {

// Checks that Clear empties the store completely and that ResetDatabase keeps only the chosen
// kinds under a new data base identity. Fill puts in entries, texts, text slots, a deletion, an
// undo step and header values that differ from the defaults, so each later check has something
// that must have gone or stayed. KindsLeft then tells which kinds still have entries. Today's date
// is fixed for the whole test, because a fresh header takes its period start from it.
class EngineClearTest : public ClockedTest {
protected:
    void SetUp() override {
        ClockedTest::SetUp();
        SetFixedToday(ADate{19'000});
    }
    void TearDown() override {
        ReleaseFixedToday();
        ClockedTest::TearDown();
    }

    // One entry of each kind a reset tells apart, each owned by user 7, hidden and read-only, with
    // a sort-order-like child, plus header texts and an undo step.
    void Fill() {
        db.BeginUndoStep(2);
        for (int32_t type : std::initializer_list<int32_t>{kTypeCurrency, kTypeAccount, kTypeAccGroup,
                                                           kTypeCategory, kTypeUser, kTypeNote}) {
            // The type number becomes the last character of the text, so every kind has a text of
            // its own. The reset test relies on this when it expects as many texts as kinds left.
            const uint64_t id =
                db.AddNote(u"kind " + std::u16string(1, static_cast<char16_t>(type)), 0, {1}, type);
            db.FindEntry(id, kTableGeneral)->SetAccess(1, 1, 7);
        }
        db.AddNote(u"rate", 0, {}, kTypeExRate);
        db.AddNote(u"line", 0, {}, kTypeLineNote);
        for (auto& slot : db.textSlots)
            slot = {db.PutString(0, u"slot"), 5};
        // Added and deleted at once, so that the checks for no deletion markers follow a real
        // deletion.
        EXPECT_TRUE(db.DeleteEntry(kTableGeneral, db.AddNote(u"gone"), true));
        db.dataBaseHeader.dataBaseId = 77;
        db.dataBaseHeader.stamp = 8;
        db.dataBaseHeader.firstDayOfWeek = 3;
        db.dataBaseHeader.reservedFlags[1] = 1;
        db.dataBaseHeader.defaultCurrencyId = 100000;
        db.dataBaseHeader.passwordLength = 2;
        db.dataBaseHeader.password[0] = u'p';
        db.dataBaseHeader.passwordStamp = 9;
        // Set last, after the entries are added. User 7 also owns the entries above, and
        // ResetDatabase runs with this user current.
        db.currentUser = 7;
    }

    std::set<int32_t> KindsLeft() {
        std::set<int32_t> kinds;
        // Includes kTypeTag, which Fill never adds. Kinds may live in different tables, so a new
        // entry of each type is asked for its table before listing. The set records only that a
        // kind is present, not how many entries it has.
        for (int32_t type :
             std::initializer_list<int32_t>{kTypeCurrency, kTypeAccount, kTypeAccGroup, kTypeCategory,
                                            kTypeUser, kTypeNote, kTypeExRate, kTypeLineNote, kTypeTag}) {
            const int table = db.CreateEntry(type)->GetTable();
            std::vector<TBaseEntry*> list;
            db.ListEntries(type, table, list);
            if (!list.empty()) kinds.insert(type);
        }
        return kinds;
    }

    TestDB db;
};

TEST_F(EngineClearTest, ClearLeavesTheStoreAsNew) {
    Fill();
    db.Clear();
    EXPECT_TRUE(KindsLeft().empty());
    EXPECT_EQ(db.TextCount(), 0u);
    EXPECT_EQ(db.DeletionMarkerCount(), 0u);
    EXPECT_EQ(db.UndoStepCount(), 0u);
    EXPECT_EQ(db.CurrentUndoStep(), 0u);
    EXPECT_EQ(db.currentUser, 0u);
    for (const auto& slot : db.textSlots) {
        EXPECT_EQ(slot.textId, 0u);
        EXPECT_EQ(slot.stamp, 0u);
    }
    // Comparing with a newly built header works only because today is fixed; both get day 19,000
    // as their period start.
    EXPECT_EQ(db.dataBaseHeader, TDataBaseHeader());
    EXPECT_EQ(db.dataBaseHeader.periodStart.count, 19'000);
    EXPECT_TRUE(WrittenRecords(db).empty());
}

TEST_F(EngineClearTest, ResetKeepsTheChosenKindsAndNothingToUndo) {
    struct Case {
        const char* name;
        TKeptContent kept;
        std::set<int32_t> left;
    };
    // Groups have no switch of their own and stay with the accounts. No switch keeps notes,
    // exchange rates or line notes, so even the last row leaves five kinds of those Fill adds.
    const Case cases[] = {
        {"nothing kept", {}, {}},
        {"currencies, but never exchange rates", {.currencies = true}, {kTypeCurrency}},
        {"accounts with their groups", {.accounts = true}, {kTypeAccount, kTypeAccGroup}},
        {"categories", {.categories = true}, {kTypeCategory}},
        {"users keep everyone's access", {.users = true}, {kTypeUser}},
        {"all four",
         {.currencies = true, .accounts = true, .categories = true, .users = true},
         {kTypeCurrency, kTypeAccount, kTypeAccGroup, kTypeCategory, kTypeUser}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one store. Without this, entries kept by the previous row would be
        // counted in the next.
        db.Clear();
        Fill();
        // The ids must be noted before the reset, which sets the slots to 0. Afterwards they serve
        // to show that the texts themselves are gone too.
        std::vector<uint64_t> slotTexts;
        for (const auto& slot : db.textSlots)
            slotTexts.push_back(slot.textId);

        db.ResetDatabase(c.kept);

        // Entries kept along with the users are still hidden and owned by user 7, so the checks
        // read as user 0.
        db.currentUser = 0;
        EXPECT_EQ(KindsLeft(), c.left) << "children and exchange rates always go";
        EXPECT_EQ(db.TextCount(), c.left.size()) << "the kept entries keep their texts, no other text stays";
        EXPECT_EQ(db.DeletionMarkerCount(), 0u);
        EXPECT_EQ(db.UndoStepCount(), 0u);
        EXPECT_EQ(db.GetUndoKind(), 0);
        for (uint64_t id : slotTexts)
            EXPECT_EQ(db.FindText(id), nullptr);
        for (const auto& slot : db.textSlots)
            EXPECT_EQ(slot.textId, 0u);

        for (int32_t type : c.left) {
            std::vector<TBaseEntry*> list;
            db.ListEntries(type, kTableGeneral, list);
            const THeader& h = list.at(0)->header;
            // Owner and access flags last only if the users are kept as well. Otherwise the owner
            // would point to a user who is gone, so all three go back to 0.
            EXPECT_EQ(h.owner, c.kept.users ? 7u : 0u);
            EXPECT_EQ(h.hidden, c.kept.users ? 1 : 0);
            EXPECT_EQ(h.readOnly, c.kept.users ? 1 : 0);
        }

        const TDataBaseHeader& header = db.dataBaseHeader;
        // The reset must give a new id: neither the 77 from Fill nor the 0 of an unset one.
        EXPECT_NE(header.dataBaseId, 77u);
        EXPECT_NE(header.dataBaseId, 0u);
        EXPECT_EQ(header.stamp, 0u);
        EXPECT_EQ(header.reserved, 10000);
        EXPECT_EQ(header.firstDayOfWeek, 0);
        EXPECT_EQ(header.reservedFlags[1], 0);
        EXPECT_EQ(header.passwordLength, 0);
        EXPECT_EQ(header.passwordStamp, 0u);
        // Holds in every row, even where the currencies themselves are not kept.
        EXPECT_EQ(header.defaultCurrencyId, 100000u) << "the defaults stay";
    }
}

} // namespace
} // namespace tavix::testing
