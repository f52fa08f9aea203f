// Merging a second copy: synchronising two copies of one data base, importing a file of another
// data base, the other file's password, and copies that are damaged or cannot be written back.
#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "DataBaseTestKit.h"
#include "Passwords.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

class DataBaseMergeTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        local = AddExpense(db, u"Local", 1);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        copy = folder / "Copy.lgd";
        fs::copy_file(file, copy);
    }

    // Changes the copy on disk through a data base of its own.
    template <typename Change> void ChangeCopy(Change change) {
        TDataBase other;
        ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(other, copy));
        Later();
        change(other);
        ASSERT_EQ(other.Save(true), DataBaseResult::Done);
    }

    // A file of another data base, holding one transaction and a deletion of `local`.
    fs::path ForeignFileDeletingLocal(uint64_t& foreignEntry) {
        const fs::path foreign = folder / "Foreign.lgd";
        TDataBase other;
        EXPECT_EQ(other.Open(file), DataBaseResult::Done);
        EXPECT_TRUE(other.SetCurrentUser(0));
        Later();
        other.dataBaseHeader.dataBaseId = 4242;
        other.SetFirstDayOfWeek(2);
        EXPECT_TRUE(other.SetPassword(u""));
        EXPECT_TRUE(other.DeleteEntry(kTableTransactions, local, true));
        foreignEntry = AddExpense(other, u"Foreign", 9);
        EXPECT_EQ(other.SaveToStream(foreign), DataBaseResult::Done);
        return foreign;
    }

    TDataBase db;
    uint64_t local = 0;
    fs::path copy;
};

// Sync now pressed again with nothing new on either side: the other copy is left as it is, so a
// sync service has no new file to pass around; something new is written as before.
TEST_F(DataBaseMergeTest, SynchronisingAgainWithNothingNewLeavesTheOtherCopyAlone) {
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    TFileIdentity first, again;
    ASSERT_TRUE(ReadFileIdentity(copy, first));
    const Bytes bytes = ReadFileBytes(copy);
    Later();
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    ASSERT_TRUE(ReadFileIdentity(copy, again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(ReadFileBytes(copy), bytes);

    const uint64_t added = AddExpense(db, u"New", 3);
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    TDataBase written;
    ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(written, copy));
    EXPECT_EQ(Description(written, added), u"New");
}

TEST_F(DataBaseMergeTest, SynchronisingLeavesBothCopiesAlike) {
    uint64_t remote = 0;
    ChangeCopy([&](TDataBase& other) {
        remote = AddExpense(other, u"Remote", 2);
        other.SetFirstDayOfWeek(5);
        other.SetCustomFieldName(1, u"Checked");
        ASSERT_TRUE(other.DeleteEntry(kTableTransactions, local, true));
    });
    Later();
    const uint64_t mine = AddExpense(db, u"Mine", 3);
    db.SetCustomFieldName(2, u"Mine too");

    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    EXPECT_EQ(Description(db, remote), u"Remote");
    EXPECT_EQ(Description(db, mine), u"Mine");
    EXPECT_EQ(db.FindEntry(local, kTableTransactions), nullptr) << "the copy's deletion is applied";
    EXPECT_EQ(db.dataBaseHeader.firstDayOfWeek, 5);
    EXPECT_EQ(db.GetCustomFieldName(1), u"Checked");
    EXPECT_EQ(db.GetCustomFieldName(2), u"Mine too");

    TDataBase written;
    ASSERT_EQ(written.Open(copy), DataBaseResult::Done);
    EXPECT_EQ(WrittenRecords(written), WrittenRecords(db));
    EXPECT_EQ(written.dataBaseHeader.stamp, db.dataBaseHeader.stamp);
    EXPECT_EQ(written.dataBaseHeader.firstDayOfWeek, 5);
    for (int slot = 0; slot < TCoreDB::kTextSlotCount; ++slot) {
        EXPECT_EQ(written.textSlots[slot].textId, db.textSlots[slot].textId);
        EXPECT_EQ(written.textSlots[slot].stamp, db.textSlots[slot].stamp);
    }

    db.Undo();
    EXPECT_NE(db.FindEntry(local, kTableTransactions), nullptr) << "a merge is undone as one step";
    EXPECT_EQ(db.FindEntry(remote, kTableTransactions), nullptr);
}

// Under one header stamp both copies keep the greater group, whichever merges which.
TEST_F(DataBaseMergeTest, HeaderGroupStampTieKeepsTheGreaterGroupInBothCopies) {
    for (const auto& groups : {std::pair<uint8_t, uint8_t>{0, 2}, {2, 0}}) {
        const uint8_t ours = groups.first, theirs = groups.second; // a lambda cannot take a binding here
        SCOPED_TRACE(static_cast<int>(ours));
        db.dataBaseHeader.firstDayOfWeek = ours;
        ChangeCopy([&](TDataBase& other) {
            other.dataBaseHeader.stamp = db.dataBaseHeader.stamp;
            other.dataBaseHeader.firstDayOfWeek = theirs; // changed without a stamp
        });
        ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
        EXPECT_EQ(db.dataBaseHeader.firstDayOfWeek, 2);
        TDataBase other;
        ASSERT_EQ(other.Open(copy), DataBaseResult::Done);
        EXPECT_EQ(other.dataBaseHeader.firstDayOfWeek, 2);
    }
}

// What one program does to the transaction, after a bulk add left its stamp ahead of the clock:
// both programs then stamp their change "old stamp + 1", the same.
enum class TAction { Edit, Delete, EditText };

// The transactions of a data base as the user sees them, in id order.
std::vector<std::tuple<uint64_t, double, std::u16string>> Transactions(TDataBase& db) {
    std::vector<TTransaction> all;
    db.GetTransactions(all, true);
    std::vector<std::tuple<uint64_t, double, std::u16string>> seen;
    for (const TTransaction& t : all)
        seen.emplace_back(t.header.id, t.amountOut, t.description);
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST_F(DataBaseMergeTest, TwoCopiesMergedBothWaysHoldTheSameEntries) {
    // The stored stamp runs ahead of the clock, as after a bulk add.
    db.FindEntry(local, kTableTransactions)->header.stamp = clock.Stamp() + 500'000'000;
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes base = ReadFileBytes(file);
    const auto act = [&](TDataBase& program, TAction action, const std::u16string& side) {
        if (action == TAction::Delete) {
            ASSERT_TRUE(program.DeleteEntry(kTableTransactions, local, true));
            return;
        }
        ASSERT_TRUE(StoreChanged<TTransaction>(program, local, kTableTransactions, [&](TTransaction& edited) {
            if (action == TAction::Edit) edited.amountOut = side == u"A" ? 10 : 20;
            if (action == TAction::EditText) edited.description = u"Changed on " + side;
        }));
    };
    const TAction actions[] = {TAction::Edit, TAction::Delete, TAction::EditText};
    for (const TAction a : actions) {
        for (const TAction b : actions) {
            SCOPED_TRACE(static_cast<int>(a) * 10 + static_cast<int>(b));
            const fs::path fileA = folder / "A.lgd";
            const fs::path fileB = folder / "B.lgd";
            TDataBase programA, programB;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, fileA, programA, fileB, programB));
            act(programA, a, u"A");
            act(programB, b, u"B");
            ASSERT_NO_FATAL_FAILURE(SaveAndMergeEachOther(fileA, programA, fileB, programB));
            EXPECT_EQ(Transactions(programA), Transactions(programB));
        }
    }
}

