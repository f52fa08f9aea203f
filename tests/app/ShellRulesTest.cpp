// The main window's choices that need no window: result messages, captions, start files, the
// update reminder, file names, command enabling and the settings dialog's conversions.

#include "ApplicationSettingsRules.h"
#include "InfraTestSupport.h"
#include "MainCommands.h"
#include "MainWindowTexts.h"
#include "StartupRules.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Loads the message table at the first call and hands out the same constant table from then on. No
// test can change it, so their order does not matter.
const MainMessageTable& Messages() {
    static const MainMessageTable messages = LoadMainMessageTable();
    return messages;
}

TEST(ResultMessages, EachCodeHasItsTextAndOthersShowTheSignedNumber) {
    // A code without a text of its own is shown as a signed byte: 200 is above 127 and becomes 200
    // - 256 = -56, while 6 and 0 stay as they are. The codes from 250 to 255 have texts, so their
    // numbers do not appear.
    const struct {
        std::uint8_t code;
        std::u16string text;
    } cases[] = {
        {1, u"Version mismatch. Update data base file first."},
        {3, u"Data base ID mismatch, merge impossible. However you can still import data from this file."},
        {4, u"Invalid password!"},
        {250, u"Unknown data base version. Update software to latest version to open this file."},
        {251, u"Data base version too old. Update impossible."},
        {252, u"Can't create backup file. Update failed."},
        {253, u"Update failed."},
        {254, u"Can't open file"},
        {255, u"This is not a valid Verodavo data base file."},
        {6, u"Error code: 6"},
        {0, u"Error code: 0"},
        {200, u"Error code: -56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ResultMessage(Messages(), static_cast<DataBaseResult>(c.code)), c.text);
    }
}

// A failed file operation names the result, the path and, when the system gave one, its reason;
// a save that succeeded names what it could not keep of the file.
TEST(ResultMessages, FailuresCarryTheSystemsReasonAndSavesWhatTheyCouldNotKeep) {
    // The wording for a full disk depends on the system, so the expected text is taken from the
    // same function instead of being spelled out. It must not be empty, or the comparison below
    // would prove little.
    const std::u16string full = SystemErrorText(ENOSPC);
    EXPECT_FALSE(full.empty());
    EXPECT_EQ(SystemErrorText(0), u"");
    // The parts stand on lines of their own: result, path, reason. With the error number 0 the
    // reason is left out along with its line break, so the text ends with the path.
    EXPECT_EQ(FailureText(Messages(), DataBaseResult::FileError, u"/data/Home.lgd", ENOSPC),
              u"Can't open file\n/data/Home.lgd\n" + full);
    EXPECT_EQ(FailureText(Messages(), DataBaseResult::NotDataBase, u"/data/Home.lgd", 0),
              u"This is not a valid Verodavo data base file.\n/data/Home.lgd");

    const std::u16string owner =
        u"The file was saved, but it could not keep its owner: it belongs to you now, "
        u"and its former owner may no longer be able to open it.";
    const std::u16string group = u"The file was saved, but it could not keep its group: the members of that "
                                 u"group may no longer be able to open it.";
    // The report holds the error number, then whether the owner was lost, then whether the group
    // was. A failed save with neither flag set gives no text here, as FailureText speaks for it.
    const struct {
        const char* name;
        TFileReport report;
        std::u16string text;
    } cases[] = {
        {"all kept", {}, u""},
        {"a failure is no ownership news", {ENOSPC, false, false}, u""},
        {"the owner lost", {0, true, false}, owner + u"\n/data/Home.lgd"},
        {"the group lost", {0, false, true}, group + u"\n/data/Home.lgd"},
        {"both lost", {0, true, true}, owner + u"\n" + group + u"\n/data/Home.lgd"},
    };
    // When both were lost, the owner's sentence comes before the group's, and the path is named
    // once at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnershipText(Messages(), c.report, u"/data/Home.lgd"), c.text);
    }
}

