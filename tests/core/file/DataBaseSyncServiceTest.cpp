// A data-base file kept in step by a file-sync service: a file delivered just before a save's
// rename, and the conflict copies the service leaves beside the file.
#include <unistd.h>

#include "ConflictCopies.h"
#include "DataBaseTestKit.h"
#include "StoredCopies.h"

#include <fstream>
#include <functional>

namespace tavix::testing {
namespace {

class DataBaseSyncServiceTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        db.SetSettings(TestSettingsWithBackup());
        Later();
    }

    TDataBaseSettings TestSettingsWithBackup() const {
        TDataBaseSettings settings = TestSettings();
        settings.conflictCopiesFolder = folder / "Backup";
        return settings;
    }

    // Another computer's save of the same data base, with one transaction of its own, at `path`.
    uint64_t OtherComputersSave(const fs::path& path, const std::u16string& description) {
        TDataBase other;
        EXPECT_EQ(other.Open(file), DataBaseResult::Done);
        EXPECT_TRUE(other.SetCurrentUser(0));
        clock.runPart = 777; // another program
        const uint64_t id = AddExpense(other, description, 5);
        clock.runPart = 0;
        EXPECT_EQ(other.SaveToStream(path), DataBaseResult::Done);
        return id;
    }

    static std::u16string DescriptionIn(const fs::path& path, uint64_t id) {
        TDataBase reopened;
        EXPECT_EQ(reopened.Open(path), DataBaseResult::Done);
        return Description(reopened, id);
    }

    TDataBase db;
};

// Between the save's check of the file and its rename a sync service may deliver the other
// computer's file; it is looked at again just before the rename, merged, and the save done again.
TEST_F(DataBaseSyncServiceTest, AFileDeliveredJustBeforeTheRenameIsMergedNotOverwritten) {
    const fs::path delivered = folder / "Delivered.lgd";
    const uint64_t theirs = OtherComputersSave(delivered, u"Saved on the other computer");
    const uint64_t mine = AddExpense(db, u"Saved here", 1);
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain);
        const fs::path download = folder / "Download.lgd";
        fs::copy_file(delivered, download, fs::copy_options::overwrite_existing);
        int flushes = 0;
        SetFileFaultHook([&](TFileStep step) {
            // The service renames its finished download over the file, once.
            if (step == TFileStep::Flush && flushes++ == 0) fs::rename(download, file);
            return false;
        });
        ASSERT_EQ(db.Save(plain), DataBaseResult::Done);
        SetFileFaultHook({});
        EXPECT_EQ(flushes, 2) << "written once more after the merge";
        EXPECT_EQ(DescriptionIn(file, theirs), u"Saved on the other computer");
        EXPECT_EQ(DescriptionIn(file, mine), u"Saved here");
        AddExpense(db, u"Another change", 1);
    }
}

TEST_F(DataBaseSyncServiceTest, ConflictCopyNamesAreMatchedStrictly) {
    const std::pair<const char*, bool> cases[] = {
        {"Home.sync-conflict-20240110-101500-ABCDEF1.lgd", true},
        {"Home (conflicted copy 2024-01-10 101500).lgd", true},
        {"Home (Ann's conflicted copy 2024-01-10).lgd", true},
        {"Home (Ann's Laptop's conflicted copy 2024-01-10).lgd", true},
        {"Home (J\xc3\xbcrgen M\xc3\xbcller's conflicted copy 2024-01-10).lgd", true},
        {"Home (Jos\xc3\xa9's conflicted copy 2024-01-10).lgd", true},
        {"Home (conflicted copy).lgd", true},
        {"Home (Ann's conflicted copy).lgd", true},
        {"Home (Ann's conflicted copy 2024-01-10 (1)).lgd", true},
        {"Home.lgd", false},
        {"Home.lgd.tmp", false},
        {"Home.sync-conflict-20240110-101500-ABCDEF1.lgd.tmp", false},
        {"Home.sync-conflict-2024011-101500-ABCDEF1.lgd", false},
        {"Home.sync-conflict-20240110-101500-abcdef1.lgd", false},
        {"Home.sync-conflict-20240110-101500-.lgd", false},
        {"Home.sync-conflict-20240110-101500-ABC/DEF.lgd", false},
        {"Homely.sync-conflict-20240110-101500-ABCDEF1.lgd", false},
        {"Other.sync-conflict-20240110-101500-ABCDEF1.lgd", false},
        {"Home (conflicted copying).lgd", false},
        {"Home (conflicted copy ).lgd", false},
        {"Home (Ann's conflicted copy 2024-01-10 (x)).lgd", false},
        {"Home (Ann's conflicted copy 2024-01-10 ()).lgd", false},
        {"Home (conflicted copy) (1).lgd", false},
        {"Home ('s conflicted copy).lgd", false},
        {"Home (conflicted copy 2024-01-10 101500).lgd.part", false},
        {"Home (copy 2024-01-10).lgd", false},
        {"Home (../x's conflicted copy 2024-01-10).lgd", false},
        {"Home (Ann's conflicted copy 2024-01-10)) (x).lgd", false},
        {"Home (conflicted copy 2024-01-10\n).lgd", false},
    };
    for (const auto& [candidate, matches] : cases) {
        SCOPED_TRACE(candidate);
        EXPECT_EQ(IsConflictCopyName("Home.lgd", candidate), matches);
    }
}