// Two computers set a rate for the same pair on the same day, each in its own copy; after each has
// merged the other's copy, both use the rate set last, and hold the same rate entries.
TEST_F(DataBaseMergeTest, RatesSetOnTheSameDayOnTwoCopiesConvergeOnTheLaterOne) {
    std::vector<TCurrency> currencies;
    ASSERT_TRUE(db.GetCurrencies(currencies, false));
    ASSERT_GE(currencies.size(), 2u);
    const uint64_t from = currencies[0].header.id;
    const uint64_t to = currencies[1].header.id;
    const auto rates = [&](TDataBase& program) {
        std::vector<TExRate> all;
        EXPECT_TRUE(program.GetExRates(all, false));
        std::vector<std::tuple<uint64_t, int32_t, double>> kept;
        for (const TExRate& rate : all)
            kept.emplace_back(rate.header.id, rate.date.count, rate.rate);
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "both change the rate the copies share" : "both add the pair's first rate");
        TDataBase start;
        ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(start, file));
        std::vector<TExRate> old;
        ASSERT_TRUE(start.GetExRates(old, false));
        for (const TExRate& rate : old) {
            ASSERT_TRUE(start.DeleteExRate(rate));
        }
        if (shared) {
            ASSERT_TRUE(start.SetExRate(from, to, 0.8));
        }
        ASSERT_EQ(start.Save(true), DataBaseResult::Done);
        ASSERT_EQ(start.Close(true), DataBaseResult::Done);
        const Bytes base = ReadFileBytes(file);
        const fs::path fileA = folder / "A.lgd";
        const fs::path fileB = folder / "B.lgd";
        TDataBase programA, programB;
        ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, fileA, programA, fileB, programB));
        Later();
        ASSERT_TRUE(programA.SetExRate(from, to, 1.1));
        Later();
        ASSERT_TRUE(programB.SetExRate(to, from, 1 / 1.25)); // the pair named the other way round
        ASSERT_NO_FATAL_FAILURE(SaveAndMergeEachOther(fileA, programA, fileB, programB));
        for (TDataBase* program : {&programA, &programB}) {
            EXPECT_DOUBLE_EQ(static_cast<double>(program->GetExRate(from, to)), 1.25);
            EXPECT_DOUBLE_EQ(static_cast<double>(program->GetExRateOn(from, to, ADate::Today())), 1.25);
        }
        EXPECT_EQ(rates(programA), rates(programB));
    }
}

