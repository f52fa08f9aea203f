/*
 * Checks when and where a data base is backed up, which demo, template and help files are chosen
 * for the interface language, and which addresses are built for the web pages. The first tests
 * feed tables to functions that take their whole input as arguments. The others share a fixture
 * that puts a data base into the data folder and swaps the shell's opener for one that records.
 * Backup tests steer the code through settings and the fixture's `today`, then look at both the
 * copied file and the recorded day. A recorded day holds back the next backup, so a test that
 * needs several on one day sets the record to 0 first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "Basicutils.h"
#include "InfraTestSupport.h"
#include "IniDocument.h"
#include "ShellHooks.h"
#include "StartModes.h"

namespace {

namespace fs = std::filesystem;

TEST(BackupRulesTest, NamesKeysAndDueDays) {
    // Only the last part of the path enters the name. The date in front is padded to four, two and
    // two digits, so year 987 gives "0987" and the names sort by day.
    EXPECT_EQ(BackupFileName(Ymd(2024, 5, 17), "/data/Demo.lgd"), "2024_05_17_Demo.lgd");
    EXPECT_EQ(BackupFileName(Ymd(987, 1, 2), "x.lgd"), "0987_01_02_x.lgd");

    struct KeyCase {
        const char* file;
        const char* key;
    };
    // Characters that would end or alter a line of the settings file become "%" and two hex
    // digits. "%" itself is escaped too, otherwise "a=b" and a file really named "a%3Db" would
    // share a key. A blank inside the name stays, while one at the end becomes "%20".
    const KeyCase keys[] = {
        {"/data/Demo.lgd", "BackupFile_Demo.lgd"},
        {"/data/My money.lgd", "BackupFile_My money.lgd"},
        {"/data/a=b.lgd", "BackupFile_a%3Db.lgd"},
        {"/data/[Main].lgd", "BackupFile_%5BMain%5D.lgd"},
        {"/data/x;y%z.lgd", "BackupFile_x%3By%25z.lgd"},
        {"/data/two\nlines\r.lgd", "BackupFile_two%0Alines%0D.lgd"},
        {"/data/ends ", "BackupFile_ends%20"},
    };
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(BackupKeyOf(c.file), c.key);
        // Ties the escaping to the settings file's own rule: a new character refused by
        // IsWritableKey has to be escaped by BackupKeyOf as well.
        EXPECT_TRUE(IniDocument::IsWritableKey(BackupKeyOf(c.file)));
    }

    const std::int64_t day = 45292; // 1 January 2024
    const DayCount jan1 = Ymd(2024, 1, 1);
    struct DueCase {
        std::int64_t last;
        std::int32_t backupTime;
        DayCount today;
        bool due;
    };
    // The last day is the number the settings hold, while today is a DayCount, so the two must be
    // brought to one scale before they are compared. Each period is pinned from both sides: with
    // backupTime 2 and last 45292, 29 days later is too early and 30 days later is due.
    const DueCase dues[] = {
        {0, 1, jan1, true},                                      // never backed up
        {day, 0, jan1, false},                                   // a day: not again the same day
        {day, 0, jan1 + 1, true},    {day, 1, jan1 + 6, false},  // a week
        {day, 1, jan1 + 7, true},    {day, 2, jan1 + 29, false}, // a month of 30 days
        {day, 2, jan1 + 30, true},   {day, 5, jan1 + 6, false},  // any other value is a week
        {day, 5, jan1 + 7, true},    {day + 10, 0, jan1, false}, // a day in the future waits
        {INT32_MAX, 1, jan1, false},                             // no overflow
    };
    for (const auto& c : dues) {
        SCOPED_TRACE(c.today - jan1);
        EXPECT_EQ(IsBackupDue(c.last, c.backupTime, c.today), c.due);
    }
}

TEST(LanguageOfFileNameTest, WordsOfTheLanguageFile) {
    struct Case {
        const char* file;
        const char* code;
        bool russianFiles, secondSite;
    };
    // The match ignores case ("german") and accepts more text after the language's name ("Spanish
    // (Mexico)"). Ukrainian shares the code, files and site of Russian, and a language without an
    // entry, such as Czech, falls back to "en".
    const Case cases[] = {
        {"Lang/English.txt", "en", false, false}, {"Lang/Russian.txt", "ru", true, true},
        {"Lang/Ukrainian.txt", "ru", true, true}, {"Lang/Spanish (Mexico).txt", "es", false, false},
        {"Lang/german.txt", "de", false, false},  {"Lang/Portuguese.txt", "pt", false, false},
        {"Lang/Czech.txt", "en", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const InterfaceLanguage language = LanguageOfFileName(c.file);
        EXPECT_EQ(language.code, c.code);
        EXPECT_EQ(language.russianFiles, c.russianFiles);
        EXPECT_EQ(language.secondSite, c.secondSite);
    }
}

TEST(WebPagesTest, AddressesPerLanguage) {
    const InterfaceLanguage english = LanguageOfFileName("Lang/English.txt");
    const InterfaceLanguage german = LanguageOfFileName("Lang/German.txt");
    const InterfaceLanguage russian = LanguageOfFileName("Lang/Russian.txt");
    EXPECT_EQ(HomePageAddress(english), "https://www.verodavo.example/");
    EXPECT_EQ(HomePageAddress(german), "https://www.verodavo.example/de/index.html");
    EXPECT_EQ(HomePageAddress(russian), "https://ru.verodavo.example/");
    EXPECT_EQ(SupportPageAddress(english), "https://www.verodavo.example/support.html");
    EXPECT_EQ(SupportPageAddress(german), "https://www.verodavo.example/de/support.html");
    EXPECT_EQ(SupportPageAddress(russian), "https://ru.verodavo.example/support.html");
    // The last argument decides the platform parameter: 2 gives "paf", while 9 leaves the
    // parameter out altogether instead of sending an empty one.
    EXPECT_EQ(UpdatePageAddress(english, u"2.1", u"7", 2),
              "https://www.verodavo.example/update.php?version=2.1&build=7&platform=paf&product=verodavo");
    EXPECT_EQ(UpdatePageAddress(russian, u"2.1", u"7", 9),
              "https://ru.verodavo.example/update.php?version=2.1&build=7&product=verodavo");
}

// Appends to the whole name, so "Money.lgd" becomes "Money.lgd.tmp"; replacing the extension would
// give "Money.tmp". It has to match the temporary name the writing code uses, or the links planted
// below would lie where nothing is written.
fs::path AppendTmp(const fs::path& path) {
    fs::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

// A data base in a data folder beside the executable (start mode 3), and the shell's openings
// recorded.
class BasicutilsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        base = GetDataFolder() / "Money.lgd";
        WriteBytes(base, "data-base bytes");
        // Returning true makes the Open functions report success although nothing is started.
        SetShellOpener([this](ShellTarget kind, const std::string& target) {
            opened.emplace_back(kind, target);
            return true;
        });
    }
    void TearDown() override {
        // The recorder captures this fixture, so it must be gone before the fixture is destroyed;
        // a later call would otherwise reach a dead object.
        SetShellOpener({});
        SettingsTest::TearDown();
    }
    // Holds only for the default folder; tests that set BackupFolder build the expected path
    // themselves.
    fs::path BackupOf(DayCount day) const { return GetDataFolder() / "Backup" / BackupFileName(day, base); }
    // 0 means that no backup was recorded, the same value IsBackupDue takes for "never".
    std::int32_t RecordedDay() { return Store().ReadInteger("Settings", "BackupFile_Money.lgd", 0); }

    fs::path base;
    std::vector<std::pair<ShellTarget, std::string>> opened;
};

// No period is set here, so this also pins the default, a week: nothing after 6 days, a copy on
// the 7th. Changing `today` moves the clock that BackupOnOpen reads.
TEST_F(BasicutilsTest, BackupsFollowThePeriod) {
    EXPECT_TRUE(BackupOnOpen(base));
    EXPECT_EQ(ReadBytes(BackupOf(today)), "data-base bytes");
    EXPECT_EQ(RecordedDay(), DateTimeDaysFromDayCount(today));

    EXPECT_FALSE(BackupOnOpen(base)); // the same day
    today += 6;
    EXPECT_FALSE(BackupOnOpen(base));
    today += 1;
    EXPECT_TRUE(BackupOnOpen(base));
    EXPECT_TRUE(fs::exists(BackupOf(today)));
    EXPECT_TRUE(fs::exists(BackupOf(today - 7))); // older copies stay

    // A file of the same name elsewhere shares the day.
    WriteBytes(folder / "elsewhere/Money.lgd", "other");
    // The last copy is now one day old. With a key of its own the other file would be due at once;
    // it is held back because both paths give the key BackupFile_Money.lgd.
    today += 1;
    EXPECT_FALSE(BackupOnOpen(folder / "elsewhere/Money.lgd"));
}

TEST_F(BasicutilsTest, BackupsCanBeTurnedOff) {
    // The setting is not a plain zero or nonzero switch: 2 turns backups off just as 0 does.
    // Turned off also means that no empty backup folder is left behind.
    for (int setting : {0, 2}) {
        Store().WriteInteger("Settings", "AutomaticBackup", setting);
        EXPECT_FALSE(BackupOnOpen(base));
        EXPECT_FALSE(fs::exists(GetDataFolder() / "Backup"));
        EXPECT_EQ(RecordedDay(), 0);
    }
}

TEST_F(BasicutilsTest, BackupFolders) {
    struct Case {
        const char16_t* setting;
        fs::path folder;
    };
    // Backslashes and slashes both separate folders, and a leading ".." ends in the data folder,
    // not above it. An empty setting stands for the default "Backup".
    const Case cases[] = {
        {u"..\\Copies\\Old", GetDataFolder() / "Copies/Old"},
        {u"../Copies", GetDataFolder() / "Copies"},
        {u"", GetDataFolder() / "Backup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        Store().WriteString("Settings", "BackupFolder", c.setting);
        // The round before recorded today, so without this reset the next copy would not be due.
        Store().WriteInteger("Settings", "BackupFile_Money.lgd", 0);
        EXPECT_TRUE(BackupOnOpen(base));
        EXPECT_TRUE(fs::exists(c.folder / BackupFileName(today, base)));
    }
    // An absolute folder is created with its parents.
    const fs::path absolute = folder / "far/away/backups";
    Store().WriteString("Settings", "BackupFolder", absolute.u16string());
    Store().WriteInteger("Settings", "BackupFile_Money.lgd", 0);
    EXPECT_TRUE(BackupOnOpen(base));
    EXPECT_TRUE(fs::exists(absolute / BackupFileName(today, base)));
}

TEST_F(BasicutilsTest, AFailedCopyIsNotRecordedAndIsTriedAgain) {
    // A plain file stands where a parent folder is needed, so "blocker/sub" cannot be created and
    // the copy must fail.
    WriteBytes(folder / "blocker", "");
    Store().WriteString("Settings", "BackupFolder", (folder / "blocker/sub").u16string());
    EXPECT_FALSE(BackupOnOpen(base));
    EXPECT_EQ(RecordedDay(), 0);

    Store().WriteString("Settings", "BackupFolder", u"");
    EXPECT_FALSE(BackupOnOpen(folder / "missing.lgd"));
    EXPECT_EQ(Store().ReadInteger("Settings", "BackupFile_missing.lgd", 0), 0);
    // Succeeds on the same day only because the failure above left the record at 0. Had it been
    // recorded, the data base would go a whole period without a copy.
    EXPECT_TRUE(BackupOnOpen(base));
}

// Under the usual umask a file made afresh is readable by everybody; the backup of a private data
// base is as private as the data base, also where an earlier copy of the day was not.
TEST_F(BasicutilsTest, ABackupHasThePermissionsOfTheDataBase) {
    // The mask belongs to the whole process. It is set so that a fresh file would get 0644
    // whatever the caller's mask is, and put back at the end for the tests that follow.
    const mode_t mask = ::umask(022);
    for (const auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0644)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        WriteBytes(BackupOf(today), "an earlier copy of the day");
        // The earlier copy is wider than the data base in the first two rounds, so a backup that
        // kept the old file's mode would show up as 0644 instead of 0600 or 0640.
        fs::permissions(BackupOf(today), fs::perms(0644));
        fs::permissions(base, mode);
        Store().WriteInteger("Settings", "BackupFile_Money.lgd", 0);
        EXPECT_TRUE(BackupOnOpen(base));
        EXPECT_EQ(ReadBytes(BackupOf(today)), "data-base bytes");
        EXPECT_EQ(fs::status(BackupOf(today)).permissions(), mode);
    }
    ::umask(mask);
}

// The backup folder may be shared with others, and so may the settings folder: a link planted at
// the temporary name of the backup or of the settings file, or at the backup's own name, is never
// written through, and the file it points to stays as it was.
TEST_F(BasicutilsTest, NoLinkPlantedBesideTheFilesIsWrittenThrough) {
    const fs::path victim = folder / "victim.txt";
    struct Case {
        const char* name;
        fs::path link;
        std::function<bool()> write;
        std::function<bool()> written;
    };
    // The links are planted before any backup has run, so the folder must be made here.
    fs::create_directories(BackupOf(today).parent_path());
    const auto backup = [&] {
        Store().WriteInteger("Settings", "BackupFile_Money.lgd", 0);
        return BackupOnOpen(base);
    };
    const auto backupWritten = [&] { return ReadBytes(BackupOf(today)) == "data-base bytes"; };
    // The settings case restarts before it reads, so the 7 has to come from the file and not from
    // values still held in memory.
    const Case cases[] = {
        {"the backup's temporary name", AppendTmp(BackupOf(today)), backup, backupWritten},
        {"the backup's own name", BackupOf(today), backup, backupWritten},
        {"the settings file's temporary name", AppendTmp(IniPath()),
         [&] { return Store().WriteInteger("Settings", "Planted", 7); },
         [&] {
             Restart();
             return Store().ReadInteger("Settings", "Planted", 0) == 7;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(victim, "not to be overwritten");
        // create_symlink fails on a name that exists, and the first case leaves a real backup at
        // the name the second one needs.
        fs::remove(c.link);
        fs::create_symlink(victim, c.link);
        EXPECT_TRUE(c.write());
        EXPECT_EQ(ReadBytes(victim), "not to be overwritten");
        EXPECT_TRUE(c.written());
        // symlink_status looks at the name itself and does not follow it. A temporary file that
        // has been renamed away counts as no link, so this holds for all three names.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(c.link)));
    }
}

TEST_F(BasicutilsTest, AFileNameCannotWriteOtherSettings) {
    // Written raw as a key, this name would spill over several lines and add its own
    // "AutomaticBackup=0". Reading the setting back with the default 1 shows that no such entry
    // arose.
    const fs::path hostile = GetDataFolder() / "x\n[Settings]\nAutomaticBackup=0\n;.lgd";
    WriteBytes(hostile, "bytes");
    EXPECT_TRUE(BackupOnOpen(hostile));
    EXPECT_EQ(Store().ReadInteger("Settings", "AutomaticBackup", 1), 1);
    EXPECT_EQ(Store().ReadInteger("Settings", BackupKeyOf(hostile), 0), DateTimeDaysFromDayCount(today));
    // The second call finds the recorded day, so the escaped key is the same for writing and for
    // reading.
    EXPECT_FALSE(BackupOnOpen(hostile));
}

TEST_F(BasicutilsTest, DemoAndTemplateInTheLanguage) {
    WriteBytes(folder / "Demo/demo_english.lgd", "english demo");
    WriteBytes(folder / "Demo/demo_russian.lgd", "russian demo");
    Store().SetLanguageFileName("Lang/Ukrainian.txt");
    EXPECT_TRUE(InstallDemoBase());
    EXPECT_EQ(ReadBytes(GetDataFolder() / "Demo.lgd"), "russian demo");
    EXPECT_EQ(GetTemplateFileName(), folder / "Demo/template_ru.lgd");

    Store().SetLanguageFileName("Lang/English.txt");
    EXPECT_FALSE(InstallDemoBase()); // an installed demo is never replaced
    EXPECT_EQ(ReadBytes(GetDataFolder() / "Demo.lgd"), "russian demo");
    EXPECT_EQ(GetTemplateFileName(), folder / "Demo/template_en.lgd");

    // Both files go: with the installed demo still there, the refusal would not prove that a
    // missing source is noticed.
    fs::remove(GetDataFolder() / "Demo.lgd");
    fs::remove(folder / "Demo/demo_english.lgd");
    EXPECT_FALSE(InstallDemoBase()); // no source, no file
    EXPECT_FALSE(fs::exists(GetDataFolder() / "Demo.lgd"));
}

TEST_F(BasicutilsTest, HelpFilesFallBackToEnglish) {
    Store().SetLanguageFileName("Lang/Spanish (Mexico).txt");
    // No Spanish help file exists yet. The choice is made anew on each call, so the file written
    // next is picked up at once.
    EXPECT_EQ(GetHelpFileName(), folder / "help_en.html");
    WriteBytes(folder / "help_es.html", "<html></html>");
    EXPECT_TRUE(OpenHelpFile());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, ShellTarget::File);
    EXPECT_EQ(opened[0].second, (folder / "help_es.html").string());

    EXPECT_TRUE(OpenHomePage());
    EXPECT_EQ(opened.back(),
              std::pair(ShellTarget::WebAddress, std::string("https://www.verodavo.example/es/index.html")));
    EXPECT_TRUE(OpenUpdatePage());
    EXPECT_NE(opened.back().second.find("version=1.0&build="), std::string::npos);
    // "usb" belongs to the fixture's start mode 3.
    EXPECT_NE(opened.back().second.find("&platform=usb&"), std::string::npos);

    SetShellOpener({});
    EXPECT_FALSE(OpenSupportPage()); // nobody to open it: reported, not pretended
}

TEST_F(BasicutilsTest, PortableModeTakesItsFilesBelowApp) {
    WriteBytes(folder / "mode.dat", "\x02");
    // The mode has to be read again after mode.dat is written, as the fixture started in another
    // one. From here on the data folder is "Data", where the demo is expected below.
    ReadStartMode();
    Store().SetLanguageFileName("Lang/English.txt");
    WriteBytes(folder / "App/DefaultData/demo_english.lgd", "portable demo");
    EXPECT_TRUE(InstallDemoBase());
    EXPECT_EQ(ReadBytes(folder / "Data/Demo.lgd"), "portable demo");
    EXPECT_EQ(GetTemplateFileName(), folder / "App/DefaultData/template_en.lgd");
    EXPECT_EQ(GetHelpFileName(), folder / "App/TavixLedgrin/Help/help_en.html");
}

} // namespace