// What became of a sync service's conflict copies, in one status line; a copy the backup folder
// could not take is named with the system's reason.
TEST(ResultMessages, ConflictCopiesAreNamedByWhatBecameOfThem) {
    const std::vector<std::u16string> none;
    const std::vector<std::u16string> one{u"Home (Ann's conflicted copy).lgd"};
    // The lists are, in order, the merged copies, the moved ones and those not merged. With all of
    // them empty the text is empty too, so there is nothing to show.
    EXPECT_EQ(ConflictCopiesText(Messages(), none, none, none), u"");
    // The same copy may stand in two lists, since merging and moving are separate steps. Each list
    // that is not empty adds its own sentence.
    EXPECT_EQ(ConflictCopiesText(Messages(), one, one, none),
              u"Merged the conflict copies of the sync service: Home (Ann's conflicted copy).lgd. "
              u"Moved to the backup folder: Home (Ann's conflicted copy).lgd.");
    // The fifth argument lists the copies that could not be moved, and the number after it gives
    // the system's reason, shown in brackets. The copy was still merged, so both sentences appear.
    EXPECT_EQ(ConflictCopiesText(Messages(), one, none, none, one, ENOTDIR),
              u"Merged the conflict copies of the sync service: Home (Ann's conflicted copy).lgd. "
              u"Not moved to the backup folder (" +
                  SystemErrorText(ENOTDIR) +
                  u"): Home (Ann's conflicted copy).lgd. It stays where it is, and each save tries again.");
    // A copy left beside the file is named with what the user can do with it.
    EXPECT_EQ(
        ConflictCopiesText(Messages(), none, none, one),
        u"Not merged (another password, or damaged): Home (Ann's conflicted copy).lgd. It is left where "
        u"it is: import it with its own password, or move it away if it is damaged.");
    // One that a newer version of the program saved is not called damaged.
    EXPECT_EQ(
        ConflictCopiesText(Messages(), none, none, none, none, 0, one),
        u"Not merged (saved by a newer version of the program): Home (Ann's conflicted copy).lgd. It is "
        u"left where it is: update the program here to merge it.");
}