TEST_F(DataBaseMergeTest, ImportTakesEntriesOfAnotherDataBaseButNeitherItsHeaderNorItsDeletions) {
    uint64_t foreignEntry = 0;
    const fs::path foreign = ForeignFileDeletingLocal(foreignEntry);
    const Bytes foreignBytes = ReadFileBytes(foreign);
    const TDataBaseHeader header = db.dataBaseHeader;
    const auto slots = db.textSlots;
    auto sameSlots = [&] {
        for (int slot = 0; slot < TCoreDB::kTextSlotCount; ++slot)
            if (db.textSlots[slot].textId != slots[slot].textId ||
                db.textSlots[slot].stamp != slots[slot].stamp)
                return false;
        return true;
    };

    EXPECT_EQ(db.MergeFile(foreign, u"", false), DataBaseResult::OtherDataBase);
    EXPECT_EQ(db.FindEntry(foreignEntry, kTableTransactions), nullptr);

    ASSERT_EQ(db.MergeFile(foreign, u"", true), DataBaseResult::Done);
    EXPECT_EQ(Description(db, foreignEntry), u"Foreign");
    EXPECT_EQ(Description(db, local), u"Local") << "an imported file deletes nothing";
    EXPECT_EQ(db.dataBaseHeader, header);
    EXPECT_TRUE(sameSlots());
    EXPECT_EQ(ReadFileBytes(foreign), foreignBytes) << "an imported file is not written";
    EXPECT_EQ(db.GetUndoKind(), kUndoImport);
}

TEST_F(DataBaseMergeTest, OtherFilesPasswordMustBeGiven) {
    std::u16string stored;
    ChangeCopy([&](TDataBase& other) {
        ASSERT_TRUE(other.SetPassword(u"Secret"));
        stored = other.GetPassword();
    });
    struct Case {
        const char* name;
        std::u16string given;
        DataBaseResult result;
    };
    const Case cases[] = {
        {"typed", u"Secret", DataBaseResult::Done},
        {"the stored form", stored, DataBaseResult::Done},
        {"another case", u"secret", DataBaseResult::WrongPassword},
        {"none", u"", DataBaseResult::WrongPassword},
        {"another stored form", HashPassword(u"Secret"), DataBaseResult::WrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t entries = TotalEntries(db);
        EXPECT_EQ(db.MergeFile(copy, c.given, true), c.result);
        if (c.result != DataBaseResult::Done) {
            EXPECT_EQ(TotalEntries(db), entries) << "nothing is taken";
        }
    }
    // Synchronising takes the password of the copy when it is the newer.
    ASSERT_EQ(db.MergeFile(copy, u"Secret", false), DataBaseResult::Done);
    EXPECT_EQ(db.GetPassword(), stored);
    EXPECT_TRUE(db.CheckPassword(0, u"Secret"));
}

TEST_F(DataBaseMergeTest, FileWithoutPasswordMergesWhateverIsGiven) {
    EXPECT_EQ(db.MergeFile(copy, u"anything", true), DataBaseResult::Done);
    EXPECT_EQ(db.MergeFile(copy, u"anything", false), DataBaseResult::Done);
}

TEST_F(DataBaseMergeTest, ClearTextPasswordOfAnOlderCopyOpensWithTheHashOfIt) {
    ASSERT_TRUE(db.SetPassword(u"Old secret"));
    // An older copy that keeps the same password in clear text.
    TTavixDB older;
    older.dataBaseHeader = db.dataBaseHeader;
    const std::u16string clear = u"Old secret";
    older.dataBaseHeader.password.fill(0);
    std::copy(clear.begin(), clear.end(), older.dataBaseHeader.password.begin());
    older.dataBaseHeader.passwordLength = static_cast<uint8_t>(clear.size());
    WriteFileBytes(copy, FileOfVersion(older, 440));
    EXPECT_EQ(db.MergeFile(copy, db.GetPassword(), true), DataBaseResult::Done);
    EXPECT_EQ(db.MergeFile(copy, u"Old secret", true), DataBaseResult::Done);
    EXPECT_EQ(db.MergeFile(copy, u"old secret", true), DataBaseResult::WrongPassword);
}

TEST_F(DataBaseMergeTest, CopyThatCannotBeWrittenBackIsReported) {
    const Bytes before = ReadFileBytes(copy);
    (void)AddExpense(db, u"New", 3); // something to write back
    SetFileFaultHook([](TFileStep step) { return step == TFileStep::Write; });
    EXPECT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::FileError);
    EXPECT_EQ(ReadFileBytes(copy), before);
    EXPECT_FALSE(fs::exists(AppendToFileName(copy, ".tmp")));
}

