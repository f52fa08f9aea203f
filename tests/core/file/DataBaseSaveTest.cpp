// Saving: through the temporary file whatever fails, merging what another writer saved, and closing.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataBaseTestKit.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

// Exercises how a data base is written to disk and compares the bytes in `file`, the entries in
// memory and the reported result after each attempt. The tests start from the fixture's `db`,
// which holds one transaction that `file` does not have yet; `saved` is the content of that file,
// with no transaction in it. So an untouched file equals `saved`, and a successful save shows as
// different bytes or as one transaction on reopening. `Save(true)` is the plain save and
// `Save(false)` the merging one. Failures come from a hook asked at each file step, where true
// makes the step fail, or from real obstacles such as a directory, a deleted file or missing
// permissions.
class DataBaseSaveTest : public UnsavedChangeTest {};

// A failed save leaves the change pending, so each further attempt in the loop really tries to
// write again instead of finding nothing to do.
TEST_F(DataBaseSaveTest, FailureAtAnyStepBeforeTheRenameLeavesTheFileAsItWas) {
    for (const TFileStep failing :
         {TFileStep::CreateTemporary, TFileStep::Write, TFileStep::Flush, TFileStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        // `failing` is captured by value because the hook stays installed after the iteration
        // ends, when the loop variable is gone.
        SetFileFaultHook([failing](TFileStep step) { return step == failing; });
        EXPECT_EQ(db.Save(true), DataBaseResult::FileError);
        EXPECT_EQ(db.Save(false), DataBaseResult::FileError);
        EXPECT_EQ(db.SaveToStream(folder / "Copy.lgd"), DataBaseResult::FileError);
        EXPECT_EQ(ReadFileBytes(file), saved);
        EXPECT_FALSE(fs::exists(Temporary()));
        EXPECT_FALSE(fs::exists(folder / "Copy.lgd"));
        EXPECT_TRUE(db.IsOpen());
    }
    // An empty hook lets the steps through again. The save that follows must still find the change
    // unsaved: had a failure marked it as saved, the file would stay equal to `saved`.
    SetFileFaultHook({});
    EXPECT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_NE(ReadFileBytes(file), saved);
}

TEST_F(DataBaseSaveTest, DiskFillingUpInTheMiddleOfTheBodyLeavesTheFileAsItWas) {
    for (int good : {0, 1, 2, 3}) {
        SCOPED_TRACE(good);
        int writes = 0;
        // Lets `good` writes pass and fails those after them. With `good` at 2 the counter reads 0
        // and 1 for the first two writes, and the third gives 2 >= 2 and fails. The step is tested
        // first so that other steps do not count. A save has to make at least four writes, or the
        // round with 3 would succeed.
        SetFileFaultHook([&](TFileStep step) { return step == TFileStep::Write && writes++ >= good; });
        EXPECT_EQ(db.Save(true), DataBaseResult::FileError);
        EXPECT_EQ(ReadFileBytes(file), saved);
        EXPECT_FALSE(fs::exists(Temporary()));
    }
}

TEST_F(DataBaseSaveTest, FolderThatCannotBeSyncedIsReported) {
    // This step comes after the rename, unlike those failed in the first test. FileError therefore
    // does not always mean that the old content is still in place.
    SetFileFaultHook([](TFileStep step) { return step == TFileStep::SyncFolder; });
    EXPECT_EQ(db.Save(true), DataBaseResult::FileError);
    SetFileFaultHook({});
    TDataBase reopened;
    EXPECT_EQ(reopened.Open(file),
              DataBaseResult::Done); // the file was replaced whole, only not confirmed on the disk
}

TEST_F(DataBaseSaveTest, TemporaryNameThatCannotBeCreatedLeavesTheFileAsItWas) {
    // A directory under the temporary name cannot be opened as a file for writing, so the save
    // fails before it has made anything of its own.
    fs::create_directory(Temporary());
    EXPECT_EQ(db.Save(true), DataBaseResult::FileError);
    EXPECT_EQ(ReadFileBytes(file), saved);
    // Cleaning up after a failure may only remove what the save itself created, and this directory
    // was there before.
    EXPECT_TRUE(fs::is_directory(Temporary()));
}

TEST_F(DataBaseSaveTest, CrashBeforeTheRenameLeavesTheGoodFileForTheNextOpen) {
    // What a crash between writing the temporary file and renaming it leaves behind.
    Bytes halfWritten = saved;
    halfWritten.resize(saved.size() / 2);
    WriteFileBytes(Temporary(), halfWritten);

    TDataBase next;
    ASSERT_EQ(next.Open(file), DataBaseResult::Done);
    // No transaction means that the good file was read: the change in `db` was never saved, and
    // the leftover was not taken for the data base.
    EXPECT_EQ(next.EntryCount(kTableTransactions), 0u);
    AddExpense(next, u"After the crash", 1);
    ASSERT_EQ(next.Save(true), DataBaseResult::Done);
    // The leftover neither blocks the next save nor outlives it.
    EXPECT_FALSE(fs::exists(Temporary()));
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(reopened.EntryCount(kTableTransactions), 1u);
}

TEST_F(DataBaseSaveTest, SavingKeepsThePermissionsOfTheFile) {
    // The save puts a new file in place of the old one, so these rights survive only if they are
    // carried over to it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A file marked read-only for everybody is not replaced by a save of either kind: the rename
// would take it away regardless of its rights, so the save refuses and says why.
TEST_F(DataBaseSaveTest, AFileThatNobodyMayWriteIsNotSavedOver) {
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "merging");
        EXPECT_EQ(db.Save(plain), DataBaseResult::FileError);
        EXPECT_EQ(db.LastFileReport().error, EACCES);
        EXPECT_EQ(ReadFileBytes(file), saved);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, readOnly);
        EXPECT_FALSE(fs::exists(Temporary()));
    }
    // One write bit lifts the refusal: 0444 becomes 0644, and the change that the refused saves
    // left pending is written.
    fs::permissions(file, readOnly | fs::perms::owner_write);
    EXPECT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_NE(ReadFileBytes(file), saved);
}