// What Sync now took in, one entry in the singular; "changed or deleted" reads right for any count.
TEST(ResultMessages, SyncOutcomeCountsEntries) {
    // The noun goes with the number of added entries alone: 1 gives "1 entry", while 0, 2 and 11
    // give "entries". The second number has no noun, so it needs no singular.
    const struct {
        std::size_t added, changed;
        std::u16string text;
    } cases[] = {
        {0, 0, u"Synchronized with Home.lgd: 0 entries added, 0 changed or deleted."},
        {1, 1, u"Synchronized with Home.lgd: 1 entry added, 1 changed or deleted."},
        {2, 2, u"Synchronized with Home.lgd: 2 entries added, 2 changed or deleted."},
        {1, 0, u"Synchronized with Home.lgd: 1 entry added, 0 changed or deleted."},
        {11, 1, u"Synchronized with Home.lgd: 11 entries added, 1 changed or deleted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.added << " " << c.changed);
        EXPECT_EQ(SyncOutcomeText(Messages(), u"Home.lgd", c.added, c.changed), c.text);
    }
}

TEST(UndoCaptions, FollowTheStepKind) {
    // Kind 0 gives the bare word. The kinds 1 to 5 add the name of the step, and an unknown one
    // such as 9 adds an empty name, which leaves the space after "Undo".
    const struct {
        std::int32_t kind;
        std::u16string undo;
    } cases[] = {
        {0, u"Undo"},        {1, u"Undo import"},         {2, u"Undo add"}, {3, u"Undo edit"},
        {4, u"Undo delete"}, {5, u"Undo reconciliation"}, {9, u"Undo "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(UndoRedoCaption(Messages().undo, Messages(), c.kind), c.undo);
    }
    // Redo uses the same step names with another first word, so one kind is enough to check it.
    EXPECT_EQ(UndoRedoCaption(Messages().redo, Messages(), 2), u"Redo add");
}

TEST(WindowCaptions, ShowTitleVersionPathAndUser) {
    EXPECT_EQ(ClosedCaption(u"Verodavo", u"1.0"), u"Verodavo 1.0");
    // The order is title, version, path of the file and user, with " - " before the path and
    // before the user. A closed window has the title and version alone.
    EXPECT_EQ(OpenCaption(u"Verodavo", u"1.0", u"/home/a/Home.lgd", u"Administrator"),
              u"Verodavo 1.0 - /home/a/Home.lgd - Administrator");
    // The state is added at the end of a finished caption, so it works for the closed and the open
    // form alike.
    EXPECT_EQ(DecoratedCaption(u"Verodavo 1.0", u"Saving..."), u"Verodavo 1.0 - Saving...");
}

TEST(StartFile, ArgumentThenLastOpenedThenDemo) {
    const std::filesystem::path data = "/home/a/Verodavo/";
    // A file given as an argument wins over the one opened last.
    EXPECT_EQ(ChooseStartFile(u"/tmp/x.lgd", u"../Home.lgd", data), "/tmp/x.lgd");
    // The old backslash form is accepted too. "../" stands for the data folder itself:
    // "..\Budget.lgd" with /home/a/Verodavo/ gives /home/a/Verodavo/Budget.lgd and not
    // /home/a/Budget.lgd.
    EXPECT_EQ(ChooseStartFile(u"..\\Budget.lgd", std::nullopt, data), "/home/a/Verodavo/Budget.lgd");
    EXPECT_EQ(ChooseStartFile(std::nullopt, u"../Home.lgd", data), "/home/a/Verodavo/Home.lgd");
    EXPECT_EQ(ChooseStartFile(std::nullopt, u"..\\Home.lgd", data), "/home/a/Verodavo/Home.lgd");
    EXPECT_EQ(ChooseStartFile(std::nullopt, u"/srv/Shared.lgd", data), "/srv/Shared.lgd");
    // With neither an argument nor a last file the choice falls on Demo.lgd in the data folder.
    // The function names a path and does not ask whether the file exists: none of these paths are
    // made by the test.
    EXPECT_EQ(ChooseStartFile(std::nullopt, std::nullopt, data), "/home/a/Verodavo/Demo.lgd");
    // A relative argument is taken from the folder the program was started in.
    EXPECT_TRUE(ChooseStartFile(u"Home.lgd", std::nullopt, data).is_absolute());
}

TEST(UpdateReminder, WaitsThreeWeeksAfterReleaseAndAfterTheLastCheck) {
    const DayCount release = Ymd(2026, 12, 1);
    // More than 21 days must have passed, so day 21 is still too early and day 22 is due. In the
    // last two rows today is release + 60: a check at release + 39 was 21 days ago, one at release
    // + 38 was 22 days ago.
    const struct {
        const char* name;
        DayCount today;
        std::optional<DayCount> lastCheck;
        bool due;
    } cases[] = {
        {"21 days after release", release + 21, std::nullopt, false},
        {"22nd day, never checked", release + 22, std::nullopt, true},
        {"checked 21 days ago", release + 60, release + 39, false},
        {"checked 22 days ago", release + 60, release + 38, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUpdateReminderDue(c.today, release, c.lastCheck), c.due);
    }
}

TEST(DataFileNames, GetTheExtensionUnlessTheyEndInItExactly) {
    EXPECT_EQ(WithDataFileExtension(u"/d/Home.lgd"), u"/d/Home.lgd");
    EXPECT_EQ(WithDataFileExtension(u"/d/Home"), u"/d/Home.lgd");
    // The comparison minds the case, so ".LGD" does not count as the extension and gets a second
    // one. A foreign extension such as ".txt" is kept and added to, not replaced.
    EXPECT_EQ(WithDataFileExtension(u"/d/Home.LGD"), u"/d/Home.LGD.lgd");
    EXPECT_EQ(WithDataFileExtension(u"/d/Home.txt"), u"/d/Home.txt.lgd");
}

TEST(MonthRanges, CoverTheWholeMonth) {
    // 2024 is a leap year, so its February ends on the 29th; the same month of 2025 ends on the
    // 28th.
    const MonthRange february = MonthAround(Ymd(2024, 2, 10));
    EXPECT_EQ(february.first, Ymd(2024, 2, 1));
    EXPECT_EQ(february.last, Ymd(2024, 2, 29));
    // Days at the very end of a month are the edge here: 28 February and 31 December must stay in
    // their own month and not slip into the next one.
    EXPECT_EQ(MonthAround(Ymd(2025, 2, 28)).last, Ymd(2025, 2, 28));
    EXPECT_EQ(MonthAround(Ymd(2025, 12, 31)).first, Ymd(2025, 12, 1));
}

TEST(CommandRules, DataCommandsNeedAnOpenDataBaseAndUsersTheAdministrator) {
    // User 0 is the administrator. Without an open data base even that user gets no commands, so
    // the open state is decided first.
    EXPECT_FALSE(CommandEnablingFor(false, 0).dataCommands);
    EXPECT_FALSE(CommandEnablingFor(false, 0).userCommands);
    EXPECT_TRUE(CommandEnablingFor(true, 0).userCommands);
    EXPECT_TRUE(CommandEnablingFor(true, 7).dataCommands);
    // Any other user, here 7, keeps the data commands but not the ones for managing users.
    EXPECT_FALSE(CommandEnablingFor(true, 7).userCommands);
}

TEST(CommandRules, ImportFilterPicksTheImporter) {
    // The filters count from 1. The numbers 5 and 6 both lead to the text importer.
    EXPECT_EQ(ImportChoiceForFilter(1), ImportChoice::DataBase);
    EXPECT_EQ(ImportChoiceForFilter(2), ImportChoice::Qif);
    EXPECT_EQ(ImportChoiceForFilter(3), ImportChoice::Ofx);
    EXPECT_EQ(ImportChoiceForFilter(4), ImportChoice::Csv);
    EXPECT_EQ(ImportChoiceForFilter(5), ImportChoice::Text);
    EXPECT_EQ(ImportChoiceForFilter(6), ImportChoice::Text);
}

TEST(SettingsChoices, StoredValuesAreKeptWithinTheLists) {
    // Sizes outside the list go to its nearest end: 6 gives the first index and 18 the last one,
    // 6, which stands for the size 13. A size in the list, such as 10, gives its own position.
    EXPECT_EQ(FontSizeIndex(6), 0);
    EXPECT_EQ(FontSizeIndex(10), 3);
    EXPECT_EQ(FontSizeIndex(18), 6);
    EXPECT_EQ(FontSizeOfIndex(6), 13);
    // The stored 5 is the third entry, index 2. A number without an entry, here -1, falls back to
    // the first one.
    EXPECT_EQ(BackupTimeIndex(5), 2);
    EXPECT_EQ(BackupTimeIndex(-1), 0);
    // An empty text takes the given default. Of a longer one just the first character is used, so
    // "'x" gives the apostrophe.
    EXPECT_EQ(SeparatorOrDefault(u"", u','), u',');
    EXPECT_EQ(SeparatorOrDefault(u"'x", u','), u'\'');
}

TEST(SettingsChoices, BackupFolderInsideTheDataFolderIsKeptRelative) {
    const std::filesystem::path data = "/home/a/Verodavo/";
    // A folder inside the data folder is stored as "../" and the rest of the path, the same form
    // the start file uses. A path elsewhere is stored in full.
    EXPECT_EQ(StoredBackupFolder(u"/home/a/Verodavo/Copies", data), u"../Copies");
    EXPECT_EQ(StoredBackupFolder(u"/mnt/usb/Copies", data), u"/mnt/usb/Copies");
    // The data folder itself is not inside itself and keeps its full path. An empty text stays
    // empty.
    EXPECT_EQ(StoredBackupFolder(u"/home/a/Verodavo", data), u"/home/a/Verodavo");
    EXPECT_EQ(StoredBackupFolder(u"", data), u"");
}

TEST(SettingsChoices, LanguageFilesAreListedAndTheCurrentOneChosen) {
    TemporaryFolder folder;
    // The names are written out of order and with one foreign file, so the test can see both the
    // sorting and that notes.md is left out.
    for (const char* name : {"Russian.txt", "English.txt", "German.txt", "notes.md"})
        WriteBytes(folder / name, "1=x\n");
    const LanguageFileChoice choice = ListLanguageFiles(folder.Path(), "Lang/German.txt");
    // The entries are read by index below, so the test stops here if the list is shorter than
    // expected.
    ASSERT_EQ(choice.names.size(), 3u);
    EXPECT_EQ(choice.names[0], u"English");
    EXPECT_EQ(choice.names[2], u"Russian");
    // The sorted list is English, German, Russian, so German is index 1. It is found by its file
    // name: the folder listed here is a temporary one, not the "Lang" of the stored path.
    EXPECT_EQ(choice.selected, 1);
    // The name must match in case too; "german.txt" selects nothing, which is reported as -1.
    EXPECT_EQ(ListLanguageFiles(folder.Path(), "Lang/german.txt").selected, -1);
    // A missing folder gives an empty list and no exception.
    EXPECT_TRUE(ListLanguageFiles(folder / "missing", "Lang/English.txt").names.empty());
}

} // namespace
