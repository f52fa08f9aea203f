// The calculator's key sequences: immediate execution, equals, CE, memory, division by zero and
// the entry of separators and zeros.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalculatorEngine.h"

namespace {

// Plays key sequences into a TCalculatorEngine and checks its result, its operand and the text
// lines it shows. Type builds a fresh engine for each sequence, with separators from Formats, and
// returns its state as a Typed. Tests that need the return value of Confirm or ProcessKey, or the
// memory, call the engine directly. The memory belongs to the class and not to one engine, so the
// memory test sets it to 0 at its start and end.
Settings::TFormatSettings Formats(char16_t decimal) {
    Settings::TFormatSettings formats;
    formats.DecimalSeparator = decimal;
    // The two separators must differ: a decimal comma gets a point for thousands, and any other
    // decimal sign gets a comma.
    formats.ThousandSeparator = decimal == u',' ? u'.' : u',';
    return formats;
}

struct Typed {
    double result;
    std::vector<std::u16string> lines;
    double operand;
};

// Opens on `start` and types `keys`; "C" in the keys stands for CE, "R" for C (reset).
Typed Type(double start, const std::u16string& keys, char16_t decimal = u'.') {
    TCalculatorEngine engine(Formats(decimal));
    engine.Open(start);
    for (char16_t key : keys) {
        if (key == u'C') {
            engine.ClearEntry();
        } else if (key == u'R') {
            engine.Reset();
        } else if (key == u'~') {
            engine.PlusMinus();
        } else if (key == u'i') {
            engine.Reciprocal();
        } else {
            // A refused key fails the test but the rest is still typed. The cast prints the key's
            // code, which for Backspace is 8.
            EXPECT_TRUE(engine.ProcessKey(key)) << static_cast<int>(key);
        }
    }
    return {engine.Result(), engine.Lines(), engine.Operand()};
}

TEST(CalculatorLogicTest, KeySequences) {
    using Lines = std::vector<std::u16string>;
    // The result changes only when something is evaluated or applied to it, while lines show the
    // entry at once. So "1.50" leaves the result at 0. In "2+3*4=" the "*" first closes 2+3 with
    // its own "=" and 5, and then 5*4 gives 20.
    struct Case {
        const char* name;
        double start;
        std::u16string keys;
        double result;
        Lines lines;
    };
    const Case cases[] = {
        {"left to right without precedence",
         0,
         u"2+3*4=",
         20,
         {u"2", u"+", u"3", u"=", u"5", u"*", u"4", u"=", u"20"}},
        {"operator then equals doubles", 0, u"5+=", 10, {u"5", u"+", u"5", u"=", u"10"}},
        {"operator then equals squares", 0, u"5*=", 25, {u"5", u"*", u"5", u"=", u"25"}},
        {"division by zero gives 0", 0, u"9/0=", 0, {u"9", u"/", u"0", u"=", u"0"}},
        {"two operators keep the last", 0, u"8+-3=", 5, {u"8", u"-", u"3", u"=", u"5"}},
        {"a digit after opening replaces the value", 100, u"7", 100, {u"7"}},
        {"operator on the opening value", 100, u"+5=", 105, {u"100", u"+", u"5", u"=", u"105"}},
        {"CE keeps the pending addition", 0, u"12+5C3=", 15, {u"12", u"+", u"3", u"=", u"15"}},
        {"C clears everything", 50, u"12+5R", 0, {u"0"}},
        {"equals without operation takes the entry", 3, u"42=", 42, {u"42"}},
        {"trailing zeros stay visible", 0, u"1.50", 0, {u"1.50"}},
        {"a digit after zeros", 0, u"1.503", 0, {u"1.503"}},
        {"back on 2.0 keeps the separator", 0, u"2.0\b", 0, {u"2."}},
        {"back on 7", 0, u"7\b", 0, {u"0"}},
        {"back on 1.5 leaves the separator pending", 0, u"1.5\b", 0, {u"1."}},
        {"back after a result does nothing", 0, u"2+3=\b", 5, {u"2", u"+", u"3", u"=", u"5"}},
        {"comma types the separator too", 0, u"1,25", 0, {u"1.25"}},
        {"plus-minus keeps a pending separator", 0, u"5.~3", 0, {u"-5.3"}},
        {"plus-minus on a result", 8, u"~", -8, {u"-8"}},
        {"reciprocal of the entry", 0, u"4i", 0, {u"0.25"}},
        {"reciprocal of zero does nothing", 0, u"0i", 0, {u"0"}},
        {"eleven digits stay plain", 0, u"12345678901", 0, {u"12345678901"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Typed run = Type(c.start, c.keys);
        EXPECT_DOUBLE_EQ(run.result, c.result);
        EXPECT_EQ(run.lines, c.lines);
    }
}

TEST(CalculatorLogicTest, EntryFollowsTheUsersSeparator) {
    const Typed run = Type(0, u"1.50", u',');
    EXPECT_EQ(run.lines, std::vector<std::u16string>{u"1,50"});
    // The trailing zero lives only in the shown text; the operand is the plain number.
    EXPECT_DOUBLE_EQ(run.operand, 1.5);
    // A computed value is written with the user's separator as well, not just the typed entry.
    EXPECT_EQ(Type(0, u"1,5+1=", u',').lines.back(), u"2,5");
}

TEST(CalculatorLogicTest, ConfirmEvaluatesAPendingOperationBeforeClosing) {
    TCalculatorEngine engine(Formats(u'.'));
    engine.Open(100);
    EXPECT_TRUE(engine.Confirm()) << "OK at once returns the value";
    EXPECT_DOUBLE_EQ(engine.Result(), 100);

    engine.Open(100);
    engine.ProcessKey(u'+');
    engine.ProcessKey(u'5');
    // The pending 100+5 is worked out and shown instead of closing, so a second Confirm is needed
    // to accept 105.
    EXPECT_FALSE(engine.Confirm());
    EXPECT_EQ(engine.Lines(), (std::vector<std::u16string>{u"100", u"+", u"5", u"=", u"105"}));
    EXPECT_TRUE(engine.Confirm());
    EXPECT_DOUBLE_EQ(engine.Result(), 105);
}

TEST(CalculatorLogicTest, MemoryOutlivesTheOpening) {
    TCalculatorEngine::SetMemory(0);
    TCalculatorEngine first(Formats(u'.'));
    first.Open(0);
    EXPECT_EQ(first.MemoryLabel(), u"");
    first.MemorySave();
    EXPECT_EQ(first.MemoryLabel(), u"0") << "a stored 0 shows";
    first.MemoryClear();
    EXPECT_EQ(first.MemoryLabel(), u"");
    first.ProcessKey(u'7');
    first.MemorySave();
    // The entry is still 7, so adding it to the stored 7 gives 14.
    first.MemoryAdd();
    EXPECT_EQ(first.MemoryLabel(), u"14");

    TCalculatorEngine second(Formats(u'.'));
    second.Open(3);
    EXPECT_EQ(second.MemoryLabel(), u"14");
    // The second engine takes the 14 stored through the first as its entry, in place of its
    // opening 3; adding 1 gives 15.
    second.MemoryRestore();
    second.ProcessKey(u'+');
    second.ProcessKey(u'1');
    second.Evaluate();
    EXPECT_DOUBLE_EQ(second.Result(), 15);
    TCalculatorEngine::SetMemory(0);
}

TEST(CalculatorLogicTest, UnknownKeysAreRefused) {
    TCalculatorEngine engine(Formats(u'.'));
    engine.Open(1);
    EXPECT_FALSE(engine.ProcessKey(u'x'));
    EXPECT_EQ(engine.Lines(), std::vector<std::u16string>{u"1"});
}

} // namespace
