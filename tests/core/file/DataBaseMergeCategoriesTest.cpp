// Categories moved, deleted and used on two copies of one data base: after the merge every
// category still hangs in a tree, and one that a transaction names is still there, whichever copy
// merges which.
#include <functional>

#include "DataBaseTestKit.h"

namespace tavix::testing {
namespace {

// Runs MergeFile on two files that start out the same and have been changed one after the other,
// then checks categories by id in two places: the merging data base in memory and the other file,
// opened afresh. SetUp leaves both files holding Car and Home under the same ids, which the
// helpers and both tests rely on. Each round opens the pair, makes the earlier change, then the
// later one, saves both sides and only then merges, once from either side.
class DataBaseMergeCategoriesTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        car = AddCategory(db, kRootExpense, u"Car");
        home = AddCategory(db, kRootExpense, u"Home");
        // Saved before the file is copied, so that both files hold Car and Home with the same ids;
        // added on each side separately, they would be different entries to the merge.
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        copy = folder / "Copy.lgd";
        fs::copy_file(file, copy);
        ASSERT_EQ(db.Close(true), DataBaseResult::Done);
    }

    // Works on a copy, so loading the texts leaves the stored entry alone. An id that is missing
    // or is no category gives a default TCategory; the checks below count on its parent 0 and
    // empty name to recognise a deleted one.
    static TCategory Stored(TDataBase& base, uint64_t id) {
        const auto* stored = dynamic_cast<const TCategory*>(base.FindEntry(id, kTableGeneral));
        if (!stored) return TCategory();
        TCategory category = *stored;
        category.GetStrings(base);
        return category;
    }
    static void Move(TDataBase& base, uint64_t id, uint64_t parent) {
        auto category = std::make_unique<TCategory>(Stored(base, id));
        category->parentId = parent;
        ASSERT_TRUE(base.StoreEntry(category));
    }
    static void Delete(TDataBase& base, uint64_t id, bool withChildren) {
        ASSERT_TRUE(base.DeleteCategory(id, withChildren));
    }
    // Cuts each UTF-16 unit down to a char, which is readable for ASCII names only; it serves the
    // failure messages.
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    // Reached from one of the fixed roots by its parents.
    static bool Rooted(TDataBase& base, uint64_t id) {
        // The fixed roots have the ids 1 to kLastRootId. Two categories that are each other's
        // parent hang below none of them, which is what the crossed moves could leave behind.
        for (uint64_t root = 1; root <= kLastRootId; ++root)
            if (base.IsCategoryWithin(root, id)) return true;
        return false;
    }

    TDataBase db;
    uint64_t car = 0, home = 0;
    fs::path copy;
};

using Change = std::function<void(TDataBase&, uint64_t car, uint64_t home, uint64_t& added)>;

