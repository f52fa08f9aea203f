/*
 * Translates between stored 32-bit colour values and QColor: the high byte decides whether the
 * rest is read as plain components or as an index resolved through a table of palette roles, while
 * the way back yields plain values only.
 */
#include "ColorConversion.h"

namespace {

// Both spellings of the system flag occur in stored values: the older 0x80 and the newer 0xFF.
constexpr std::uint32_t OldSystemFlag = 0x80000000;
constexpr std::uint32_t NewSystemFlag = 0xFF000000;

struct SystemRole {
    SystemColor color;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Window maps to Base, the background behind text, not to QPalette::Window.
constexpr SystemRole systemRoles[] = {
    {SystemColor::Window, QPalette::Active, QPalette::Base},
    {SystemColor::WindowText, QPalette::Active, QPalette::Text},
    {SystemColor::Highlight, QPalette::Active, QPalette::Highlight},
    {SystemColor::HighlightText, QPalette::Active, QPalette::HighlightedText},
    {SystemColor::ButtonFace, QPalette::Active, QPalette::Button},
    {SystemColor::GrayText, QPalette::Disabled, QPalette::Text},
    {SystemColor::ButtonText, QPalette::Active, QPalette::ButtonText},
    {SystemColor::InfoText, QPalette::Active, QPalette::ToolTipText},
    {SystemColor::InfoBackground, QPalette::Active, QPalette::ToolTipBase},
    {SystemColor::MenuHighlight, QPalette::Active, QPalette::Highlight},
};

} // namespace

QColor SystemColorOf(SystemColor color, const QPalette& palette) {
    for (const SystemRole& entry : systemRoles) {
        if (entry.color == color) return palette.color(entry.group, entry.role);
    }
    return {};
}

QColor ColorFromBgr(std::uint32_t value, const QPalette& palette) {
    const std::uint32_t high = value & 0xFF000000;
    // 0x000080FF gives red 255, green 128, blue 0.
    if (high == 0)
        return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>((value >> 16) & 0xFF));
    if (high == OldSystemFlag || high == NewSystemFlag) {
        // An index fills the low byte alone, so 0x8000000F is ButtonFace but 0xFF123456 is
        // rejected.
        if ((value & 0x00FFFF00) != 0) return {};
        // The cast may produce a number without an enumerator; the lookup then finds no entry and
        // returns an invalid colour.
        return SystemColorOf(static_cast<SystemColor>(value & 0xFF), palette);
    }
    // NoColorValue and DefaultColorValue end here, with high bytes 0x1F and 0x20.
    return {};
}

std::uint32_t BgrFromColor(const QColor& color) {
    if (!color.isValid()) return NoColorValue;
    const QColor rgb = color.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}