// The service keeps one computer's save under the name and the other's as a conflict copy: the
// copy is merged before the save and moved to the backups once the merged file is written.
TEST_F(DataBaseSyncServiceTest, ConflictCopiesAreMergedAndMovedToTheBackups) {
    const fs::path syncthing = folder / "Home.sync-conflict-20240110-101500-ABCDEF1.lgd";
    const fs::path dropbox = folder / "Home (Ann's conflicted copy 2024-01-10).lgd";
    const uint64_t first = OtherComputersSave(syncthing, u"Only in the first conflict copy");
    const uint64_t second = OtherComputersSave(dropbox, u"Only in the second conflict copy");
    // Not copies of this data base: another one's file, and a link that leads out of the folder.
    TDataBase foreign;
    OpenNew(foreign, folder / "Foreign.lgd");
    const fs::path foreignCopy = folder / "Home (conflicted copy 2024-01-10 101500).lgd";
    fs::rename(folder / "Foreign.lgd", foreignCopy);
    const fs::path outside = folder / "Outside";
    fs::create_directory(outside);
    const uint64_t linked = OtherComputersSave(outside / "Elsewhere.lgd", u"Behind a link");
    fs::create_symlink(outside / "Elsewhere.lgd", folder / "Home.sync-conflict-20240110-101501-ABCDEF2.lgd");

    AddExpense(db, u"Saved here", 1);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(DescriptionIn(file, first), u"Only in the first conflict copy");
    EXPECT_EQ(DescriptionIn(file, second), u"Only in the second conflict copy");
    EXPECT_EQ(DescriptionIn(file, linked), u"<missing>");
    EXPECT_FALSE(fs::exists(syncthing));
    EXPECT_FALSE(fs::exists(dropbox));
    EXPECT_TRUE(fs::exists(folder / "Backup" / syncthing.filename()));
    EXPECT_TRUE(fs::exists(folder / "Backup" / dropbox.filename()));
    EXPECT_TRUE(fs::exists(foreignCopy)) << "another data base's file stays";
    EXPECT_TRUE(fs::is_symlink(folder / "Home.sync-conflict-20240110-101501-ABCDEF2.lgd"));
    const TDataBase::TConflictNews news = db.TakeConflictNews();
    EXPECT_EQ(news.merged, (std::vector<fs::path>{dropbox, syncthing}));
    EXPECT_EQ(news.moved, news.merged);
    EXPECT_TRUE(db.TakeConflictNews().Empty());

    // A copy that comes while the data base is closed is merged when it is opened, and moved at
    // the next save; one moved again finds its name taken and keeps both.
    ASSERT_EQ(db.Close(false), DataBaseResult::Done);
    OtherComputersSave(syncthing, u"Only in the third conflict copy");
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(db.SetCurrentUser(0));
    EXPECT_EQ(db.TakeConflictNews().merged, std::vector<fs::path>{syncthing});
    EXPECT_TRUE(fs::exists(syncthing)) << "kept until the merged file is saved";
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_FALSE(fs::exists(syncthing));
    EXPECT_TRUE(fs::exists(folder / "Backup" / "Home.sync-conflict-20240110-101500-ABCDEF1 (2).lgd"));
}