// A failed save keeps its result code and carries the system's reason beside it, so the user
// reads why: the disk full, a file larger than allowed, no way to make the temporary file.
TEST_F(DataBaseSaveTest, AFailedSaveCarriesTheSystemsReason) {
    // Files may grow to a few bytes only, as under a quota; the signal would end the program.
    struct SmallFiles {
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        SmallFiles() {
            ::getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &small);
            // With the signal ignored, a write past the limit returns EFBIG, which is the error
            // this case expects.
            handler = std::signal(SIGXFSZ, SIG_IGN);
        }
        // The limit goes up before the old handler returns, so no write can meet the small limit
        // while the signal is able to end the program.
        ~SmallFiles() {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
        }
        rlimit old{};
        void (*handler)(int) = nullptr;
    };
    // `save` both sets up the obstacle and runs the save; `error` is the errno value that the
    // report must carry afterwards.
    struct Case {
        const char* name;
        std::function<DataBaseResult()> save;
        int error;
    };
    const Case cases[] = {
        {"the disk full",
         [&] {
             // A failure injected at the write step is reported as ENOSPC, so the case needs no
             // disk that is really full.
             SetFileFaultHook([](TFileStep step) { return step == TFileStep::Write; });
             return db.Save(true);
         },
         ENOSPC},
        {"a file larger than allowed",
         [&] {
             // The guard lives until the save has returned its result, so the limit covers the
             // save and nothing after it.
             const SmallFiles small;
             return db.Save(true);
         },
         EFBIG},
        {"a folder in the temporary file's place",
         [&] {
             fs::create_directory(Temporary());
             return db.Save(true);
         },
         EISDIR},
        {"a copy into a folder that is not there",
         [&] { return db.SaveToStream(folder / "Missing" / "Copy.lgd"); }, ENOENT},
        {"a merging save of a file that was deleted",
         [&] {
             // A merging save has to read the file first, so its absence is an error. A plain save
             // would write it anew.
             fs::remove(file);
             return db.Save(false);
         },
         ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddExpense(db, u"Something to save", 1); // an unchanged data base writes nothing
        EXPECT_EQ(c.save(), DataBaseResult::FileError);
        SetFileFaultHook({});
        EXPECT_EQ(db.LastFileReport().error, c.error) << std::strerror(db.LastFileReport().error);
        // Removes the directory that one case leaves under this name; in the other cases there is
        // nothing to remove.
        fs::remove_all(Temporary());
        // Brings the file back after the case that deletes it. The merging save below needs a file
        // to read, and its success must clear the error of the failed one.
        WriteFileBytes(file, saved);
        ASSERT_EQ(db.Save(false), DataBaseResult::Done);
        EXPECT_EQ(db.LastFileReport().error, 0) << "a save that succeeds has nothing to report";
    }
}

