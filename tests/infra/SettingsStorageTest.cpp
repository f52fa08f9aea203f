#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "DataBaseSettingsOfShell.h"
#include "InfraTestSupport.h"
#include "Logger.h"
#include "Settingsstorage.h"
#include "StoredPaths.h"
#include "TextEncoding.h"

namespace {

using Settings::TColumn;

TEST_F(SettingsTest, AFirstStartUsesTheDefaultsAndTheFirstWriteCreatesTheFile) {
    EXPECT_EQ(Store().FontSize, 10);
    EXPECT_EQ(Store().GetFormFontSize(), 10);
    EXPECT_EQ(Store().AccountsPanelWidth, 250);
    EXPECT_EQ(Store().FormatSettings.ShortDatePattern, u"MM/dd/yyyy");
    EXPECT_EQ(Store().FormatSettings.DecimalSeparator, u'.');
    EXPECT_EQ(Store().FormatSettings.ThousandSeparator, u',');
    EXPECT_EQ(Store().GetFirstDayOfWeek(), 0);
    EXPECT_EQ(Store().LastEntryDate, today);
    EXPECT_EQ(Store().LastTransactionStatus, 1);
    EXPECT_FALSE(Store().GetLastUpdatesCheck().has_value());
    EXPECT_FALSE(std::filesystem::exists(IniPath()));

    Store().SetWindowWidth(1200);
    EXPECT_EQ(ReadBytes(IniPath()), "[Main]\nWindowWidth=1200\n");
}

// The store takes today from the same clock as the data core, so a fixed day is the date a new
// entry starts with.
TEST_F(SettingsTest, TheLastEntryDateStartsAtTheDayTheDataCoreCallsToday) {
    const DayCount fixed = Ymd(2031, 2, 3);
    tavix::SetFixedToday(tavix::ADate{fixed});
    Restart();
    EXPECT_EQ(Store().LastEntryDate, fixed);
}

TEST_F(SettingsTest, TheAccountPanelWidthIsWrittenWhenTheStoreGoes) {
    Store().AccountsPanelWidth = 321;
    Restart();
    EXPECT_EQ(Store().AccountsPanelWidth, 321);
}

TEST_F(SettingsTest, FontSizesAreClamped) {
    struct Case {
        const char* stored;
        int fontSize;
        int formFontSize;
    };
    const Case cases[] = {{"30", 18, 10}, {"7", 7, 8}, {"9", 9, 9}, {"2", 6, 8}, {"-4", 6, 8}, {"x", 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteBytes(IniPath(), std::string("[Main]\nFontSize=") + c.stored + "\n");
        Restart();
        EXPECT_EQ(Store().FontSize, c.fontSize);
        EXPECT_EQ(Store().GetFormFontSize(), c.formFontSize);
    }
}

TEST_F(SettingsTest, WindowKeysAndTheFirstDayOfWeek) {
    EXPECT_EQ(Store().GetWindowHeight(700), 700);
    EXPECT_TRUE(Store().GetWindowMaximized(true));
    Store().SetWindowHeight(640);
    Store().SetWindowMaximized(false);
    Store().SetLastUpdatesCheck(Ymd(2024, 1, 1));
    EXPECT_EQ(Store().GetWindowHeight(700), 640);
    EXPECT_FALSE(Store().GetWindowMaximized(true));
    EXPECT_EQ(Store().GetLastUpdatesCheck(), Ymd(2024, 1, 1));
    // Stored as the user interface's day number: 1 January 2024 is 45292.
    EXPECT_EQ(Store().ReadInteger("Main", "LastUpdatesCheck", 0), 45292);

    for (const auto& [stored, day] : {std::pair{9, 6}, std::pair{-1, 0}, std::pair{3, 3}}) {
        Store().SetFirstDayOfWeek(stored);
        EXPECT_EQ(Store().GetFirstDayOfWeek(), day);
    }
    Store().WriteInteger("Main", "WindowMaximized", 5);
    EXPECT_TRUE(Store().GetWindowMaximized(false));
}

// The data base's share is a copy: a change of the settings reaches it only when handed over again.
TEST_F(SettingsTest, TheDataBaseTakesACopyOfItsShare) {
    Store().SetFirstDayOfWeek(3);
    ASSERT_TRUE(Store().WriteString("Settings", "AnsiCodePage", u"windows-1251"));
    Store().FormatSettings.ThousandSeparator = u' ';
    const TDataBaseSettings handed = DataBaseSettingsOfShell();
    Store().FormatSettings.ThousandSeparator = u',';
    Store().SetFirstDayOfWeek(5);

    ASSERT_TRUE(handed.formatNumber);
    EXPECT_EQ(handed.formatNumber(-1234.5, 2), u"-1 234.50");
    EXPECT_EQ(handed.firstDayOfWeek, 3);
    EXPECT_EQ(handed.localeFirstDayOfWeek, 0);
    EXPECT_EQ(handed.legacyCodePage, "windows-1251");
    EXPECT_EQ(handed.customFieldNames[2], u"Custom field #3") << "no language file: the English texts";
}

// A merge looks for a statement's bank id where the OFX import puts it: the item of that dialog's
// list, in its order, clamped as the dialog clamps it.
TEST_F(SettingsTest, TheDataBaseLooksForTheBankIdWhereTheOfxImportPutsIt) {
    using Where = TDataBaseSettings::TBankIdText;
    const struct {
        const char* stored; // nothing: the dialog's default
        Where where;
    } cases[] = {
        {nullptr, Where::CustomText1}, {"0", Where::None},        {"1", Where::CustomText1},
        {"2", Where::CustomText2},     {"3", Where::Description}, {"4", Where::Notes},
        {"7", Where::Notes},           {"-1", Where::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "not stored");
        if (c.stored) {
            ASSERT_TRUE(Store().WriteString("OFXImport", "TransactionID", Utf8ToUtf16(c.stored)));
        }
        EXPECT_EQ(DataBaseSettingsOfShell().bankIdText, c.where);
    }
}

TEST_F(SettingsTest, SeparatorsFromTheFile) {
    struct Case {
        const char* name;
        const char* lines;
        char16_t decimal;
        char16_t grouping;
    };
    const Case cases[] = {
        {"both commas: no grouping", "DecimalSeparator=,\nThousandSeparator=,\n", u',', 0},
        {"comma and point", "DecimalSeparator=,\nThousandSeparator=.\n", u',', u'.'},
        {"first character counts", "DecimalSeparator=;;\nThousandSeparator='x\n", u';', u'\''},
        {"empty means the system's", "DecimalSeparator=\nThousandSeparator=\n", u'.', u','},
        {"missing means the system's", "", u'.', u','},
        {"a blank groups", "ThousandSeparator=\" \"\n", u'.', u' '},
        {"grouping like the system's decimal", "ThousandSeparator=.\n", u'.', 0},
        {"a digit is no separator", "DecimalSeparator=5\nThousandSeparator=7\n", u'.', u','},
        {"a minus is no separator", "DecimalSeparator=-\nThousandSeparator=-\n", u'.', u','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(IniPath(), std::string("[Settings]\n") + c.lines);
        Restart();
        EXPECT_EQ(Store().FormatSettings.DecimalSeparator, c.decimal);
        EXPECT_EQ(Store().FormatSettings.ThousandSeparator, c.grouping);
    }
}

TEST_F(SettingsTest, SetNumberFormatsWritesAndApplies) {
    Store().SetNumberFormats(u"dd.MM.yyyy", u',', u',');
    EXPECT_EQ(Store().FormatSettings.DecimalSeparator, u',');
    EXPECT_EQ(Store().FormatSettings.ThousandSeparator, 0);
    EXPECT_EQ(Store().FormatSettings.DateSeparator, u'.');
    EXPECT_EQ(Store().DateToText(today), u"17.05.2024");
    EXPECT_EQ(Store().ReadString("Settings", "DateFormat", u""), u"dd.MM.yyyy");
    EXPECT_EQ(Store().ReadString("Settings", "ThousandSeparator", u"?"), u",");

    Store().SetNumberFormats(u"yyyyMMdd", u'.', u' ');
    EXPECT_EQ(Store().FormatSettings.DateSeparator, u'.'); // a pattern of letters keeps the separator
    EXPECT_EQ(Store().FormatNumber(1234.5, 2), u"1 234.50");
    Restart();
    EXPECT_EQ(Store().FormatSettings.ShortDatePattern, u"yyyyMMdd");
    EXPECT_EQ(Store().FormatSettings.DateSeparator, u'/'); // the locale's, as the pattern names none
    EXPECT_EQ(Store().FormatSettings.ThousandSeparator, u' ');
}

TEST_F(SettingsTest, RecentFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> stored; // keys LastOpened_0 ...
        const char* added;               // nullptr: only read
        std::vector<std::string> listed;
        std::vector<std::string> keys; // the five keys afterwards
    };
    const Case cases[] = {
        {"reading stops at an empty key and skips repeats",
         {"a", "b", "a", "", "c"},
         nullptr,
         {"a", "b"},
         {"a", "b", "a", "", "c"}},
        {"an added path moves to the front", {"a", "b"}, "b", {"b", "a"}, {"b", "a", "", "", ""}},
        {"a new path goes first", {"a", "b"}, "c", {"c", "a", "b"}, {"c", "a", "b", "", ""}},
        {"the sixth path drops the oldest",
         {"1", "2", "3", "4", "5"},
         "6",
         {"6", "1", "2", "3", "4"},
         {"6", "1", "2", "3", "4"}},
        {"keys past the list keep their text", {"a", "", "x"}, "b", {"b", "a", "x"}, {"b", "a", "x", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ini = "[Main]\n";
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            ini += "LastOpened_" + std::to_string(i) + "=" + c.stored[i] + "\n";
        WriteBytes(IniPath(), ini);
        if (c.added != nullptr) Store().AddRecentFile(c.added);
        std::vector<std::string> listed;
        for (const auto& path : Store().GetRecentFiles())
            listed.push_back(path.string());
        EXPECT_EQ(listed, c.listed);
        std::vector<std::string> keys;
        for (int i = 0; i < 5; ++i)
            keys.push_back(Store().File().ReadString("Main", "LastOpened_" + std::to_string(i), ""));
        EXPECT_EQ(keys, c.keys);
    }
    Store().ClearRecentFiles();
    EXPECT_TRUE(Store().GetRecentFiles().empty());
}

TEST_F(SettingsTest, LoadColumnsDefaultsAndStoredLayout) {
    std::vector<TColumn> columns{TColumn{}};
    Store().LoadColumns("List", columns, 14);
    ASSERT_EQ(columns.size(), 14u);
    for (std::uint32_t tag = 0; tag < 14; ++tag) {
        SCOPED_TRACE(tag);
        const TColumn& column = columns[tag];
        EXPECT_EQ(column.Tag, tag);
        EXPECT_EQ(column.Position, static_cast<int>(tag));
        EXPECT_EQ(column.Visible, tag == 0 || (tag >= 2 && tag <= 5));
        EXPECT_EQ(column.Width, tag == 0 ? 150 : 110);
        EXPECT_FALSE(column.RightAligned);
        EXPECT_FALSE(column.ForcedHidden);
        EXPECT_TRUE(column.Caption.empty());
    }

    WriteBytes(IniPath(), "[List]\nColumnsOrder_0=5\nColumnsOrder_2=1\nColumnsOrder_1=1\nShowColumns_0=2\n"
                          "ShowColumns_1=1\n");
    Store().WriteColumnWidth("List", 2, 77);
    Store().LoadColumns("list", columns, 3);
    ASSERT_EQ(columns.size(), 3u);
    // Equal positions keep their tag order.
    EXPECT_EQ(columns[0].Tag, 1u);
    EXPECT_EQ(columns[1].Tag, 2u);
    EXPECT_EQ(columns[2].Tag, 0u);
    EXPECT_TRUE(columns[0].Visible);
    EXPECT_FALSE(columns[2].Visible); // only exactly 1 means shown
    EXPECT_EQ(columns[1].Width, 77);
}

TEST_F(SettingsTest, FormatFloatWritesNonNumbersAsZero) {
    EXPECT_EQ(Store().FormatFloat(std::nan(""), Settings::ffGeneral, 10, 10), u"0");
    EXPECT_EQ(Store().FormatFloat(INFINITY, Settings::ffFixed, 10, 2), u"0.00");
}

TEST_F(SettingsTest, GetSettingsBeforeCreateSettingsMakesAStoreInMemoryAndLogsIt) {
    FreeSettings();
    std::ostringstream log;
    SetLogStream(&log);
    Settings::CSettingsStorage* store = GetSettings();
    SetLogStream(nullptr);
    ASSERT_NE(store, nullptr);
    EXPECT_NE(log.str().find(TextToUtf16LeBytes(u"Settings not initialized!")), std::string::npos);
    EXPECT_TRUE(store->WriteInteger("Main", "A", 1));
    EXPECT_EQ(store->ReadInteger("Main", "A", 0), 1);
    EXPECT_EQ(GetSettings(), store);
}

TEST_F(SettingsTest, TextsAreStoredAsUtf8) {
    Store().WriteString("Main", "Name", u"Grüße €");
    EXPECT_EQ(ReadBytes(IniPath()), "[Main]\nName=Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\n");
    EXPECT_EQ(Store().ReadMainString("name", u""), u"Grüße €");
    EXPECT_FALSE(Store().WriteString("Main", "Name", u"two\nlines"));
    EXPECT_EQ(Store().ReadMainString("Name", u""), u"Grüße €");
}

TEST_F(SettingsTest, TheLanguageIsChosenOnTheFirstStartOnly) {
    setenv("LC_ALL", "de_AT.UTF-8", 1);
    EXPECT_EQ(Store().GetLanguageFileName(), "Lang/English.txt"); // no German file beside the program

    WriteBytes(IniPath(), "");
    WriteBytes(folder / "Lang" / "German.txt", "1=OK\n");
    EXPECT_EQ(Store().GetLanguageFileName(), "Lang/German.txt");
    EXPECT_EQ(Store().ReadMainString("LocaleFileName", u""), u"Lang/German.txt");

    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    WriteBytes(folder / "Lang" / "French.txt", "1=OK\n");
    EXPECT_EQ(Store().GetLanguageFileName(), "Lang/German.txt");

    // The stored choice wins even when its file is gone; older backslash forms still read.
    Store().WriteString("Main", "LocaleFileName", u"Lang\\Russian.txt");
    EXPECT_EQ(Store().GetLanguageFileName(), "Lang/Russian.txt");
    unsetenv("LC_ALL");
}

TEST_F(SettingsTest, BitmapsComeFromTheLoaderOnceAndStayWithTheStore) {
    EXPECT_EQ(Store().GetSkinBitmap(), nullptr);
    int loads = 0;
    SetBitmapLoader([&loads](std::string_view name) {
        ++loads;
        return std::make_shared<std::string>(name);
    });
    auto skin = std::static_pointer_cast<std::string>(Store().GetSkinBitmap());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(*skin, "MAIN_SKIN");
    Store().GetSkinBitmap();
    EXPECT_EQ(*std::static_pointer_cast<std::string>(Store().GetProgressBarBitmap()), "PROGRESS_BAR");
    EXPECT_EQ(loads, 2);
    SetBitmapLoader({});
}

} // namespace

namespace {

TEST(StoredPathsTest, TheDataFolderFormInBothSpellings) {
    const std::filesystem::path data = "/home/u/Documents/Verodavo/";
    struct Case {
        const char16_t* stored;
        std::filesystem::path resolved;
    };
    const Case cases[] = {
        {u"../Money.lgd", data / "Money.lgd"},
        {u"..\\Sub\\Money.lgd", data / "Sub/Money.lgd"},
        {u"/elsewhere/Money.lgd", "/elsewhere/Money.lgd"},
        {u"..Money.lgd", "..Money.lgd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolved.string());
        EXPECT_EQ(ResolveStoredPath(c.stored, data), c.resolved);
    }
    EXPECT_EQ(StoredTextOfPath(data / "Sub/Money.lgd", data), u"../Sub/Money.lgd");
    EXPECT_EQ(StoredTextOfPath("/home/u/Documents/Verodavo", data), u"/home/u/Documents/Verodavo");
    EXPECT_EQ(StoredTextOfPath("/home/u/Documents/VerodavoX/a.lgd", "/home/u/Documents/Verodavo"),
              u"/home/u/Documents/VerodavoX/a.lgd");
}

} // namespace
