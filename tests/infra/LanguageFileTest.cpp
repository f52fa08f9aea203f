/*
 * Checks how a language file is chosen and how its content is read. The choice turns the locale
 * environment or a locale name into a numeric language id, and the id into a path under Lang, with
 * English as the fallback. Reading decodes bytes to UTF-16, splits the text into lines and parses
 * a line into an id and a text. The steps are called directly with literal input, so no file on
 * disk is needed. The environment test leaves its variables unset, so later tests in the same
 * process cannot count on them.
 */
#include <gtest/gtest.h>

#include "LanguageChoice.h"
#include "LanguageFile.h"
#include "TextEncoding.h"

namespace {

TEST(LanguageFileTest, EntryLines) {
    struct Case {
        const char16_t* line;
        std::optional<std::uint32_t> id; // nullopt: the line is skipped
        const char16_t* text;
    };
    // A line without a usable number is still an entry, with id 0; only blank lines and comments
    // are skipped. A leading run of digits goes first, then at most one equals sign: "5==X" leaves
    // "=X", "=Y" leaves "Y", while "X=Y" and "-5=X" begin with neither and stay whole.
    const Case cases[] = {
        {u"5=X", 5, u"X"},
        {u"5 = X", 5, u"X"},
        {u"5 X", 5, u"X"},
        {u"5 \"X\"", 5, u"X"},
        {u"5=\"X\"", 5, u"X"},
        {u"  \t5=X  \r", 5, u"X"},
        {u"5=say \"hi\" now", 5, u"say \"hi\" now"}, // inner quotes stay
        {u"5=\"\"X\"\"", 5, u"\"X\""},               // one quote goes at each end
        {u"5=\"", 5, u""},
        {u"5==X", 5, u"=X"},
        {u"5", 5, u""},
        {u"0005=X", 5, u"X"},
        {u"2147483647=max", 2147483647u, u"max"},
        {u"2147483648=too big", 0, u"too big"}, // no valid id: id 0, the run is still cut off
        {u"٥=Arabic-Indic digit", 5, u"Arabic-Indic digit"},
        {u"X=Y", 0, u"X=Y"},
        {u"=Y", 0, u"Y"},
        {u"-5=X", 0, u"-5=X"},
        {u"; 5=comment", std::nullopt, u""},
        {u"  ;5=comment", std::nullopt, u""},
        {u"   ", std::nullopt, u""},
        {u"", std::nullopt, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.line));
        const auto entry = ParseLanguageLine(c.line);
        // Stops the test on a mismatch, so that c.id is known to hold a value when it is
        // dereferenced below.
        ASSERT_EQ(entry.has_value(), c.id.has_value());
        if (entry) {
            EXPECT_EQ(entry->id, *c.id);
            EXPECT_EQ(entry->text, c.text);
        }
    }
}

TEST(LanguageFileTest, EncodingsByByteOrderMark) {
    const std::u16string text = u"1=Größe €\r\n2=Ünïcödé\n";
    const std::string utf8 = Utf16ToUtf8(text);
    std::string utf16be;
    // Builds the big-endian form by hand, high byte first: the euro sign U+20AC becomes the bytes
    // 20 AC.
    for (char16_t c : text) {
        utf16be.push_back(static_cast<char>(c >> 8));
        utf16be.push_back(static_cast<char>(c & 0xFF));
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string codePage;
        std::u16string decoded;
    };
    // A byte order mark outranks the code page, which decides only for bytes without one. The six
    // bytes without a mark end right after the two bytes of "ö", which windows-1252 shows as two
    // characters. Literals are split after some hex escapes because a following "e" or digit would
    // be taken as part of the escape.
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, "windows-1252", text},
        {"UTF-16 LE with mark", "\xFF\xFE" + TextToUtf16LeBytes(text), "windows-1252", text},
        {"UTF-16 BE with mark", "\xFE\xFF" + utf16be, "windows-1252", text},
        {"ANSI 1252",
         "1=Gr\xF6\xDF"
         "e \x80\r\n",
         "windows-1252", u"1=Größe €\r\n"},
        {"ANSI 1251", "1=\xCF\xF0\xE8\xE2\xE5\xF2", "windows-1251", u"1=Привет"},
        {"undefined byte of the code page", "1=a\x81z", "windows-1252", u"1=a\uFFFDz"},
        {"UTF-8 without mark is ANSI", utf8.substr(0, 6), "windows-1252", u"1=GrÃ¶"},
        {"odd trailing byte",
         std::string("\xFF\xFE"
                     "1\0=\0X\0!",
                     9),
         "windows-1252", u"1=X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeLanguageFile(c.bytes, c.codePage), c.decoded);
    }
    // An unknown code page is a failure only when it is needed: the same name does no harm once a
    // mark settles the encoding.
    EXPECT_EQ(DecodeLanguageFile("1=x", "no-such-code-page"), std::nullopt);
    EXPECT_EQ(DecodeLanguageFile("\xEF\xBB\xBF"
                                 "1=x",
                                 "no-such-code-page"),
              u"1=x");
}