TEST_F(DataBaseSaveTest, PlainSaveWritesADeletedFileAnewAndMergingSaveReportsIt) {
    fs::remove(file);
    // With nothing to merge with, the save fails and must not create the file either. The pending
    // transaction stays in memory for the plain save to write.
    EXPECT_EQ(db.Save(false), DataBaseResult::FileError);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(db.Save(true), DataBaseResult::Done);
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(reopened.EntryCount(kTableTransactions), 1u);
}

TEST_F(DataBaseSaveTest, MergingSaveRefusesAFileThatIsNoLongerThisDataBase) {
    TDataBase other;
    OpenNew(other, folder / "Other.lgd");
    ASSERT_EQ(other.Close(true), DataBaseResult::Done);
    const Bytes otherBytes = ReadFileBytes(folder / "Other.lgd");
    Bytes older = otherBytes;
    // Puts 350 into the four bytes at offset 4, little-endian. The rest is still the other data
    // base, yet OlderFormat is expected, so the format is judged before the question of whose file
    // it is.
    le::Put<uint32_t>(older.data() + 4, 350);
    Bytes damaged = saved;
    // This is the data base's own file cut short by ten bytes, so only the body can give the
    // damage away.
    damaged.resize(saved.size() - 10);
    struct Case {
        const char* name;
        Bytes onDisk;
        DataBaseResult result;
    };
    const Case cases[] = {
        {"another data base", otherBytes, DataBaseResult::OtherDataBase},
        {"older than 400", older, DataBaseResult::OlderFormat},
        {"damaged body", damaged, DataBaseResult::NotDataBase},
        {"not a data-base file", Bytes(2000, 'x'), DataBaseResult::NotDataBase},
    };
    // One `db` serves all cases. That works only because a refused save merges nothing and leaves
    // it open, so each case meets the same entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(file, c.onDisk);
        const size_t entries = TotalEntries(db);
        EXPECT_EQ(db.Save(false), c.result);
        EXPECT_EQ(ReadFileBytes(file), c.onDisk);
        EXPECT_EQ(TotalEntries(db), entries) << "nothing of that file is merged";
        // A refused merge must not leave a step behind that the user could redo.
        EXPECT_EQ(db.GetRedoKind(), 0);
        EXPECT_TRUE(db.IsOpen());
    }
}