TEST_F(DataBaseMergeTest, DamagedCopyIsTakenInNotAtAll) {
    // A copy whose records frame correctly, but one of them cannot be read: an account body of an
    // unknown layout after a new transaction and a deletion.
    TDataBase other;
    ASSERT_EQ(other.Open(copy), DataBaseResult::Done);
    Later();
    const uint64_t added = AddExpense(other, u"Before the damage", 4);
    ASSERT_TRUE(other.DeleteEntry(kTableTransactions, local, true));
    Bytes records = WrittenRecords(other);
    const auto* account = static_cast<const TAccount*>(other.FindEntry(db.defaultAccount, kTableGeneral));
    StreamBuilder damage;
    damage.Header(account->header.id, account->header.stamp + 1, kTypeAccount, 99, TAccount::kBodySize)
        .Fill(TAccount::kBodySize);
    // Last of all, so that the reader has applied everything else when it meets the damage.
    records.insert(records.end(), damage.bytes.begin(), damage.bytes.end());
    Bytes bytes = ReadFileBytes(copy);
    bytes.resize(1024);
    const Bytes body = Deflated(records);
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteFileBytes(copy, bytes);

    const Bytes mine = WrittenRecords(db);
    EXPECT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::NotDataBase);
    EXPECT_EQ(WrittenRecords(db), mine);
    EXPECT_EQ(db.FindEntry(added, kTableTransactions), nullptr);
    EXPECT_NE(db.FindEntry(local, kTableTransactions), nullptr);
    EXPECT_EQ(db.GetRedoKind(), 0) << "the undone merge cannot be redone";
    EXPECT_EQ(ReadFileBytes(copy), bytes);

    // The same file cut off in the middle of a record is refused before anything is applied.
    bytes = ReadFileBytes(copy);
    records.resize(records.size() - 30);
    bytes.resize(1024);
    const Bytes cut = Deflated(records);
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    WriteFileBytes(copy, bytes);
    EXPECT_EQ(db.MergeFile(copy, u"", true), DataBaseResult::NotDataBase);
    EXPECT_EQ(WrittenRecords(db), mine);
}

TEST_F(DataBaseMergeTest, MissingOrRefusedCopiesTakeNothing) {
    EXPECT_EQ(db.MergeFile(folder / "Missing.lgd", u"", true), DataBaseResult::FileError);
    Bytes older = ReadFileBytes(copy);
    le::Put<uint32_t>(older.data() + 4, 399);
    WriteFileBytes(copy, older);
    EXPECT_EQ(db.MergeFile(copy, u"", true), DataBaseResult::OlderFormat);
    le::Put<uint32_t>(older.data() + 4, 500);
    WriteFileBytes(copy, older);
    EXPECT_EQ(db.MergeFile(copy, u"", true), DataBaseResult::NewerVersion);

    TDataBase closed;
    EXPECT_EQ(closed.MergeFile(copy, u"", false), DataBaseResult::Done);
}

// Whether `path` holds `local` with its description and no marker against that text.
void ExpectLocalWithItsTexts(const fs::path& path, uint64_t local) {
    SCOPED_TRACE(path.filename().string());
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(path), DataBaseResult::Done);
    const auto* stored = dynamic_cast<const TTransaction*>(reopened.FindEntry(local, kTableTransactions));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(reopened.GetText(stored->descriptionId), u"Local");
    EXPECT_EQ(reopened.FindDeletionMarker(stored->descriptionId), nullptr) << "no marker speaks against it";
}