// Whichever copy merges which, every category stays in a tree, in the merged data base and in
// the copy written back: a deleted category stays while a category below it does (but not one
// that only a deleted category hung below), and of two categories moved below each other the
// later move is taken back.
TEST_F(DataBaseMergeCategoriesTest, EveryCategoryStaysInATree) {
    const struct {
        const char* name;
        Change first;        // on this computer's file
        Change second;       // later, on the copy
        // The 0 is replaced by Home's id when the result is checked.
        uint64_t carParent;  // 0: Home
        // This 0 is compared as it stands, being the parent Stored gives for a missing category;
        // it also leaves Home out of the Rooted check.
        uint64_t homeParent; // 0: Home is gone
    } cases[] = {
        {"crossed moves",
         [](TDataBase& base, uint64_t car, uint64_t home, uint64_t&) { Move(base, car, home); },
         [](TDataBase& base, uint64_t car, uint64_t home, uint64_t&) { Move(base, home, car); }, 0,
         kRootExpense},
        {"a child added below a category the other copy deleted later",
         [](TDataBase& base, uint64_t, uint64_t home, uint64_t& added) {
             added = AddCategory(base, home, u"Garden");
         },
         [](TDataBase& base, uint64_t, uint64_t home, uint64_t&) { Delete(base, home, false); }, kRootExpense,
         kRootExpense},
        {"a category deleted, then one moved below it on the other copy",
         [](TDataBase& base, uint64_t, uint64_t home, uint64_t&) { Delete(base, home, false); },
         [](TDataBase& base, uint64_t car, uint64_t home, uint64_t&) { Move(base, car, home); }, 0,
         kRootExpense},
        {"a subtree deleted, a child added below its inner category",
         [](TDataBase& base, uint64_t car, uint64_t, uint64_t& added) {
             added = AddCategory(base, car, u"Tyres");
         },
         [](TDataBase& base, uint64_t car, uint64_t home, uint64_t&) {
             // Car has to be below Home before Home is deleted with its children, or Car would not
             // be deleted too. Tyres on the first copy then keeps Car, which is expected back
             // under kRootExpense, while Home, holding nothing but the deleted Car, goes.
             Move(base, car, home);
             Delete(base, home, true);
         },
         kRootExpense, 0},
    };
    // Read before the first round, because the rounds save into both files and each has to start
    // from the same state.
    const Bytes base = ReadFileBytes(file);
    for (const auto& c : cases) {
        for (bool thisMerges : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (thisMerges ? ", merged here" : ", merged there"));
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, file, here, copy, there));
            // Stays 0 in the cases that add no category, and the check of the trees skips it.
            uint64_t added = 0;
            Later();
            c.first(here, car, home, added);
            // Sets the second change apart in time from the first. For the crossed moves this
            // decides the result: Home below Car is the later move, so Home returns to
            // kRootExpense and Car stays below Home.
            Later();
            c.second(there, car, home, added);
            ASSERT_EQ(here.Save(true), DataBaseResult::Done);
            // The merge is given a path, so the other side's changes have to be in its file by
            // then.
            ASSERT_EQ(there.Save(true), DataBaseResult::Done);
            TDataBase& merger = thisMerges ? here : there;
            const fs::path other = thisMerges ? copy : file;
            // Reads the merger's state at the moment of the call, so the same lambda serves before
            // the merge and after Undo. Existence is kept beside the parent id because a missing
            // category also shows parent 0.
            const auto before = [&](uint64_t id) {
                return std::pair(merger.FindEntry(id, kTableGeneral) != nullptr, Stored(merger, id).parentId);
            };
            const auto carBefore = before(car), homeBefore = before(home);
            ASSERT_EQ(merger.MergeFile(other, u"", false), DataBaseResult::Done);
            // MergeFile also writes the result into the other file; a fresh data base reads what
            // really arrived there, not what the other open one still holds in memory.
            TDataBase written;
            ASSERT_EQ(written.Open(other), DataBaseResult::Done);
            for (TDataBase* result : {&merger, &written}) {
                for (uint64_t id : {car, home, added}) {
                    if (id != 0 && (id != home || c.homeParent != 0)) {
                        EXPECT_TRUE(Rooted(*result, id)) << Narrow(Stored(*result, id).name);
                    }
                }
                EXPECT_EQ(Stored(*result, car).parentId, c.carParent == 0 ? home : c.carParent);
                EXPECT_EQ(Stored(*result, home).parentId, c.homeParent);
                EXPECT_EQ(Stored(*result, home).name, c.homeParent != 0 ? u"Home" : u"");
            }
            // The merge, with what it did to keep the trees, is undone as one step.
            merger.Undo();
            EXPECT_EQ(before(car), carBefore);
            EXPECT_EQ(before(home), homeBefore);
            (void)here.Close(true);
            (void)there.Close(true);
        }
    }
}

