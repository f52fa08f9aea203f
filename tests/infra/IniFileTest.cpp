/*
 * Checks the INI code at two levels: IniDocument, which parses, changes and serializes text in
 * memory, and IniFile, which ties such text to a path. The document tests compare the serialized
 * text as a whole, so line ends, blank lines and the order of keys are all part of what they hold
 * fixed. The file tests work in a TemporaryFolder and compare the bytes on disk, not just what the
 * reader returns. The sample text serves both the parsing test and the integer test, so a change
 * to it can affect either.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "InfraTestSupport.h"
#include "IniFile.h"

namespace {

// Both FontSize lines are in the first [Main] and Later only in the second. A parser that let the
// last key win would therefore give 99, and one that merged repeated sections would find Later.
constexpr const char* kSample = "; settings of the program\n"
                                "[Main]\n"
                                "FontSize = 12\n"
                                "Broken=12abc\n"
                                "Huge=99999999999\n"
                                "Quoted=\"  padded  \"\n"
                                "Empty=\n"
                                "no equals sign here\n"
                                "FontSize=99\n"
                                "[ settings ]\n"
                                "DateFormat=dd.MM.yyyy\n"
                                "[Main]\n"
                                "Later=1\n";

TEST(IniDocumentTest, ReadsValuesByTheRulesOfTheFormat) {
    const IniDocument document = IniDocument::Parse(kSample);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"Main", "FontSize", "12"},               // blanks around "=" are dropped; the first key wins
        {"MAIN", "fontsize", "12"},               // sections and keys ignore case
        {"Settings", "DateFormat", "dd.MM.yyyy"}, // blanks inside the brackets are dropped
        {"Main", "Quoted", "  padded  "},         // one pair of quotes keeps the blanks
        {"Main", "Empty", ""},
        {"Main", "Later", std::nullopt}, // a repeated section is not read
        {"Main", "Missing", std::nullopt},
        {"Other", "FontSize", std::nullopt},
        {"Main", "no equals sign here", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // Comparing optionals keeps an empty value apart from a missing key: "Empty=" must give an
        // empty string, "Missing" must give nullopt.
        EXPECT_EQ(document.Find(c.section, c.key), c.value);
    }
}

TEST(IniDocumentTest, WritingChangesOneLineAndKeepsTheRest) {
    IniDocument document = IniDocument::Parse("; comment\r\n[Main]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n");
    // The names match in any case, but the line keeps the spelling of the file: the result is
    // "A=5", not "a=5".
    ASSERT_TRUE(document.Set("main", "a", "5"));
    ASSERT_TRUE(document.Set("Main", "C", "3"));
    ASSERT_TRUE(document.Set("New", "D", "4"));
    // The lines came in with CR LF and go out with LF. C lands after the last key of [Main],
    // before the blank line that sets off [Other], and the new section is appended after a blank
    // line of its own.
    EXPECT_EQ(document.Serialize(), "; comment\n[Main]\nA=5\nC=3\n\n[Other]\nB=2\n\n[New]\nD=4\n");
}

TEST(IniDocumentTest, ValuesSurviveARoundTrip) {
    // Reading drops outer blanks and one pair of quotes, so " leading", "trailing " and
    // "\"quoted\"" would come back changed if they were written as they are.
    for (const std::string value :
         {"plain", " leading", "trailing ", "\"quoted\"", "\"", "a=b;c", "", "[x]"}) {
        SCOPED_TRACE(value);
        IniDocument document;
        ASSERT_TRUE(document.Set("S", "K", value));
        // The value goes through the text and a fresh parse, because asking the same document
        // again would not show a loss in writing.
        EXPECT_EQ(IniDocument::Parse(document.Serialize()).Find("S", "K"), value);
    }
}

TEST(IniDocumentTest, RefusesTextThatWouldWriteAnotherLine) {
    struct Case {
        const char* name;
        std::string section, key, value;
    };
    // Written as it is, the first value would add a second [Main] and a FontSize line of its own.
    // The nul case passes the length 3, since a string built from the bare literal would end at
    // the nul and hold just "x".
    const Case cases[] = {
        {"line break in value", "Main", "K", "x\n[Main]\nFontSize=99"},
        {"carriage return in value", "Main", "K", "x\rY=1"},
        {"nul in value", "Main", "K", std::string("x\0y", 3)},
        {"equals in key", "Main", "A=B", "1"},
        {"comment key", "Main", ";K", "1"},
        {"section-like key", "Main", "[K]", "1"},
        {"empty key", "Main", "", "1"},
        {"bracket in section", "Ma]in", "K", "1"},
        {"line break in section", "Main\nX", "K", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument document = IniDocument::Parse("[Main]\nFontSize=10\n");
        EXPECT_FALSE(document.Set(c.section, c.key, c.value));
        // A refused Set must leave no trace, not even an empty section for the rejected names.
        EXPECT_EQ(document.Serialize(), "[Main]\nFontSize=10\n");
    }
}

TEST(IniDocumentTest, KeepsAByteOrderMark) {
    // The mark stands directly before the bracket. A parser that left it in the first line would
    // not recognise the section, and Find would come back empty.
    const IniDocument document = IniDocument::Parse("\xEF\xBB\xBF[Main]\nA=1\n");
    EXPECT_EQ(document.Find("Main", "A"), "1");
    EXPECT_EQ(document.Serialize(), "\xEF\xBB\xBF[Main]\nA=1\n");
}

TEST(IniFileTest, IntegersFallBackOnMissingOrMalformedValues) {
    TemporaryFolder folder;
    WriteBytes(folder / "a.ini", kSample);
    const IniFile file(folder / "a.ini");
    // No value in the sample is 7, so a 7 can come only from the fallback. "12abc" must not be
    // read as 12.
    EXPECT_EQ(file.ReadInteger("Main", "FontSize", 7), 12);
    EXPECT_EQ(file.ReadInteger("Main", "Broken", 7), 7);
    EXPECT_EQ(file.ReadInteger("Main", "Huge", 7), 7);
    EXPECT_EQ(file.ReadInteger("Main", "Empty", 7), 7);
    EXPECT_EQ(file.ReadInteger("Main", "Missing", 7), 7);
    EXPECT_EQ(IniFile(folder / "absent.ini").ReadInteger("Main", "FontSize", 7), 7);

    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The two long accepted numbers are the ends of the 32-bit range. 2147483648 is one past the
    // upper end and must be rejected, neither wrapped round nor held at the maximum.
    const Case cases[] = {{"0", 0},
                          {"-15", -15},
                          {"+15", 15},
                          {"2147483647", 2147483647},
                          {"-2147483648", INT32_MIN},
                          {"2147483648", std::nullopt},
                          {"1.5", std::nullopt},
                          {"0x10", std::nullopt},
                          {"+-1", std::nullopt},
                          {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIniInteger(c.text), c.value);
    }
}

TEST(IniFileTest, EveryWriteReachesTheFileAtOnce) {
    TemporaryFolder folder;
    IniFile writer(folder / "s.ini");
    // Built before the file exists and never written through, so the 11 it returns below must have
    // been read from disk at the time of the call.
    const IniFile reader(folder / "s.ini");
    ASSERT_TRUE(writer.WriteInteger("Main", "FontSize", 11));
    EXPECT_EQ(reader.ReadInteger("MAIN", "FONTSIZE", 0), 11);
    EXPECT_EQ(ReadBytes(folder / "s.ini"), "[Main]\nFontSize=11\n");

    // A change made outside is seen by the next read and kept by the next write.
    WriteBytes(folder / "s.ini", "[Main]\nFontSize=11\nOther=x\n");
    EXPECT_EQ(writer.ReadString("Main", "Other", ""), "x");
    ASSERT_TRUE(writer.WriteString("Main", "FontSize", "12"));
    EXPECT_EQ(ReadBytes(folder / "s.ini"), "[Main]\nFontSize=12\nOther=x\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "s.ini.tmp"));
}

TEST(IniFileTest, AnUnchangedValueLeavesTheFileAsItIs) {
    TemporaryFolder folder;
    // A rewrite would turn CR LF into LF and drop the blanks around "=", as the end of this test
    // shows. Identical bytes therefore mean that nothing was written.
    const std::string written = "; by hand\r\n[Main]\r\nFontSize = 11\r\nName=\"x\"\r\n";
    WriteBytes(folder / "s.ini", written);
    IniFile file(folder / "s.ini");
    struct stat before {};
    ASSERT_EQ(::stat((folder / "s.ini").c_str(), &before), 0);
    EXPECT_TRUE(file.WriteInteger("main", "fontsize", 11));
    // The file holds the name in quotes; the value without them is what must count as equal.
    EXPECT_TRUE(file.WriteString("Main", "Name", "x"));
    struct stat after {};
    ASSERT_EQ(::stat((folder / "s.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // not replaced by a new file
    EXPECT_EQ(ReadBytes(folder / "s.ini"), written);

    // A new value, an empty one where there was none, and an empty one where there was one are
    // all changes.
    ASSERT_TRUE(file.WriteInteger("Main", "FontSize", 12));
    ASSERT_TRUE(file.WriteString("Main", "Empty", ""));
    ASSERT_TRUE(file.WriteString("Main", "Name", ""));
    EXPECT_EQ(ReadBytes(folder / "s.ini"), "; by hand\n[Main]\nFontSize=12\nName=\nEmpty=\n");
}

TEST(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
    TemporaryFolder folder;
    // The two short lines add 11 bytes to kMaxFileBytes semicolons, which puts the file over the
    // limit although its start is well formed. Were it read, A would give 1 and not the fallback
    // 5.
    const std::string large = "[Main]\nA=1\n" + std::string(IniFile::kMaxFileBytes, ';');
    WriteBytes(folder / "big.ini", large);
    IniFile file(folder / "big.ini");
    EXPECT_EQ(file.ReadInteger("Main", "A", 5), 5);
    // Writing from a file that could not be read would replace its content with B alone, so the
    // call has to fail.
    EXPECT_FALSE(file.WriteInteger("Main", "B", 2));
    EXPECT_EQ(std::filesystem::file_size(folder / "big.ini"), large.size());

    // A file in a folder that does not exist cannot be written either.
    IniFile orphan(folder / "missing" / "s.ini");
    EXPECT_FALSE(orphan.WriteInteger("Main", "A", 1));
}

TEST(IniFileTest, WithoutAPathTheValuesLiveInMemory) {
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    IniFile file{std::filesystem::path()};
    EXPECT_EQ(file.ReadInteger("Main", "A", 3), 3);
    ASSERT_TRUE(file.WriteInteger("Main", "A", 4));
    EXPECT_EQ(file.ReadInteger("main", "a", 3), 4);
}

} // namespace