TEST_F(DataBaseSaveTest, TwoWritersMergeEachOthersChanges) {
    // Brings the fixture's transaction into the file, so that both writers start from the same
    // entry and can both change it.
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    TDataBase other;
    ASSERT_EQ(other.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(other.SetCurrentUser(0));

    Later();
    const uint64_t fromFirst = AddExpense(db, u"From the first", 1);
    const uint64_t fromSecond = AddExpense(other, u"From the second", 2);
    // Both change the transaction saved before; the second does so later.
    std::vector<TTransaction> both;
    db.GetTransactions(both, true);
    const uint64_t shared = both[0].header.id;
    auto change = [&](TDataBase& writer, const std::u16string& text) {
        ASSERT_TRUE(StoreChanged<TTransaction>(writer, shared, kTableTransactions,
                                               [&](TTransaction& copy) { copy.description = text; }));
    };
    change(db, u"Changed by the first");
    // The pause makes the second writer's change the newer one, and the merge keeps the newer
    // version whichever writer saves first.
    Later();
    change(other, u"Changed by the second");
    Later();
    // Changed by the second writer alone, to show that settings in the header are merged as well
    // as entries.
    other.SetFirstDayOfWeek(3);

    // `db` writes first and cannot know the other's work yet. `other` then takes in that file and
    // writes both sets of changes, so `db` receives them only with its next save below.
    ASSERT_EQ(db.Save(false), DataBaseResult::Done);
    ASSERT_EQ(other.Save(false), DataBaseResult::Done);
    EXPECT_EQ(Description(other, fromFirst), u"From the first");
    EXPECT_EQ(Description(other, shared), u"Changed by the second");

    ASSERT_EQ(db.Save(false), DataBaseResult::Done);
    EXPECT_EQ(Description(db, fromSecond), u"From the second");
    EXPECT_EQ(Description(db, shared), u"Changed by the second");
    EXPECT_EQ(db.dataBaseHeader.firstDayOfWeek, 3);
    // What another writer saved is not this user's to undo, and his own change of the shared
    // transaction cannot be undone over the other writer's newer one.
    EXPECT_EQ(db.GetUndoKind(), 0);

    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    // The fixture's transaction and one from each writer: the shared one was changed twice but not
    // doubled.
    EXPECT_EQ(reopened.EntryCount(kTableTransactions), 3u);
    EXPECT_EQ(Description(reopened, fromFirst), u"From the first");
    EXPECT_EQ(Description(reopened, fromSecond), u"From the second");
}

// Two programs on one file: the administrator, and a user for whom one transaction is read-only.
// What a merging save of the user's brings in from the administrator is not the user's to undo:
// Undo takes back his own last edit, never reaches past his rights, and his older step on an entry
// the administrator changed since is gone rather than undone over the newer version.
TEST_F(DataBaseSaveTest, AMergingSaveIsNoUndoStepOfTheUsers) {
    const uint64_t guarded = AddExpense(db, u"Rent", 700);
    db.FindEntry(guarded, kTableTransactions)->SetAccess(1, 0, 0);
    const uint64_t shared = AddExpense(db, u"Groceries", 40);
    auto ann = std::make_unique<TUser>();
    ann->name = u"Ann";
    const uint64_t annId = db.AddEntry(ann, NewEntryId());
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);

    TDataBase user;
    ASSERT_EQ(user.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(user.SetCurrentUser(annId));
    auto rename = [](TDataBase& writer, uint64_t id, const std::u16string& text) {
        ASSERT_TRUE(StoreChanged<TTransaction>(writer, id, kTableTransactions,
                                               [&](TTransaction& copy) { copy.description = text; }));
    };
    Later();
    user.BeginUndoStep(kUndoEdit);
    rename(user, shared, u"Groceries, Ann");
    // Makes the administrator's rename of the shared entry newer than Ann's, so his version wins
    // when her program merges.
    Later();
    rename(db, guarded, u"Rent, raised");
    rename(db, shared, u"Groceries, checked");
    // Ann's rename exists only in her program so far, so this save finds the file as the
    // administrator left it.
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);

    Later();
    user.BeginUndoStep(kUndoAdd);
    const uint64_t own = AddExpense(user, u"Ann's lunch", 12);
    // Even a plain save merges when the file has changed since it was read. Otherwise it would
    // overwrite the administrator's two renames.
    ASSERT_EQ(user.Save(true), DataBaseResult::Done) << "the file changed: the save merges";
    ASSERT_EQ(Description(user, guarded), u"Rent, raised");
    EXPECT_EQ(user.GetUndoKind(), kUndoAdd) << "his own last edit, not the merge";

    user.Undo();
    EXPECT_EQ(user.FindEntry(own, kTableTransactions), nullptr);
    EXPECT_EQ(Description(user, guarded), u"Rent, raised");
    EXPECT_EQ(user.GetUndoKind(), 0) << "his older step would undo over the administrator's change";
    // With no step left, another Undo must change nothing: the shared entry keeps the
    // administrator's text.
    user.Undo();
    EXPECT_EQ(Description(user, shared), u"Groceries, checked");

    // The lunch was already in the file, so this save has to carry its removal there; merging must
    // not bring the entry back.
    ASSERT_EQ(user.Save(true), DataBaseResult::Done);
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(Description(reopened, guarded), u"Rent, raised");
    EXPECT_EQ(Description(reopened, shared), u"Groceries, checked");
    EXPECT_EQ(reopened.FindEntry(own, kTableTransactions), nullptr);
}