class DataBaseMergeTextsTest : public DataBaseMergeTest {
protected:
    // The copy deletes `local`; this one later changes only its amount, so its texts keep their
    // older stamps while the transaction's own stamp is newer than the deletion.
    void SetUp() override {
        DataBaseMergeTest::SetUp();
        ChangeCopy(
            [&](TDataBase& other) { ASSERT_TRUE(other.DeleteEntry(kTableTransactions, local, true)); });
        Later();
        ASSERT_TRUE(StoreChanged<TTransaction>(db, local, kTableTransactions,
                                               [&](TTransaction& changed) { changed.amountOut += 10; }));
    }
};

TEST_F(DataBaseMergeTextsTest, TheChangingCopyMergingKeepsTheTextsOfTheSurvivingEntry) {
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    EXPECT_EQ(Description(db, local), u"Local");
    ExpectLocalWithItsTexts(copy, local);
    // The copy, merging back, keeps them as well.
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    TDataBase back;
    ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(back, copy));
    ASSERT_EQ(back.MergeFile(file, u"", false), DataBaseResult::Done);
    EXPECT_EQ(Description(back, local), u"Local");
    ExpectLocalWithItsTexts(file, local);
}

TEST_F(DataBaseMergeTextsTest, TheDeletingCopyMergingKeepsTheTextsOfTheSurvivingEntry) {
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    TDataBase deleting;
    ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(deleting, copy));
    ASSERT_EQ(deleting.MergeFile(file, u"", false), DataBaseResult::Done);
    EXPECT_EQ(Description(deleting, local), u"Local");
    ExpectLocalWithItsTexts(file, local);
    ASSERT_EQ(deleting.Save(true), DataBaseResult::Done);
    ExpectLocalWithItsTexts(copy, local);
}

// Undoing a merge gives the data base back as it was, texts, stamps and deletion markers
// included: also where one copy changed an entry after the other had deleted it, so that the merge
// first took the entry's texts away and then brought them back for the entry that survives.
class DataBaseMergeUndoTest : public DataBaseMergeTest {
protected:
    void ChangeAmount(TDataBase& writer) {
        ASSERT_TRUE(StoreChanged<TTransaction>(writer, local, kTableTransactions, [&](TTransaction& changed) {
            changed.amountOut += 10; // the texts keep their older stamps
        }));
    }
    void ExpectUndoGivesBackTheWholeDataBase(bool importOnly) {
        Later();
        const Bytes before = WrittenRecords(db);
        ASSERT_EQ(db.MergeFile(copy, u"", importOnly), DataBaseResult::Done);
        ASSERT_NE(WrittenRecords(db), before);
        ASSERT_EQ(db.GetUndoKind(), kUndoImport);
        Later();
        db.Undo();
        EXPECT_EQ(WrittenRecords(db), before);
    }
};

TEST_F(DataBaseMergeUndoTest, ImportOfACopyThatChangedAnEntryThisOneHadDeleted) {
    ASSERT_TRUE(db.DeleteEntry(kTableTransactions, local, true));
    ChangeCopy([&](TDataBase& other) { ChangeAmount(other); });
    ExpectUndoGivesBackTheWholeDataBase(true);
}

TEST_F(DataBaseMergeUndoTest, SynchronisingWithACopyThatDeletedAnEntryThisOneChangedLater) {
    ChangeCopy([&](TDataBase& other) { ASSERT_TRUE(other.DeleteEntry(kTableTransactions, local, true)); });
    Later();
    ChangeAmount(db);
    ExpectUndoGivesBackTheWholeDataBase(false);
    EXPECT_EQ(Description(db, local), u"Local");
}

// A deletion that stands takes its texts with it: only texts still referred to are kept.
TEST_F(DataBaseMergeTest, TextsOfAnEntryThatStaysDeletedGo) {
    uint64_t descriptionId = 0;
    {
        const auto* stored = dynamic_cast<const TTransaction*>(db.FindEntry(local, kTableTransactions));
        ASSERT_NE(stored, nullptr);
        descriptionId = stored->descriptionId;
    }
    ChangeCopy([&](TDataBase& other) { ASSERT_TRUE(other.DeleteEntry(kTableTransactions, local, true)); });
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    EXPECT_EQ(db.FindEntry(local, kTableTransactions), nullptr);
    EXPECT_EQ(db.FindText(descriptionId), nullptr);
}