// One copy deletes a category or a tag while the other one files a transaction, a schedule, an
// event or a budget under it, or tags a transaction with it: it stays as long as that entry names
// it, whichever copy merges which; unused, it goes.
TEST_F(DataBaseMergeCategoriesTest, ACategoryAnEntryOfTheOtherCopyNamesStays) {
    enum class TUse { None, Filed, Tagged, Scheduled, Planned, Budgeted };
    const struct {
        const char* name;
        TUse use;
    } cases[] = {{"nothing filed", TUse::None},
                 {"a transaction filed under it", TUse::Filed},
                 {"a transaction tagged with it", TUse::Tagged},
                 {"a schedule filed under it", TUse::Scheduled},
                 {"an event filed under it", TUse::Planned},
                 {"a budget filed under it", TUse::Budgeted}};
    // Returns the new entry's id with its table, since FindEntry needs both. It is not called for
    // TUse::None.
    const auto add = [](TDataBase& base, TUse use, uint64_t category) -> std::pair<uint64_t, int> {
        std::unique_ptr<TBaseEntry> entry;
        // Points into the object that entry owns. Moving the unique_ptr hands over ownership
        // without moving the object, so the pointer stays valid, and the category can be set in
        // one place for the three kinds.
        TTaggedEntry* references = nullptr;
        if (use == TUse::Scheduled) {
            auto schedule = std::make_unique<TScheduledTransaction>();
            schedule->sourceAccount = base.defaultAccount;
            schedule->amountOut = 700;
            references = schedule.get();
            entry = std::move(schedule);
        } else if (use == TUse::Planned) {
            auto event = std::make_unique<TEvent>();
            event->title = u"Plumber";
            references = event.get();
            entry = std::move(event);
        } else if (use == TUse::Budgeted) {
            auto budget = std::make_unique<TBudget>();
            budget->name = u"Upkeep";
            references = budget.get();
            entry = std::move(budget);
        } else {
            TTransaction transaction;
            transaction.sourceAccount = base.defaultAccount;
            transaction.amountOut = 700;
            if (use == TUse::Filed) transaction.category = category;
            // Home hangs below kRootExpense, not among the tags, yet naming it as a tag has to
            // keep it just the same.
            if (use == TUse::Tagged) transaction.tags = {category};
            // Leaves early: references is still null here and must not reach the assignment below.
            return {base.AddTransaction(transaction), kTableTransactions};
        }
        references->category = category;
        // Asked before AddEntry receives the owning pointer, as entry need not hold the object
        // afterwards.
        const int table = entry->GetTable();
        return {base.AddEntry(entry, NewEntryId()), table};
    };
    const Bytes base = ReadFileBytes(file);
    for (const auto& c : cases) {
        for (const bool deletingMerges : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (deletingMerges ? ", the deleting copy merges" : ", the using copy merges"));
            TDataBase deleting, using_;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, file, deleting, copy, using_));
            Later();
            Delete(deleting, home, false);
            // The use comes after the deletion, so Home has to survive a deletion that was already
            // made when the entry named it.
            Later();
            // Keeps its zeros when nothing is filed; that case leaves the loop below before they
            // are looked up.
            std::pair<uint64_t, int> user{0, 0};
            if (c.use != TUse::None) {
                user = add(using_, c.use, home);
                ASSERT_NE(user.first, 0u);
            }
            ASSERT_EQ(deleting.Save(true), DataBaseResult::Done);
            ASSERT_EQ(using_.Save(true), DataBaseResult::Done);
            TDataBase& merger = deletingMerges ? deleting : using_;
            const fs::path other = deletingMerges ? copy : file;
            ASSERT_EQ(merger.MergeFile(other, u"", false), DataBaseResult::Done);
            TDataBase written;
            ASSERT_EQ(written.Open(other), DataBaseResult::Done);
            for (TDataBase* result : {&merger, &written}) {
                // Checked in both directions: a merge that simply kept every deleted category
                // would fail the case with nothing filed.
                EXPECT_EQ(result->FindEntry(home, kTableGeneral) != nullptr, c.use != TUse::None);
                if (c.use == TUse::None) continue;
                EXPECT_EQ(Stored(*result, home).name, u"Home");
                EXPECT_TRUE(Rooted(*result, home));
                const TBaseEntry* stored = result->FindEntry(user.first, user.second);
                ASSERT_NE(stored, nullptr);
                if (c.use == TUse::Tagged) {
                    // The stored entry is const, so its texts and tags are loaded into a copy. The
                    // plain cast holds because a tagged entry was added to kTableTransactions by
                    // AddTransaction.
                    TTransaction loaded = static_cast<const TTransaction&>(*stored);
                    loaded.GetStrings(*result);
                    // Home was named as a tag only, so keeping it must not file the transaction
                    // under it.
                    EXPECT_EQ(loaded.category, 0u);
                    EXPECT_EQ(loaded.tags, std::vector<uint64_t>{home});
                } else {
                    // Covers the filed transaction as well as the schedule, event and budget. A
                    // cast to a reference throws on a wrong type, so an entry of another kind
                    // cannot pass unnoticed.
                    EXPECT_EQ(dynamic_cast<const TTaggedEntry&>(*stored).category, home);
                }
            }
            (void)deleting.Close(true);
            (void)using_.Close(true);
        }
    }
}

} // namespace
} // namespace tavix::testing