// A file written again with the same content is a new file to a sync service, which can let it
// beat real work saved on another computer meanwhile: what did not change is not written.
TEST_F(DataBaseSaveTest, SavesOfAnUnchangedDataBaseWriteNothing) {
    // Writes the fixture's pending change first, so that the cases below start with nothing to
    // save.
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes bytes = ReadFileBytes(file);
    int replacements = 0;
    SetFileFaultHook([&](TFileStep step) {
        // The hook serves only as a counter here: it adds one when a temporary file is about to be
        // created, the start of any replacement, and returns false so that no step fails.
        replacements += step == TFileStep::CreateTemporary;
        return false;
    });
    struct Case {
        const char* name;
        std::function<DataBaseResult()> save;
    };
    // The close comes last because it leaves `db` closed; the code after the loop opens it again.
    const Case cases[] = {
        {"plain save", [&] { return db.Save(true); }},
        {"merging save", [&] { return db.Save(false); }},
        {"close", [&] { return db.Close(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.save(), DataBaseResult::Done);
        EXPECT_EQ(replacements, 0);
        EXPECT_EQ(ReadFileBytes(file), bytes);
    }
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done) << "nor what was just read";
    EXPECT_EQ(replacements, 0);
    AddExpense(db, u"A change", 2);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(replacements, 1) << "a change is written";
}

TEST_F(DataBaseSaveTest, SaveToStreamWritesACopyAndKeepsTheFileName) {
    const fs::path copy = folder / "Copy.lgd";
    ASSERT_EQ(db.SaveToStream(copy), DataBaseResult::Done);
    EXPECT_EQ(db.FileName(), file);
    // The pending transaction goes into the copy alone: the data base's own file keeps its old
    // bytes, while the copy opens with one transaction.
    EXPECT_EQ(ReadFileBytes(file), saved);
    TDataBase opened;
    ASSERT_EQ(opened.Open(copy), DataBaseResult::Done);
    EXPECT_EQ(opened.EntryCount(kTableTransactions), 1u);

    TDataBase closed;
    // A data base that was never opened has nothing to copy, and the refusal must not leave an
    // empty file behind.
    EXPECT_EQ(closed.SaveToStream(folder / "Empty.lgd"), DataBaseResult::FileError);
    EXPECT_FALSE(fs::exists(folder / "Empty.lgd"));
}

TEST_F(DataBaseSaveTest, CloseSavesWithMergingAndStaysOpenWhenThatFails) {
    fs::remove(file);
    // Closing saves by merging, which fails without a file. Staying open keeps the unsaved
    // transaction from being lost.
    EXPECT_EQ(db.Close(false), DataBaseResult::FileError);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.EntryCount(kTableTransactions), 1u);

    WriteFileBytes(file, saved);
    // With the file back, the same close succeeds and writes the pending transaction, as the
    // reopening below shows.
    EXPECT_EQ(db.Close(false), DataBaseResult::Done);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.FileName().empty());
    EXPECT_EQ(TotalEntries(db), 0u);
    EXPECT_EQ(db.Close(false), DataBaseResult::Done) << "closing a closed data base does nothing";
    // Saving a closed data base counts as done, whereas `SaveToStream` on one reports an error.
    EXPECT_EQ(db.Save(false), DataBaseResult::Done);

    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(reopened.EntryCount(kTableTransactions), 1u);
}

TEST_F(DataBaseSaveTest, SaveStoresTheActiveDefaultsOfTheUserLoggedIn) {
    auto user = std::make_unique<TUser>();
    user->name = u"Ann";
    user->defaultCurrencyId = kUsDollarId;
    const uint64_t ann = db.AddEntry(user, NewEntryId());
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const uint64_t stamp = db.dataBaseHeader.stamp;

    ASSERT_TRUE(db.SetCurrentUser(ann));
    // Time moves on so that a header stamped again by the next save would show a different stamp.
    Later();
    // The active currency is stored at the save, and the user logged in decides where: in Ann's
    // own entry now, in the header once user 0 is back.
    db.defaultCurrency = BuiltInCurrencyId(1);
    db.periodStart = ADate::FromYmd(2024, 0, 1);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(db.dataBaseHeader.defaultCurrencyId, kUsDollarId) << "the user's currency is the user's own";
    // The period start does reach the header in this save, but without a new stamp.
    EXPECT_EQ(db.dataBaseHeader.stamp, stamp);
    EXPECT_EQ(db.dataBaseHeader.periodStart, ADate::FromYmd(2024, 0, 1));
    EXPECT_EQ(static_cast<const TUser*>(db.FindEntry(ann, kTableGeneral))->defaultCurrencyId,
              BuiltInCurrencyId(1));

    // For user 0 the currency goes into the header itself, and this time its stamp must rise.
    ASSERT_TRUE(db.SetCurrentUser(0));
    db.defaultCurrency = BuiltInCurrencyId(2);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(db.dataBaseHeader.defaultCurrencyId, BuiltInCurrencyId(2));
    EXPECT_GT(db.dataBaseHeader.stamp, stamp);
}

} // namespace
} // namespace tavix::testing