TEST_F(DataBaseSyncServiceTest, ACopyTheBackupFolderCannotTakeIsNamedWithTheReasonAndNotMergedAnew) {
    const fs::path copy = folder / "Home.sync-conflict-20240110-101500-ABCDEF1.lgd";
    const uint64_t theirs = OtherComputersSave(copy, u"Only in the conflict copy");
    // A file where the backup folder should be: no copy can be moved into it.
    { std::ofstream(folder / "Backup") << "not a folder"; }

    AddExpense(db, u"Saved here", 1);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(DescriptionIn(file, theirs), u"Only in the conflict copy");
    EXPECT_TRUE(fs::exists(copy));
    TDataBase::TConflictNews news = db.TakeConflictNews();
    EXPECT_EQ(news.merged, std::vector<fs::path>{copy});
    EXPECT_TRUE(news.moved.empty());
    EXPECT_EQ(news.notMoved, std::vector<fs::path>{copy});
    EXPECT_NE(news.moveError, 0);

    // The next save tries the move again; the copy is not announced as merged a second time, nor
    // its failed move at every save.
    AddExpense(db, u"Saved again", 2);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    news = db.TakeConflictNews();
    EXPECT_TRUE(news.merged.empty());
    EXPECT_TRUE(news.notMoved.empty());
    EXPECT_TRUE(fs::exists(copy));

    // Once the folder can take it, it is moved.
    fs::remove(folder / "Backup");
    AddExpense(db, u"Saved once more", 3);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    news = db.TakeConflictNews();
    EXPECT_TRUE(news.merged.empty());
    EXPECT_EQ(news.moved, std::vector<fs::path>{copy});
    EXPECT_FALSE(fs::exists(copy));
}

