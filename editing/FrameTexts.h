#pragma once
// Texts and numbers of the editor's frames as the widgets show them.
#include <QString>

#include <cstdint>
#include <string_view>

#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "Utils.h"

// The text with that language id, the English text when the language file has none.
inline QString FrameText(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// Quantities, rates and calculator results: at most ten significant digits.
inline QString FormatGeneral(double value) {
    return ToQString(GetSettings()->FormatFloat(value, Settings::ffGeneral, 10, 10));
}

// A number typed by the user; unreadable text gives the fallback, empty text 0.
inline double ReadAmount(const QString& text, double fallback) {
    return ParseAmount(ToU16(text), fallback);
}