TEST(LanguageFileTest, LinesAreCountedFromZeroAcrossAllLineEnds) {
    std::vector<std::pair<std::size_t, std::uint32_t>> seen;
    ForEachLanguageLine(u"; head\r\n1=a\r\r\n2=b\n\n3=c",
                        [&seen](std::size_t index, LanguageLine line) { seen.emplace_back(index, line.id); });
    const std::vector<std::pair<std::size_t, std::uint32_t>> expected{{1, 1}, {3, 2}, {5, 3}};
    EXPECT_EQ(seen, expected);
}

TEST(LanguageChoiceTest, TheSystemsLanguagePicksTheFile) {
    struct Case {
        const char* locale;
        std::uint16_t id;
        const char* file;
    };
    // The low ten bits of an id do not settle the file: 0x041A, 0x081A and 0x0C1A share 0x1A, yet
    // the first is Croatian and the others Serbian. Id 0, given for locales that are not
    // recognised, leads to English.
    const Case cases[] = {
        {"de_AT.UTF-8", 0x0C07, "Lang/German.txt"},
        {"de_DE", 0x0407, "Lang/German.txt"},
        {"ru_RU.UTF-8", 0x0419, "Lang/Russian.txt"},
        {"uk_UA.UTF-8", 0x0422, "Lang/Ukrainian.txt"},
        {"es_MX.UTF-8", 0x080A, "Lang/Spanish (Mexico).txt"},
        {"es_ES.UTF-8", 0x0C0A, "Lang/Spanish.txt"},
        {"es_AR", 0x2C0A, "Lang/Spanish (Argentina).txt"},
        {"es_US.UTF-8", 0x540A, "Lang/English.txt"}, // a variant the table does not list
        {"pt_BR.UTF-8", 0x0416, "Lang/Portuguese.txt"},
        {"zh_CN.UTF-8", 0x0804, "Lang/Chinese (simplified).txt"},
        {"sr_RS.UTF-8@latin", 0x081A, "Lang/Serbian.txt"},
        {"sr_RS", 0x0C1A, "Lang/Serbian.txt"},
        {"hr_HR", 0x041A, "Lang/Croatian.txt"},
        {"ar_EG.UTF-8", 0x0C01, "Lang/Arabic.txt"},
        {"fr", 0x040C, "Lang/French.txt"},
        {"en_GB.UTF-8", 0x0409, "Lang/English.txt"},
        {"ja_JP.UTF-8", 0, "Lang/English.txt"},
        {"C.UTF-8", 0, "Lang/English.txt"},
        {"POSIX", 0, "Lang/English.txt"},
        {"", 0, "Lang/English.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageIdFromLocaleName(c.locale), c.id);
        EXPECT_EQ(LanguageFileForId(c.id), c.file);
    }
}

TEST(LanguageChoiceTest, TheLocaleEnvironmentInItsOrder) {
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides first. Once filled, LC_ALL beats
    // both others; LANG is asked last, and with none of them set the id is 0.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetUILanguageId(), 0x0410);
    setenv("LC_ALL", "pl_PL.UTF-8", 1);
    EXPECT_EQ(GetUILanguageId(), 0x0415);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(GetUILanguageId(), 0x0407);
    unsetenv("LANG");
    EXPECT_EQ(GetUILanguageId(), 0);
}

} // namespace
