// Merging copies that both changed one split: every edit of a split replaces its parts under new
// ids, so the parts of two edits must not add up, whichever copy merges which.
#include <algorithm>
#include <map>
#include <set>

#include "DataBaseTestKit.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

// What one copy does to the split, whose parts pay 10 and 5.
enum class TSplitEdit { Refill, Recheck, Delete, AddPart, Move };

struct TSplitCase {
    const char* name;
    TSplitEdit first; // this copy, or the other one where `otherFirst`
    double firstAmount;
    TSplitEdit second; // the other side, later
    double secondAmount;
    bool otherFirst;
    bool importOnly;
    // What the split pays after the merge, or -1 when it is gone with every part.
    double paid;
};

class DataBaseMergeSplitsTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        db.BeginUndoStep(kUndoAdd);
        auto tag = std::make_unique<TCategory>();
        tag->parentId = kRootTags;
        tag->name = u"Car";
        carTag = db.AddEntry(tag, NewEntryId());
        TSplit split;
        split.description = u"Garage";
        split.parts = {Part(db, 10), Part(db, 5)};
        split.parts[0].description = u"Fuel";
        split.parts[0].tags = {carTag};
        ASSERT_TRUE(db.AddSplit(split));
        splitId = split.parts[0].splitId;
        for (const TTransaction& part : Parts(db))
            firstParts.insert(part.header.id);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        base = ReadFileBytes(file);
    }

    static TTransaction Part(TDataBase& writer, double amount) {
        TTransaction part;
        part.sourceAccount = writer.defaultAccount;
        part.amountOut = amount;
        return part;
    }

    void Edit(TDataBase& writer, TSplitEdit edit, double amount) {
        writer.BeginUndoStep(kUndoEdit);
        std::vector<uint64_t> parts;
        for (const TTransaction& part : Parts(writer))
            parts.push_back(part.header.id);
        switch (edit) {
        case TSplitEdit::Refill: {
            TSplit split;
            split.header.id = splitId;
            split.description = u"Garage";
            split.parts = {Part(writer, amount)};
            ASSERT_TRUE(writer.AddSplit(split));
            break;
        }
        case TSplitEdit::Recheck: // each part on its own, under its own id
            for (uint64_t id : parts) {
                ASSERT_TRUE(
                    StoreChanged<TTransaction>(writer, id, kTableTransactions, [&](TTransaction& part) {
                        part.status = kTransactionReconciled;
                    }));
            }
            break;
        case TSplitEdit::AddPart: { // as the editor adds a part to a split, on the split's day
            const auto* split = dynamic_cast<const TSplit*>(writer.FindEntry(splitId, kTableGeneral));
            ASSERT_NE(split, nullptr);
            TTransaction part = Part(writer, amount);
            part.splitId = splitId;
            part.date = split->date;
            ASSERT_NE(writer.AddTransaction(part), 0u);
            break;
        }
        case TSplitEdit::Move: // as the editor moves a split: one part to the day, the rest follow
            ASSERT_FALSE(parts.empty());
            ASSERT_TRUE(StoreChanged<TTransaction>(writer, parts[0], kTableTransactions,
                                                   [](TTransaction& part) { part.date = MovedTo(); }));
            ASSERT_TRUE(writer.MoveSplitToPartDate(parts[0]));
            break;
        case TSplitEdit::Delete:
            for (uint64_t id : parts)
                ASSERT_TRUE(writer.DeleteEntry(kTableTransactions, id, true));
            ASSERT_TRUE(writer.DeleteEntry(kTableGeneral, splitId, true));
            break;
        }
    }

    std::vector<TTransaction> Parts(TDataBase& from) const {
        std::vector<TTransaction> all, parts;
        from.GetTransactions(all, false);
        for (const TTransaction& transaction : all)
            if (transaction.splitId == splitId) parts.push_back(transaction);
        return parts;
    }

    double Paid(TDataBase& from) const {
        const std::vector<TTransaction> parts = Parts(from);
        if (parts.empty() && from.FindEntry(splitId, kTableGeneral) == nullptr) return -1;
        double paid = 0;
        for (const TTransaction& part : parts)
            paid += part.amountOut;
        return paid;
    }

    // Every part that stays is on its split's day.
    void ExpectThePartsOnTheSplitsDay(TDataBase& from) const {
        const auto* split = dynamic_cast<const TSplit*>(from.FindEntry(splitId, kTableGeneral));
        if (split == nullptr) return;
        for (const TTransaction& part : Parts(from))
            EXPECT_EQ(part.date, split->date) << part.header.id;
    }

    static ADate MovedTo() { return ADate::FromYmd(2024, 0, 20); }

    // The split and the parts first stored, where they stay, keep their texts and tags.
    void ExpectTheFirstPartsWhole(TDataBase& from) const {
        const auto* split = dynamic_cast<const TSplit*>(from.FindEntry(splitId, kTableGeneral));
        if (split == nullptr) return;
        EXPECT_EQ(from.GetText(split->descriptionId), u"Garage");
        for (uint64_t id : firstParts) {
            const auto* stored = dynamic_cast<const TTransaction*>(from.FindEntry(id, kTableTransactions));
            if (stored == nullptr || stored->amountOut != 10) continue;
            TTransaction part = *stored;
            part.GetStrings(from);
            EXPECT_EQ(from.GetText(part.descriptionId), u"Fuel");
            EXPECT_EQ(part.tags, std::vector<uint64_t>{carTag});
        }
    }

    TDataBase db;
    uint64_t splitId = 0;
    uint64_t carTag = 0;
    std::set<uint64_t> firstParts;
    Bytes base;
};

