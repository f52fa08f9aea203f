// Whose a data-base file is and who may read it: a save keeps the owner, group and permissions of
// the file it replaces as far as the saver may, says what it could not keep, and every copy of a
// data base is as private as the data base itself.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "LegacyTransactionFixtures.h"

namespace tavix::testing {
namespace {

// Ids that belong to nobody on the machine: the data base's owner, the household group the
// owner shares it with, a member of that group, and a group the member is not in.
constexpr uid_t kOwner = 4301;
constexpr gid_t kHousehold = 4302;
constexpr uid_t kMember = 4303;
constexpr gid_t kStrangers = 4304;

struct TRights {
    uid_t owner = 0;
    gid_t group = 0;
    unsigned mode = 0;
    bool operator==(const TRights&) const = default;
};

void PrintTo(const TRights& rights, std::ostream* out) {
    *out << rights.owner << ':' << rights.group << " 0" << std::oct << rights.mode << std::dec;
}

TRights RightsOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
}

class DataBaseRightsTest : public LegacyTest {
protected:
    // The usual umask, under which a file made afresh is readable by everybody.
    void SetUp() override {
        LegacyTest::SetUp();
        umask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(umask_);
        LegacyTest::TearDown();
    }

    // A saved data base with one transaction, closed.
    void MakeDataBase() {
        TDataBase db;
        OpenNew(db, file);
        AddExpense(db, u"Rent", 500);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        current = ReadFileBytes(file);
        version435 = FileOfVersion(db, 435);
    }

    Bytes current;
    Bytes version435;

private:
    mode_t umask_ = 0;
};

// The copy kept before an upgrade or a conversion, and the copy written by Save as: each has the
// permissions of the data base, even where a copy of that name was there before with others.
TEST_F(DataBaseRightsTest, EveryCopyOfADataBaseHasItsPermissions) {
    MakeDataBase();
    const fs::path copy = folder / "Copy.lgd";
    struct Case {
        const char* name;
        std::function<void()> content; // what the file holds before it is opened
        std::vector<fs::path> copies;
    };
    const Case cases[] = {
        {"the copy before an upgrade",
         [&] { WriteFileBytes(file, version435); },
         {AppendToFileName(file, ".backup")}},
        {"the copies before a conversion",
         [&] { WriteFileBytes(file, EveryKindFile().Build()); },
         {AppendToFileName(file, ".backup.old"), AppendToFileName(file, ".backup")}},
        {"a copy saved under another name", [&] { WriteFileBytes(file, current); }, {copy}},
    };
    for (const unsigned mode : {0600u, 0640u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(mode);
            c.content();
            for (const fs::path& path : c.copies) {
                WriteFileBytes(path, Bytes{1});
                fs::permissions(path, fs::perms(0644));
            }
            fs::permissions(file, fs::perms(mode));
            TDataBase db;
            db.SetSettings(TestSettings());
            const DataBaseResult opened = db.Open(file);
            ASSERT_TRUE(opened == DataBaseResult::Done || opened == DataBaseResult::Upgraded);
            if (c.copies.front() == copy) {
                ASSERT_EQ(db.SaveToStream(copy), DataBaseResult::Done);
            }
            for (const fs::path& path : c.copies)
                EXPECT_EQ(RightsOf(path).mode, mode) << path;
        }
    }
}

// Sync now keeps the version both copies hold beside the data base, for the next merge. The other
// copy lies on a stick or in a shared folder that lets everybody read it; the kept version is the
// data base all the same, hidden entries and all, and as private as its file.
TEST_F(DataBaseRightsTest, TheVersionKeptForTheNextSynchronisationHasTheDataBasesPermissions) {
    MakeDataBase();
    fs::permissions(file, fs::perms(0600));
    TDataBase db;
    TDataBaseSettings settings = TestSettings();
    settings.syncBasesFolder = folder / "Bases";
    db.SetSettings(settings);
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(db.SetCurrentUser(0));
    const fs::path stick = folder / "Stick.lgd";
    ASSERT_EQ(db.StartSyncCopy(stick), DataBaseResult::Done);
    EXPECT_EQ(RightsOf(db.SyncBaseFile(stick)).mode, 0600u);
    fs::permissions(stick, fs::perms(0644));
    for (const char* step : {"a merge that writes the other copy", "a merge that finds it as it was"}) {
        SCOPED_TRACE(step);
        if (std::string(step).starts_with("a merge that writes")) {
            Later();
            AddExpense(db, u"Groceries", 80);
        }
        ASSERT_EQ(db.MergeFile(stick, u"", false), DataBaseResult::Done);
        EXPECT_EQ(RightsOf(db.SyncBaseFile(stick)).mode, 0600u);
        EXPECT_EQ(ReadFileBytes(db.SyncBaseFile(stick)), ReadFileBytes(stick));
    }
}

// A household shares the data base through its group. Saved by a privileged saver, the file keeps
// owner, group and permissions, and the save has nothing to say about them.
TEST_F(DataBaseRightsTest, ASaveKeepsTheOwnerGroupAndPermissionsOfASharedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
    MakeDataBase();
    ASSERT_EQ(::chown(file.c_str(), kOwner, kHousehold), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    TDataBase db;
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(db.SetCurrentUser(0));
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain);
        Later();
        AddExpense(db, u"Groceries", 80);
        ASSERT_EQ(db.Save(plain), DataBaseResult::Done);
        EXPECT_EQ(RightsOf(file), (TRights{kOwner, kHousehold, 0660}));
        EXPECT_FALSE(db.LastFileReport().ownerChanged);
        EXPECT_FALSE(db.LastFileReport().groupChanged);
    }
}

// A member of the household saves the owner's file. The member may give the new file the
// household's group, which the owner needs to open it again, but not the owner: the file keeps
// its group and permissions, and the save, still a success, says that it belongs to the member
// now. A file whose group the member is not in loses that group too, and the save says so.
TEST_F(DataBaseRightsTest, ASaverWhoCannotKeepTheOwnerOrTheGroupSaysSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "saving as another user takes root";
    MakeDataBase();
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    struct Case {
        const char* name;
        gid_t group;
        unsigned mode;
        bool groupKept;
    };
    const Case cases[] = {
        {"the household's file", kHousehold, 0660, true},
        {"a file of a group the member is not in", kStrangers, 0664, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(file, current);
        ASSERT_EQ(::chown(file.c_str(), kOwner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The member's program: its own user and group, a member of the household.
            const gid_t groups[] = {kHousehold};
            if (::setgroups(1, groups) != 0 || ::setgid(kMember) != 0 || ::setuid(kMember) != 0) ::_exit(100);
            TDataBase member;
            if (member.Open(file) != DataBaseResult::Done || !member.SetCurrentUser(0)) ::_exit(101);
            AddExpense(member, u"Bought by the member", 12);
            if (member.Save(true) != DataBaseResult::Done) ::_exit(102);
            const TFileReport& report = member.LastFileReport();
            ::_exit((report.ownerChanged ? 1 : 0) | (report.groupChanged ? 2 : 0));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int expected = 1 | (c.groupKept ? 0 : 2);
        EXPECT_EQ(WEXITSTATUS(status), expected) << "1: owner changed, 2: group changed, 100 and up: failed";
        EXPECT_EQ(RightsOf(file), (TRights{kMember, c.groupKept ? c.group : kMember, c.mode}));
        TDataBase reopened;
        ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
        EXPECT_EQ(reopened.EntryCount(kTableTransactions), 2u);
    }
}

} // namespace
} // namespace tavix::testing
