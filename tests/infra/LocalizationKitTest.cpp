/*
 * Runs language loading from end to end: a file in a temporary folder goes through LoadLanguage,
 * and the tests look at what Translate returns, what the log holds and which messages were shown.
 * The kit is shared by the whole process and is gone again after UnloadLanguage. The fixture
 * extends SettingsTest because the code page for files without a mark is read from the settings
 * store.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "InfraTestSupport.h"
#include "Localizationkit.h"
#include "Logger.h"
#include "ShellHooks.h"
#include "TextEncoding.h"

namespace {

using Localization::CLocalizationKit;

class LocalizationTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        SetLogStream(&log);
        SetMessageShower([this](std::u16string_view message) { messages.emplace_back(message); });
    }
    // The unload comes first because it writes to the log. The hook and the stream pointer refer
    // to members of this fixture, so both must be released before it is destroyed. The settings
    // store goes last.
    void TearDown() override {
        UnloadLanguage({});
        SetMessageShower({});
        SetLogStream(nullptr);
        SettingsTest::TearDown();
    }
    // The log holds UTF-16 little-endian bytes, so the text is encoded the same way before the
    // search. Text with characters the logger escapes, such as quotes, would not be found.
    bool Logged(std::u16string_view text) const {
        return log.str().find(TextToUtf16LeBytes(text)) != std::string::npos;
    }

    std::ostringstream log;
    std::vector<std::u16string> messages;
};

TEST_F(LocalizationTest, LoadsAFileAndTheLastOfRepeatedIdsWins) {
    WriteBytes(folder / "Lang/German.txt", "\xEF\xBB\xBF; Deutsch\n1 = OK\n2=Abbrechen\n1 \"Gut\"\n");
    LoadLanguage(folder / "Lang/German.txt");
    ASSERT_NE(GetLocalizationKit(), nullptr);
    EXPECT_EQ(Translate(1, u"OK"), u"Gut");
    EXPECT_EQ(Translate(2, u"Cancel"), u"Abbrechen");
    EXPECT_TRUE(Logged(u"LocalizationKit v1.0 initialized"));
    EXPECT_TRUE(Logged(u"[LocKit] Duplicate ID = 1 in string 3"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(LocalizationTest, MissingTextsAreTheDefaultsAndAreRemembered) {
    EXPECT_EQ(Translate(5, u"Five"), u"Five"); // no language loaded
    LoadLanguage(folder / "Lang/None.txt");    // a missing file is an empty table, silently
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Translate(5, u"Five"), u"Five");
    EXPECT_EQ(Translate(6, u""), u"");
    EXPECT_EQ(Translate(5, u"Fünf"), u"Fünf");
    const auto& missing = GetLocalizationKit()->MissingTexts();
    // Just id 5 is kept, with its latest default. Id 6 had an empty default, which is not
    // remembered.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.at(5), u"Fünf");

    ASSERT_TRUE(GetLocalizationKit()->SaveMissingStrings(folder / "missing.txt"));
    // The literal is split after the mark because the digit 5 would otherwise extend the hex
    // escape.
    EXPECT_EQ(ReadBytes(folder / "missing.txt"), TextToUtf16LeBytes(u"\xFEFF"
                                                                    u"5 = Fünf\n"));

    UnloadLanguage(folder / "unload.txt");
    EXPECT_EQ(GetLocalizationKit(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "unload.txt"));
    EXPECT_TRUE(Logged(u"LocalizationKit uninitialized"));
    EXPECT_EQ(Translate(7, u"Seven"), u"Seven");
}

TEST_F(LocalizationTest, TheCodePageOfFilesWithoutAMarkIsASetting) {
    WriteBytes(folder / "Lang/Russian.txt", "1=\xCE\xCA\n");
    LoadLanguage(folder / "Lang/Russian.txt");
    EXPECT_EQ(Translate(1, u"OK"), u"ÎÊ"); // windows-1252 by default
    Store().WriteString("Settings", "AnsiCodePage", u"windows-1251");
    LoadLanguage(folder / "Lang/Russian.txt");
    // These are Cyrillic letters, unlike the Latin default, so a match proves that the text came
    // from the file. The setting takes effect with the new load.
    EXPECT_EQ(Translate(1, u"OK"), u"ОК");
}

TEST_F(LocalizationTest, AFileThatCannotBeReadIsReportedAndLeavesTheDefaults) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char16_t* message;
    };
    const std::filesystem::path file = folder / "Lang/Bad.txt";
    // The order matters: the last case changes the code page for the rest of the test, so a case
    // added after it would inherit the unknown one.
    const Case cases[] = {
        {"too large",
         [&] { WriteBytes(file, "\xEF\xBB\xBF" + std::string(CLocalizationKit::kMaxFileBytes, '1')); },
         u"The language file is too large: "},
        {"a folder", [&] { std::filesystem::create_directories(file); },
         u"The language file cannot be read: "},
        {"unknown code page",
         [&] {
             WriteBytes(file, "1=x\n");
             Store().WriteString("Settings", "AnsiCodePage", u"no-such-code-page");
         },
         u"The code page of the language file is unknown: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is a file, then a folder, then a file again, so whatever the previous case
        // left there has to go first.
        std::filesystem::remove_all(file);
        messages.clear();
        c.prepare();
        LoadLanguage(file);
        ASSERT_EQ(messages.size(), 1u);
        // Compares the beginning only, as the rest of the message varies with the temporary
        // folder.
        EXPECT_EQ(messages[0].substr(0, std::u16string_view(c.message).size()), c.message);
        EXPECT_TRUE(Logged(u"[LocalizationKit] " + messages[0]));
        EXPECT_TRUE(GetLocalizationKit()->Texts().empty());
        EXPECT_EQ(Translate(1, u"OK"), u"OK");
    }
}

} // namespace