// Tag links are made anew whenever an entry's tags are stored: two copies that gave one
// transaction the same tag must not show it twice once merged, either way round.
TEST_F(DataBaseMergeTest, ATagGivenOnBothCopiesIsLinkedOnce) {
    const auto addTag = [&](TDataBase& writer, const std::u16string& name) {
        auto tag = std::make_unique<TCategory>();
        tag->parentId = kRootTags;
        tag->name = name;
        writer.BeginUndoStep(kUndoAdd);
        return writer.AddEntry(tag, NewEntryId());
    };
    const uint64_t holiday = addTag(db, u"Holiday");
    const uint64_t car = addTag(db, u"Car");
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes base = ReadFileBytes(file);
    const auto tagLocal = [&](TDataBase& writer, std::vector<uint64_t> tags) {
        writer.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TTransaction>(writer, local, kTableTransactions,
                                               [&](TTransaction& tagged) { tagged.tags = std::move(tags); }));
    };
    const auto tagsOfLocal = [&](TDataBase& reader) {
        TTransaction read = static_cast<const TTransaction&>(*reader.FindEntry(local, kTableTransactions));
        read.GetStrings(reader);
        std::sort(read.tags.begin(), read.tags.end());
        return read.tags;
    };
    struct Case {
        const char* name;
        std::vector<uint64_t> here, there;
        bool importOnly;
        std::vector<uint64_t> merged;
    };
    std::vector<uint64_t> both = {holiday, car};
    std::sort(both.begin(), both.end());
    const Case cases[] = {
        {"the same tag", {holiday}, {holiday}, false, {holiday}},
        {"the same two tags", {holiday, car}, {car, holiday}, false, both},
        {"one tag each", {holiday}, {car}, false, both},
        {"the same tag imported", {holiday}, {holiday}, true, {holiday}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "merged the other way" : "merged this way");
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, file, here, copy, there));
            Later();
            tagLocal(here, c.here);
            Later();
            tagLocal(there, c.there);
            ASSERT_EQ(here.Save(true), DataBaseResult::Done);
            ASSERT_EQ(there.Save(true), DataBaseResult::Done);
            TDataBase& merging = reversed ? there : here;
            ASSERT_EQ(merging.MergeFile(reversed ? file : copy, u"", c.importOnly), DataBaseResult::Done);
            EXPECT_EQ(tagsOfLocal(merging), c.merged);
            if (c.importOnly) continue;
            TDataBase written;
            ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(written, reversed ? file : copy));
            EXPECT_EQ(tagsOfLocal(written), c.merged);
        }
    }
}

// A plain user merges everything, whatever he may see: what the administrator changed on the
// other copy in entries closed to him is neither lost nor overwritten, not even when he undoes the
// merge and synchronises again.
TEST_F(DataBaseMergeTest, APlainUsersMergeKeepsTheAdministratorsWorkHeMayNotChange) {
    db.BeginUndoStep(kUndoAdd);
    const TPlainUserBase base = AddPlainUserBase(db, db.defaultCurrency, ADate::FromYmd(2024, 0, 5));
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    const std::vector<uint64_t> hidden = base.HiddenTransactions();
    const uint64_t deleted = base.ReadOnlyTransactions().front();
    const auto raise = [](TDataBase& writer, uint64_t id, double by) {
        writer.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TTransaction>(writer, id, kTableTransactions,
                                               [&](TTransaction& changed) { changed.amountIn += by; }));
    };
    ChangeCopy([&](TDataBase& administrator) {
        for (uint64_t id : hidden)
            raise(administrator, id, 1000);
        ASSERT_TRUE(administrator.DeleteEntry(kTableTransactions, deleted, true));
    });
    ASSERT_TRUE(LogInPlainUser(db, base));
    Later();
    raise(db, base.hisTransaction, 500);

    const auto expectAdministratorsWork = [&](TDataBase& in) {
        for (uint64_t id : hidden) {
            const auto* stored = dynamic_cast<const TTransaction*>(in.FindEntry(id, kTableTransactions));
            ASSERT_NE(stored, nullptr);
            EXPECT_GE(stored->amountIn, 1000);
        }
        EXPECT_EQ(in.FindEntry(deleted, kTableTransactions), nullptr);
    };
    ASSERT_EQ(db.MergeFile(copy, db.GetPassword(), false), DataBaseResult::Done);
    expectAdministratorsWork(db);
    Later();
    db.Undo();
    Later();
    ASSERT_EQ(db.MergeFile(copy, db.GetPassword(), false), DataBaseResult::Done);
    expectAdministratorsWork(db);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    for (const fs::path& path : {file, copy}) {
        SCOPED_TRACE(path.filename().string());
        TDataBase reopened;
        ASSERT_EQ(reopened.Open(path), DataBaseResult::Done);
        expectAdministratorsWork(reopened);
        const auto* his =
            dynamic_cast<const TTransaction*>(reopened.FindEntry(base.hisTransaction, kTableTransactions));
        ASSERT_NE(his, nullptr);
        EXPECT_EQ(his->amountIn, base.hisAmount + 500) << "his own change stays too";
    }
}

