#pragma once

// Colours stored and exchanged the Windows way: 0x00BBGGRR, red in the low byte. A value with the
// system flag in its high byte names a colour of the desktop's palette instead.

#include <QColor>
#include <QPalette>

#include <cstdint>

// The desktop colours the windows draw with, numbered as in the stored values.
enum class SystemColor : std::uint8_t {
    Window = 5,
    WindowText = 8,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    GrayText = 17,
    ButtonText = 18,
    InfoText = 23,
    InfoBackground = 24,
    MenuHighlight = 29,
};

inline constexpr std::uint32_t NoColorValue = 0x1FFFFFFF;
inline constexpr std::uint32_t DefaultColorValue = 0x20000000;

// The colour of a stored value; an invalid QColor for "no colour", "default" and values that are
// neither a plain colour nor a known system colour.
QColor ColorFromBgr(std::uint32_t value, const QPalette& palette = QPalette());

// The stored value of a colour: 0x00BBGGRR, alpha dropped; an invalid colour gives NoColorValue.
std::uint32_t BgrFromColor(const QColor& color);

QColor SystemColorOf(SystemColor color, const QPalette& palette = QPalette());
