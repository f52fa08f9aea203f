#pragma once
// Numbers as text under given format settings: the float formats of the settings store.
#include <string>

#include "FormatSettings.h"

namespace Settings {

enum TFloatFormat { ffGeneral = 0, ffExponent = 1, ffFixed = 2, ffNumber = 3, ffCurrency = 4 };

// Precision is the number of significant digits (1..17). Digits: for ffGeneral and ffExponent the
// least number of exponent digits (0..4), for the others the number of decimals (0..18). The fixed
// formats show every digit of the value rounded at the decimals, and switch to the general form
// only when the integer part has more digits than the precision.
// A value that is not finite is written as 0 in the same format.
std::u16string FormatFloatWith(double value, TFloatFormat format, int precision, int digits,
                               const TFormatSettings& settings);

// Fixed point with grouping and the given number of decimals; every integer digit is shown however
// large the value, and the value is rounded as RoundAsWritten rounds it (1.005 gives 1.01, and so
// does 1.0049999999999999 left by a sum).
std::u16string FormatNumberWith(double value, int decimals, const TFormatSettings& settings);
// The same into a text the caller keeps: lists format an amount per row, and reusing one text
// spares a heap block each time.
void FormatNumberInto(std::u16string& out, double value, int decimals, const TFormatSettings& settings);

// A rate of exchange as the user reads and types it: every digit it is stored with (up to ten
// significant ones), the locale's decimal sign, no grouping and no currency sign: it is a ratio,
// not an amount.
std::u16string FormatRateWith(double rate, const TFormatSettings& settings);

// The value rounded half away from zero at the decimals, as a person rounds the figure it stands
// for: a value a few parts in 10^15 below a half is the half, the noise of a sum or of a typed
// half's binary form, so 10 x 1.2345 (12.3449999...) gives 12.35; past that the value the double
// holds decides, however large (33988097504402.461 gives ...402). Sums of rounded figures then match
// the figures shown. A value that is not finite comes back as it is; zero comes back without a sign.
double RoundAsWritten(double value, int decimals);

} // namespace Settings