// A copy that cannot be merged, or one merged with no folder to move it into, stays beside the
// file as it is: the user hears of it once after the file is opened, not again at every save, and
// again when he opens the file anew. A copy that a newer version of the program wrote is named as
// such, not as damaged.
TEST_F(DataBaseSyncServiceTest, ACopyLeftBesideTheFileIsToldOncePerOpening) {
    const fs::path copy = folder / "Home.sync-conflict-20240110-101500-ABCDEF1.lgd";
    enum class Told { Merged, Refused, Newer };
    uint64_t onlyInCopy = 0;
    const struct {
        const char* name;
        std::function<void()> leave;
        Told told;
    } cases[] = {
        {"another password",
         [&] {
             TDataBase other;
             ASSERT_EQ(other.Open(file), DataBaseResult::Done);
             ASSERT_TRUE(other.SetCurrentUser(0));
             ASSERT_TRUE(other.SetPassword(u"Geheim"));
             ASSERT_EQ(other.SaveToStream(copy), DataBaseResult::Done);
         },
         Told::Refused},
        {"damaged",
         [&] {
             const Bytes whole = ReadFileBytes(file);
             WriteFileBytes(copy, Slice(whole, 0, (TDataBase::kPrefixBytes + whole.size()) / 2));
         },
         Told::Refused},
        {"written by a newer version",
         [&] {
             onlyInCopy = OtherComputersSave(copy, u"Only in the conflict copy");
             Bytes newer = ReadFileBytes(copy);
             le::Put<uint32_t>(newer.data() + 4, 441);
             WriteFileBytes(copy, newer);
         },
         Told::Newer},
        {"no folder to move it into",
         [&] {
             OtherComputersSave(copy, u"Only in the conflict copy");
             TDataBaseSettings settings = db.Settings();
             settings.conflictCopiesFolder.clear();
             db.SetSettings(settings);
         },
         Told::Merged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        const Bytes left = ReadFileBytes(copy);
        const auto toldOf = [&](const TDataBase::TConflictNews& news) {
            const std::vector<fs::path> named{copy};
            return news.merged == (c.told == Told::Merged ? named : std::vector<fs::path>{}) &&
                   news.refused == (c.told == Told::Refused ? named : std::vector<fs::path>{}) &&
                   news.newer == (c.told == Told::Newer ? named : std::vector<fs::path>{});
        };
        AddExpense(db, u"Saved here", 1);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        EXPECT_TRUE(toldOf(db.TakeConflictNews()));
        for (const bool plain : {true, false}) {
            AddExpense(db, u"Saved again", 2);
            ASSERT_EQ(db.Save(plain), DataBaseResult::Done);
            EXPECT_TRUE(db.TakeConflictNews().Empty()) << "told again at a save";
        }
        EXPECT_TRUE(fs::exists(copy)) << "nothing of it is lost";
        if (c.told != Told::Merged) {
            EXPECT_EQ(ReadFileBytes(copy), left) << "left as it came";
            EXPECT_EQ(db.FindEntry(onlyInCopy, kTableTransactions), nullptr) << "nothing taken in";
        }

        ASSERT_EQ(db.Close(false), DataBaseResult::Done);
        ASSERT_EQ(db.Open(file), DataBaseResult::Done);
        ASSERT_TRUE(db.SetCurrentUser(0));
        EXPECT_TRUE(toldOf(db.TakeConflictNews())) << "told again once the file is opened anew";
        fs::remove(copy);
        db.SetSettings(TestSettingsWithBackup());
    }
}

// A merged copy that stays beside the file (the backup folder cannot take it, or there is none) is
// merged again at each save and each opening: what the user deleted or changed of its entries since
// stays as he left it.
TEST_F(DataBaseSyncServiceTest, WhatTheUserDidToACopysEntriesStandsWhileTheCopyStays) {
    const fs::path copy = folder / "Home.sync-conflict-20240110-101500-ABCDEF1.lgd";
    for (const bool folderGiven : {true, false}) {
        SCOPED_TRACE(folderGiven ? "a folder that cannot take it" : "no folder");
        TDataBaseSettings settings = db.Settings();
        if (folderGiven)
            std::ofstream(folder / "Backup") << "not a folder";
        else
            settings.conflictCopiesFolder.clear();
        db.SetSettings(settings);
        Later();
        TDataBase other;
        ASSERT_EQ(other.Open(file), DataBaseResult::Done);
        ASSERT_TRUE(other.SetCurrentUser(0));
        const uint64_t deleted = AddExpense(other, u"Deleted here later", 5);
        const uint64_t changed = AddExpense(other, u"Changed here later", 6);
        ASSERT_EQ(other.SaveToStream(copy), DataBaseResult::Done);
        ASSERT_EQ(other.Close(true), DataBaseResult::Done);

        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        ASSERT_EQ(Description(db, deleted), u"Deleted here later");
        Later();
        db.BeginUndoStep(kUndoDelete);
        ASSERT_TRUE(db.DeleteEntry(kTableTransactions, deleted, true));
        db.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TTransaction>(db, changed, kTableTransactions,
                                               [](TTransaction& t) { t.description = u"As changed here"; }));
        for (int save = 0; save < 2; ++save) {
            ASSERT_EQ(db.Save(save == 0), DataBaseResult::Done);
            EXPECT_EQ(Description(db, deleted), u"<missing>");
            EXPECT_EQ(Description(db, changed), u"As changed here");
        }
        // Merged once more and changing nothing, it hands the sync service no new file.
        TFileIdentity saved;
        ASSERT_TRUE(ReadFileIdentity(file, saved));
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        TFileIdentity now;
        ASSERT_TRUE(ReadFileIdentity(file, now));
        EXPECT_TRUE(now == saved) << "written again";
        ASSERT_EQ(db.Close(false), DataBaseResult::Done);
        ASSERT_EQ(db.Open(file), DataBaseResult::Done);
        ASSERT_TRUE(db.SetCurrentUser(0));
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(Description(db, deleted), u"<missing>");
        EXPECT_EQ(Description(db, changed), u"As changed here");
        fs::remove(copy);
        fs::remove(folder / "Backup");
    }
}

} // namespace
} // namespace tavix::testing
