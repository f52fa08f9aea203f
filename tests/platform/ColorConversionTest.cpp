/*
 * Checks the conversion between stored colour numbers and QColor in both directions. Plain numbers
 * hold red in the low byte, then green, then blue. Numbers with a high byte set are looked up in a
 * palette the test fills itself, or are expected to give an invalid colour.
 */
#include "ColorConversion.h"

#include "GuiTestSupport.h"

namespace {

class ColorConversionTest : public GuiTest {};

TEST_F(ColorConversionTest, StoredValuesHoldRedInTheLowByte) {
    struct Case {
        const char* name;
        std::uint32_t stored;
        QColor color;
    };
    // In the mixed row 0x00804020 splits into blue 0x80, green 0x40 and red 0x20. Its three bytes
    // differ, so a swapped channel shows, which black, white and the stripe cannot reveal.
    const Case cases[] = {
        {"black", 0x00000000, QColor(0, 0, 0)},          {"red", 0x000000FF, QColor(255, 0, 0)},
        {"green", 0x0000FF00, QColor(0, 255, 0)},        {"blue", 0x00FF0000, QColor(0, 0, 255)},
        {"mixed", 0x00804020, QColor(0x20, 0x40, 0x80)}, {"odd stripe", 0x00F7F7F7, QColor(247, 247, 247)},
        {"white", 0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorFromBgr(c.stored), c.color);
        EXPECT_EQ(BgrFromColor(c.color), c.stored);
    }
}

TEST_F(ColorConversionTest, SystemAndSpecialValues) {
    // Own colours for each role keep the expected values independent of the desktop theme.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(7, 8, 9));

    struct Case {
        const char* name;
        std::uint32_t stored;
        QColor color; // invalid: no colour
    };
    // The low byte picks the role: 0x05 Base, 0x0D and 0x1D Highlight, 0x0E HighlightedText.
    // 0xFF010005 also ends in 05, but the extra 01 above it must make it invalid.
    const Case cases[] = {
        {"window, newer flag", 0xFF000005, QColor(1, 2, 3)},
        {"window, older flag", 0x80000005, QColor(1, 2, 3)},
        {"highlight", 0xFF00000D, QColor(4, 5, 6)},
        {"menu highlight", 0xFF00001D, QColor(4, 5, 6)},
        {"highlight text", 0x8000000E, QColor(7, 8, 9)},
        {"unknown system colour", 0xFF000063, QColor()},
        {"system flag with junk", 0xFF010005, QColor()},
        {"no colour", NoColorValue, QColor()},
        {"default colour", DefaultColorValue, QColor()},
        {"other high byte", 0x12345678, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorFromBgr(c.stored, palette), c.color);
    }
}

TEST_F(ColorConversionTest, ColoursBecomeStoredValuesWithoutAlpha) {
    EXPECT_EQ(BgrFromColor(QColor()), NoColorValue);
    // The alpha 0x44 is dropped, and blue 0x33 lands in the third byte.
    EXPECT_EQ(BgrFromColor(QColor(0x11, 0x22, 0x33, 0x44)), 0x00332211u);
    EXPECT_EQ(BgrFromColor(QColor::fromHsv(0, 255, 255)), 0x000000FFu);
}

} // namespace