TEST_F(DataBaseMergeSplitsTest, ASplitKeepsThePartsOfOneCopy) {
    const TSplitCase cases[] = {
        {"both refill, the other copy later", TSplitEdit::Refill, 30, TSplitEdit::Refill, 20, false, false,
         20},
        {"both refill, this copy later", TSplitEdit::Refill, 20, TSplitEdit::Refill, 30, true, false, 30},
        {"refilled here, parts rechecked there", TSplitEdit::Refill, 30, TSplitEdit::Recheck, 0, false, false,
         30},
        {"parts rechecked here, refilled there", TSplitEdit::Recheck, 0, TSplitEdit::Refill, 20, false, false,
         20},
        {"deleted here, refilled there later", TSplitEdit::Delete, 0, TSplitEdit::Refill, 20, false, false,
         20},
        {"refilled there, deleted here later", TSplitEdit::Refill, 20, TSplitEdit::Delete, 0, true, false,
         -1},
        {"parts rechecked there, deleted here later", TSplitEdit::Recheck, 0, TSplitEdit::Delete, 0, true,
         false, -1},
        {"a part added here, deleted there later", TSplitEdit::AddPart, 7, TSplitEdit::Delete, 0, false,
         false, -1},
        // A split changed after its deletion stays whole, as a transaction changed after its
        // deletion does: with the part added, and the parts it had, under the split.
        {"deleted there, a part added here later", TSplitEdit::Delete, 0, TSplitEdit::AddPart, 7, true, false,
         22},
        {"deleted here, parts rechecked there later", TSplitEdit::Delete, 0, TSplitEdit::Recheck, 0, false,
         false, 15},
        {"deleted there, parts rechecked here later", TSplitEdit::Delete, 0, TSplitEdit::Recheck, 0, true,
         false, 15},
        {"imported, deleted here, a part added there later", TSplitEdit::Delete, 0, TSplitEdit::AddPart, 7,
         false, true, 22},
        {"imported refill, refilled here", TSplitEdit::Refill, 30, TSplitEdit::Refill, 20, false, true, 30},
        // The parts share the split's day: a part added on the old day follows the split's move.
        {"moved here, a part added there later", TSplitEdit::Move, 0, TSplitEdit::AddPart, 7, false, false,
         22},
        {"moved here, parts rechecked there later", TSplitEdit::Move, 0, TSplitEdit::Recheck, 0, false, false,
         15},
        {"refilled there, moved here later", TSplitEdit::Refill, 20, TSplitEdit::Move, 0, true, false, 20},
        {"a part added here, moved there later", TSplitEdit::AddPart, 7, TSplitEdit::Move, 0, false, false,
         22},
        {"imported refill, parts rechecked here", TSplitEdit::Recheck, 0, TSplitEdit::Refill, 20, false, true,
         15},
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions: this copy merging the other one, and the other one merging this.
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "merged the other way" : "merged this way");
            if (reversed && c.importOnly) continue;
            const fs::path here = folder / "Here.lgd";
            const fs::path there = folder / "There.lgd";
            TDataBase a, b;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, here, a, there, b));
            Later();
            Edit(c.otherFirst ? b : a, c.first, c.firstAmount);
            Later();
            Edit(c.otherFirst ? a : b, c.second, c.secondAmount);
            ASSERT_EQ(a.Save(true), DataBaseResult::Done);
            ASSERT_EQ(b.Save(true), DataBaseResult::Done);
            TDataBase& merging = reversed ? b : a;
            const double before = Paid(merging);
            ASSERT_EQ(merging.MergeFile(reversed ? here : there, u"", c.importOnly), DataBaseResult::Done);
            EXPECT_EQ(Paid(merging), c.paid);
            ExpectTheFirstPartsWhole(merging);
            ExpectThePartsOnTheSplitsDay(merging);
            if (!c.importOnly) {
                // The other copy, written back, holds the same.
                TDataBase written;
                ASSERT_EQ(written.Open(reversed ? here : there), DataBaseResult::Done);
                ASSERT_TRUE(written.SetCurrentUser(0));
                EXPECT_EQ(Paid(written), c.paid);
                ExpectTheFirstPartsWhole(written);
                ExpectThePartsOnTheSplitsDay(written);
            }
            // Undone, a merge that changed anything gives back the parts the merging copy had.
            if (merging.GetUndoKind() == kUndoImport) {
                Later();
                merging.Undo();
                EXPECT_EQ(Paid(merging), before);
            }
        }
    }
}

} // namespace
} // namespace tavix::testing