// The same copy merged again brings nothing: no change, no undo step, the same file; and the
// merged data base saved and opened again holds the same records, with balances that add up.
TEST_F(DataBaseMergeTest, MergingTheSameCopyAgainChangesNothing) {
    ChangeCopy([&](TDataBase& other) { AddExpense(other, u"Remote", 2); });
    Later();
    AddExpense(db, u"Mine", 3);
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    const Bytes merged = WrittenRecords(db);
    const Bytes written = ReadFileBytes(copy);
    const uint32_t step = db.CurrentUndoStep();
    Later();
    ASSERT_EQ(db.MergeFile(copy, u"", false), DataBaseResult::Done);
    EXPECT_EQ(WrittenRecords(db), merged);
    EXPECT_EQ(db.CurrentUndoStep(), step);
    EXPECT_EQ(ReadFileBytes(copy), written);
    ExpectBalancesAddUp(db);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(WrittenRecords(reopened), merged);
}

// One copy deletes an account with its transactions, the other one meanwhile uses it: the
// account stays as long as a transaction in it does, whichever copy merges which.
TEST_F(DataBaseMergeTest, AnAccountDeletedOnOneCopyStaysWhileTheOtherOneUsesIt) {
    auto card = std::make_unique<TAccount>();
    card->name = u"Card";
    card->currencyId = db.defaultCurrency;
    db.BeginUndoStep(kUndoAdd);
    const uint64_t cardId = db.AddEntry(card, NewEntryId());
    TTransaction old;
    old.sourceAccount = cardId;
    old.amountOut = 3;
    const uint64_t oldId = db.AddTransaction(old);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes base = ReadFileBytes(file);

    enum class TUse { None, Enter, ChangeOld };
    struct Case {
        const char* name;
        TUse use;
        bool kept;
        double paid; // out of the card after the merge
    };
    const Case cases[] = {
        {"a transaction entered in it", TUse::Enter, true, 7},
        {"an older transaction changed after the deletion", TUse::ChangeOld, true, 4},
        {"nothing done with it", TUse::None, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool deletingMerges : {false, true}) {
            SCOPED_TRACE(deletingMerges ? "the deleting copy merges" : "the using copy merges");
            TDataBase deleting, using_;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, copy, deleting, file, using_));
            Later();
            deleting.BeginUndoStep(kUndoDelete);
            ASSERT_TRUE(deleting.DeleteAccount(cardId));
            Later();
            using_.BeginUndoStep(kUndoEdit);
            if (c.use == TUse::Enter) {
                TTransaction fuel;
                fuel.sourceAccount = cardId;
                fuel.amountOut = 7;
                ASSERT_NE(using_.AddTransaction(fuel), 0u);
                ASSERT_TRUE(using_.DeleteEntry(kTableTransactions, oldId, true));
            } else if (c.use == TUse::ChangeOld) {
                ASSERT_TRUE(
                    StoreChanged<TTransaction>(using_, oldId, kTableTransactions,
                                               [&](TTransaction& changed) { changed.amountOut = 4; }));
            }
            ASSERT_EQ(deleting.Save(true), DataBaseResult::Done);
            ASSERT_EQ(using_.Save(true), DataBaseResult::Done);
            TDataBase& merging = deletingMerges ? deleting : using_;
            ASSERT_EQ(merging.MergeFile(deletingMerges ? file : copy, u"", false), DataBaseResult::Done);
            TDataBase written;
            ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(written, deletingMerges ? file : copy));
            for (TDataBase* result : {&merging, &written}) {
                ExpectBalancesAddUp(*result);
                EXPECT_EQ(result->FindEntry(cardId, kTableGeneral) != nullptr, c.kept);
                if (c.kept) {
                    EXPECT_EQ(result->GetAccountName(cardId), u"Card");
                }
                double paid = 0;
                std::vector<TTransaction> transactions;
                result->GetTransactions(transactions, false);
                for (const TTransaction& t : transactions)
                    if (t.sourceAccount == cardId) paid += t.amountOut;
                EXPECT_EQ(paid, c.paid);
            }
        }
    }
}

