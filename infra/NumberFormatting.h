#pragma once
// Numbers as text under given format settings: the float formats of the settings store.
#include <string>

#include "FormatSettings.h"

namespace Settings {

enum TFloatFormat { ffGeneral = 0, ffExponent = 1, ffFixed = 2, ffNumber = 3, ffCurrency = 4 };

// Precision is the number of significant digits (1..17). Digits: for ffGeneral and ffExponent the
// least number of exponent digits (0..4), for the others the number of decimals (0..18).
// A value that is not finite is written as 0 in the same format.
std::u16string FormatFloatWith(double value, TFloatFormat format, int precision, int digits,
                               const TFormatSettings& settings);

// Fixed point with grouping, 15 significant digits, the given number of decimals.
std::u16string FormatNumberWith(double value, int decimals, const TFormatSettings& settings);
// The same into a text the caller keeps: lists format an amount per row, and reusing one text
// spares a heap block each time.
void FormatNumberInto(std::u16string& out, double value, int decimals, const TFormatSettings& settings);

} // namespace Settings
