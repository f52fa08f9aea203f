/*
 * Checks the log as HTML: the level picks the font colour around a text, and the result goes to
 * the attached stream as UTF-16 little-endian bytes. The fixture attaches a string stream before
 * each test and detaches it afterwards, so the logger keeps no pointer to a destroyed stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Logger.h"
#include "TextEncoding.h"

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogStream(&stream); }
    void TearDown() override { SetLogStream(nullptr); }
    std::u16string Written() const { return Utf16LeBytesToText(stream.str()); }

    std::ostringstream stream;
};

TEST_F(LoggerTest, EachLevelHasItsMarkup) {
    struct Case {
        std::uint8_t level;
        const char16_t* opening;
    };
    // Level 7 stands for the values above 3, which get white instead of being dropped.
    const Case cases[] = {
        {0, u"<font color=\"#8f8f8f\"><b>"}, {1, u"<font color=\"#4f4f4f\"><b>"},
        {2, u"<font color=\"#ffff00\"><b>"}, {3, u"<font color=\"#ff0000\"><b>"},
        {7, u"<font color=\"#ffffff\"><b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        stream.str({});
        WriteLog(c.level, u"abc");
        EXPECT_EQ(Written(), std::u16string(c.opening) + u"abc</b></font><br>");
    }
}

TEST_F(LoggerTest, ShorthandsEmptyTextsAndByteLayout) {
    SetLogStream(nullptr);
    LogError(u"nowhere"); // without a stream nothing is written
    SetLogStream(&stream);
    LogError(u"abc");
    // The length 4 is needed because the literal contains nul bytes.
    EXPECT_EQ(stream.str().substr(0, 4), std::string("<\0f\0", 4)); // UTF-16 little-endian units
    stream.str({});
    LogTrace(u"");
    LogInfo(u"i");
    EXPECT_EQ(Written(),
              u"<font color=\"#8f8f8f\"><b></b></font><br><font color=\"#4f4f4f\"><b>i</b></font><br>");
}

TEST_F(LoggerTest, TheTextIsEscaped) {
    LogInfo(u"<script>\"a\" & b</script>");
    // The ampersands of the new entities must not be escaped again: "<" becomes "&lt;", not
    // "&amp;lt;".
    EXPECT_EQ(Written(), u"<font color=\"#4f4f4f\"><b>&lt;script&gt;&quot;a&quot; &amp; b&lt;/script&gt;"
                         u"</b></font><br>");
}

} // namespace