// One copy deletes an account group while the other puts an account into it: whichever copy
// merges, and in an import too, the account stays, out of any group, like the group's others.
TEST_F(DataBaseMergeTest, AnAccountPutIntoAGroupTheOtherCopyDeletedLeavesTheGroup) {
    db.BeginUndoStep(kUndoAdd);
    auto group = std::make_unique<TAccGroup>();
    group->name = u"Family";
    group->currencyId = db.defaultCurrency;
    const uint64_t groupId = db.AddEntry(group, NewEntryId());
    const auto addAccount = [](TDataBase& in, const char16_t* name, uint64_t groupOf) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->currencyId = in.defaultCurrency;
        account->groupId = groupOf;
        return in.AddEntry(account, NewEntryId());
    };
    const uint64_t member = addAccount(db, u"Member", groupId);
    const uint64_t outside = addAccount(db, u"Outside", 0);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes base = ReadFileBytes(file);

    for (const bool moveOld : {false, true}) {
        SCOPED_TRACE(moveOld ? "an account moved into it" : "a new account added to it");
        for (const int merging : {0, 1, 2}) {
            const char* how[] = {"the deleting copy merges", "the adding copy merges",
                                 "the deleting copy imports"};
            SCOPED_TRACE(how[merging]);
            TDataBase deleting, adding;
            ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, copy, deleting, file, adding));
            Later();
            deleting.BeginUndoStep(kUndoDelete);
            ASSERT_TRUE(deleting.DeleteAccountGroup(groupId));
            Later();
            adding.BeginUndoStep(kUndoEdit);
            uint64_t added = outside;
            if (moveOld) {
                ASSERT_TRUE(StoreChanged<TAccount>(adding, outside, kTableGeneral,
                                                   [&](TAccount& changed) { changed.groupId = groupId; }));
            } else {
                added = addAccount(adding, u"Added", groupId);
            }
            ASSERT_EQ(deleting.Save(true), DataBaseResult::Done);
            ASSERT_EQ(adding.Save(true), DataBaseResult::Done);
            TDataBase& result = merging == 1 ? adding : deleting;
            ASSERT_EQ(result.MergeFile(merging == 1 ? copy : file, u"", merging == 2), DataBaseResult::Done);
            EXPECT_EQ(result.FindEntry(groupId, kTableGeneral), nullptr);
            for (const uint64_t account : {member, added}) {
                const TBaseEntry* stored = result.FindEntry(account, kTableGeneral);
                ASSERT_NE(stored, nullptr);
                EXPECT_EQ(static_cast<const TAccount&>(*stored).groupId, 0u);
            }
            std::vector<TAccount> listed;
            result.QueryAccounts(listed, result.defaultCurrency, false, ADate::Today());
            for (const uint64_t account : {member, added})
                EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                        [&](const TAccount& a) { return a.header.id == account; }));
        }
    }
}

// A file holding the largest possible id: only data that was taken in raises the id counter, and a
// counter at the top still gives ids, so adding goes on after an import.
TEST_F(DataBaseMergeTest, AnIdAtTheTopOfTheRangeNeverStopsAdding) {
    const fs::path top = folder / "Top.lgd";
    {
        TDataBase other;
        ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(other, file));
        other.dataBaseHeader.dataBaseId = 4242;
        TTransaction transaction;
        transaction.sourceAccount = other.defaultAccount;
        transaction.amountOut = 5;
        auto entry = std::make_unique<TTransaction>(transaction);
        ASSERT_EQ(other.AddEntry(entry, std::numeric_limits<uint64_t>::max()),
                  std::numeric_limits<uint64_t>::max());
        ASSERT_EQ(other.SaveToStream(top), DataBaseResult::Done);
    }
    SetLastEntryId(1000);
    // Read and refused: a damaged end after the record.
    Bytes damaged = ReadFileBytes(top);
    damaged.resize(damaged.size() - 4);
    const fs::path refused = folder / "Refused.lgd";
    WriteFileBytes(refused, damaged);
    TDataBase probe;
    EXPECT_EQ(probe.Open(refused), DataBaseResult::NotDataBase);
    EXPECT_EQ(db.MergeFile(refused, u"", true), DataBaseResult::NotDataBase);
    EXPECT_LT(LastEntryId(), std::numeric_limits<uint64_t>::max());

    // Imported: taken in, and adding still works.
    ASSERT_EQ(db.MergeFile(top, u"", true), DataBaseResult::Done);
    EXPECT_NE(db.FindEntry(std::numeric_limits<uint64_t>::max(), kTableTransactions), nullptr);
    for (int i = 0; i < 20; ++i) {
        const uint64_t added = AddExpense(db, u"After the top", 1);
        ASSERT_NE(added, 0u);
        EXPECT_EQ(Description(db, added), u"After the top");
    }
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    TDataBase reopened;
    ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(reopened, file));
    EXPECT_NE(AddExpense(reopened, u"And after opening it", 1), 0u);
}

} // namespace
} // namespace tavix::testing
