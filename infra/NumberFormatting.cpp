#include "NumberFormatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Settings {

namespace {

// The shortest text that reads back as a double has at most 17 significant digits, so rounding
// at 17 keeps every digit the value has.
constexpr int kAllDigits = 17;

// A decimal value as significant digits and the place of the decimal point: the value is
// 0.d1d2d3... times ten to the power pointPosition. The digits lie in place: lists format an
// amount per row, and a heap block per step would cost more than the digits.
struct DecimalDigits {
    bool negative = false;
    char digitBuffer[24] = {'0'};
    int count = 1;
    int pointPosition = 1;

    std::string_view Digits() const { return {digitBuffer, static_cast<std::size_t>(count)}; }
    bool IsZero() const { return Digits().find_first_not_of('0') == std::string_view::npos; }
    char DigitAt(int index) const { return index >= 0 && index < count ? digitBuffer[index] : '0'; }
};

// Keeps the first digits of the value, rounding half away from zero on the decimal digits.
void RoundAtDigit(DecimalDigits& decimal, int keep) {
    if (keep >= decimal.count) return;
    if (keep < 0) {
        decimal.digitBuffer[0] = '0';
        decimal.count = 1;
        decimal.pointPosition = 1;
        return;
    }
    const bool roundUp = decimal.digitBuffer[keep] >= '5';
    decimal.count = keep;
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && decimal.digitBuffer[i] == '9')
            decimal.digitBuffer[i--] = '0';
        if (i >= 0) {
            ++decimal.digitBuffer[i];
        } else {
            // keep is below the buffer's size here, so one more digit fits.
            std::copy_backward(decimal.digitBuffer, decimal.digitBuffer + decimal.count,
                               decimal.digitBuffer + decimal.count + 1);
            decimal.digitBuffer[0] = '1';
            ++decimal.count;
            ++decimal.pointPosition;
        }
    }
    if (decimal.count == 0) {
        decimal.digitBuffer[0] = '0';
        decimal.count = 1;
        decimal.pointPosition = 1;
    }
}

// Starts from the shortest text that reads back as the same double, so that 1.005 rounds to 1.01
// and 2.5 to 3 as the user reads them; locale-independent.
DecimalDigits ToDecimalDigits(double value, int precision) {
    DecimalDigits decimal;
    decimal.negative = std::signbit(value);
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto exponentAt = text.find('e');
    decimal.count = 0;
    // The shortest form has at most 17 significant digits.
    for (char c : text.substr(0, exponentAt))
        if (c != '.' && decimal.count < static_cast<int>(sizeof decimal.digitBuffer) - 1)
            decimal.digitBuffer[decimal.count++] = c;
    int exponent = 0;
    std::string_view exponentText = text.substr(exponentAt + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    decimal.pointPosition = exponent + 1;
    RoundAtDigit(decimal, precision);
    return decimal;
}

void RoundToDecimals(DecimalDigits& decimal, int decimals) {
    RoundAtDigit(decimal, decimal.pointPosition + decimals);
}

std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string ExponentText(int exponent, int minimumDigits, bool alwaysSign) {
    std::u16string text = u"E";
    if (exponent < 0)
        text.push_back(u'-');
    else if (alwaysSign)
        text.push_back(u'+');
    std::u16string number = Widen(std::to_string(std::abs(exponent)));
    if (static_cast<int>(number.size()) < minimumDigits)
        number.insert(0, static_cast<std::size_t>(minimumDigits) - number.size(), u'0');
    return text + number;
}

std::u16string Scientific(const DecimalDigits& decimal, int mantissaDigits, bool trimZeros,
                          int exponentDigits, bool alwaysSign, const TFormatSettings& settings) {
    std::string mantissa(decimal.Digits().substr(0, static_cast<std::size_t>(mantissaDigits)));
    mantissa.resize(static_cast<std::size_t>(mantissaDigits), '0');
    if (trimZeros)
        while (mantissa.size() > 1 && mantissa.back() == '0')
            mantissa.pop_back();
    std::u16string text;
    if (decimal.negative && !decimal.IsZero()) text.push_back(u'-');
    text.push_back(static_cast<char16_t>(mantissa.front()));
    if (mantissa.size() > 1) {
        text.push_back(settings.DecimalSeparator);
        text += Widen(std::string_view(mantissa).substr(1));
    }
    const int exponent = decimal.IsZero() ? 0 : decimal.pointPosition - 1;
    return text + ExponentText(exponent, exponentDigits, alwaysSign);
}

std::u16string General(const DecimalDigits& decimal, int precision, int exponentDigits,
                       const TFormatSettings& settings) {
    if (decimal.IsZero()) return u"0";
    if (decimal.pointPosition > precision || decimal.pointPosition < -3)
        return Scientific(decimal, precision, true, exponentDigits, false, settings);
    std::string digits(decimal.Digits());
    while (digits.size() > 1 && digits.back() == '0' &&
           static_cast<int>(digits.size()) > std::max(decimal.pointPosition, 1))
        digits.pop_back();
    std::u16string text;
    if (decimal.negative) text.push_back(u'-');
    if (decimal.pointPosition <= 0) {
        text += u"0";
        text.push_back(settings.DecimalSeparator);
        text.append(static_cast<std::size_t>(-decimal.pointPosition), u'0');
        text += Widen(digits);
        return text;
    }
    for (int i = 0; i < decimal.pointPosition; ++i)
        text.push_back(static_cast<char16_t>(decimal.DigitAt(i)));
    if (static_cast<int>(digits.size()) > decimal.pointPosition) {
        text.push_back(settings.DecimalSeparator);
        text += Widen(std::string_view(digits).substr(static_cast<std::size_t>(decimal.pointPosition)));
    }
    return text;
}

// Powers of ten up to the most decimals a figure is written with; each is exact as a double.
constexpr double kScale[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The exact digits of the value rounded half away from zero at the decimals, into the buffer from
// its second place on (a carry may take the first). Only for values of 2^51 units or more: their
// binary fraction ends within 61 decimals, so 64 decimals write the value exactly.
std::string_view ExactFixed(char (&buffer)[400], double magnitude, int decimals) {
    char* start = buffer + 1;
    const auto written =
        std::to_chars(start, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 64);
    char* point = std::find(start, written.ptr, '.');
    char* cut = point + 1 + decimals;
    char* end = decimals > 0 ? cut : point;
    if (*cut >= '5') {
        char* digit = end - 1;
        for (; digit >= start; --digit) {
            if (*digit == '.') continue;
            if (*digit != '9') break;
            *digit = '0';
        }
        if (digit >= start)
            ++*digit;
        else
            *--start = '1';
    }
    return {start, static_cast<std::size_t>(end - start)};
}

// The value with the given number of decimals as plain ASCII digits and a point, without a sign.
// The exact decimals, rounded half away from zero, are taken when they read back as the same
// double, so a figure of sixteen or more digits shows the digits it holds. When no number with
// these decimals reads back as the value, its shortest text is rounded half away from zero, so
// that 1.005 shows as 1.01 as the user typed it and not as its binary neighbour 1.00.
std::string_view PlainFixed(char (&buffer)[400], double magnitude, int decimals) {
    // Below this, neighbouring doubles lie closer than one unit of the last decimal, so at most one
    // number with these decimals reads back as the value: the shortest text is that number when
    // there is one, and the exact digits need not be tried (lists format an amount per row).
    if (magnitude * kScale[decimals] >= 0x1p51) {
        const std::string_view exact = ExactFixed(buffer, magnitude, decimals);
        double readBack = 0;
        std::from_chars(exact.data(), exact.data() + exact.size(), readBack);
        if (readBack == magnitude) return exact;
    }
    DecimalDigits decimal = ToDecimalDigits(magnitude, kAllDigits);
    RoundToDecimals(decimal, decimals);
    std::size_t length = 0;
    for (int i = 0; i < std::max(decimal.pointPosition, 1); ++i)
        buffer[length++] = decimal.pointPosition <= 0 ? '0' : decimal.DigitAt(i);
    if (decimals > 0) {
        buffer[length++] = '.';
        for (int i = 0; i < decimals; ++i)
            buffer[length++] = decimal.DigitAt(decimal.pointPosition + i);
    }
    return {buffer, length};
}

void FixedInto(std::u16string& out, double value, int decimals, bool grouped,
               const TFormatSettings& settings) {
    char digits[400]; // the largest double has 309 integer digits
    const std::string_view plain = PlainFixed(digits, std::fabs(value), decimals);
    const std::size_t point = std::min(plain.find('.'), plain.size());
    // With a separator per three integer digits, a sign and the decimals it still fits.
    char16_t text[520];
    std::size_t length = 0;
    if (std::signbit(value) && plain.find_first_not_of("0.") != std::string_view::npos) text[length++] = u'-';
    const bool groups = grouped && settings.ThousandSeparator != 0;
    for (std::size_t i = 0; i < point; ++i) {
        if (groups && i > 0 && (point - i) % 3 == 0) text[length++] = settings.ThousandSeparator;
        text[length++] = static_cast<char16_t>(plain[i]);
    }
    if (point < plain.size()) {
        text[length++] = settings.DecimalSeparator;
        for (std::size_t i = point + 1; i < plain.size(); ++i)
            text[length++] = static_cast<char16_t>(plain[i]);
    }
    out.assign(text, length);
}

} // namespace

std::u16string FormatFloatWith(double value, TFloatFormat format, int precision, int digits,
                               const TFormatSettings& settings) {
    if (!std::isfinite(value)) value = 0;
    precision = std::clamp(precision, 1, 17);
    const DecimalDigits decimal = ToDecimalDigits(value, precision);
    switch (format) {
    case ffExponent:
        return Scientific(decimal, precision, false, std::clamp(digits, 0, 4), true, settings);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        // Too many integer digits for the precision: the general form keeps the magnitude readable.
        if (decimal.pointPosition > precision) return General(decimal, precision, 0, settings);
        // Within the precision every digit the value has is shown, rounded only at the decimals:
        // 12,345,678,901,234.56 would otherwise read as ...234.60 at 15 significant digits.
        std::u16string number;
        FixedInto(number, value, std::clamp(digits, 0, 18), format != ffFixed, settings);
        if (format != ffCurrency || settings.CurrencyString.empty()) return number;
        const bool negative = !number.empty() && number.front() == u'-';
        if (negative) number.erase(0, 1);
        number = settings.CurrencyAfterAmount ? number + settings.CurrencyString
                                              : settings.CurrencyString + number;
        return negative ? u"-" + number : number;
    }
    case ffGeneral:
    default:
        return General(decimal, precision, std::clamp(digits, 0, 4), settings);
    }
}

std::u16string FormatNumberWith(double value, int decimals, const TFormatSettings& settings) {
    std::u16string text;
    FormatNumberInto(text, value, decimals, settings);
    return text;
}

void FormatNumberInto(std::u16string& out, double value, int decimals, const TFormatSettings& settings) {
    if (!std::isfinite(value)) value = 0;
    decimals = std::clamp(decimals, 0, 18);
    // Rounded as the figure it stands for, as sums of shown figures are: a balance worked out as
    // -37.035 + 50.01 - 16.665 holds -3.7049999999999983 and reads -3.71, not -3.70. An amount is
    // never cut to a number of significant digits: a figure shown in part reads wrong.
    FixedInto(out, RoundAsWritten(value, decimals), decimals, true, settings);
}

std::u16string FormatRateWith(double rate, const TFormatSettings& settings) {
    return FormatFloatWith(rate, ffGeneral, 10, 0, settings);
}

double RoundAsWritten(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    decimals = std::clamp(decimals, 0, 18);
    const double magnitude = std::fabs(value);
    // Most figures are stored amounts, already the double nearest to a figure of these decimals:
    // lists round one per row.
    const double scale = kScale[decimals];
    const double scaled = magnitude * scale;
    if (scaled < 0x1p52) {
        const double units = std::nearbyint(scaled);
        if (units / scale == magnitude) return units == 0 ? 0.0 : value;
    }
    // A converted figure far from half a unit of its last decimal rounds by its binary value: below
    // 2^31 units the noise taken for a half below stays under 1e-4 of a unit. The quotient of two
    // exact integers is the double nearest to the decimal figure, as reading its text gives.
    if (scaled < 0x1p31 && std::fabs(scaled - std::floor(scaled) - 0.5) > 1e-4) {
        const double units = std::round(scaled);
        if (units == 0) return 0.0;
        return std::signbit(value) ? -(units / scale) : units / scale;
    }
    if (scaled < 0x1p53) {
        // The product as a pair of doubles is exact, so the fraction of a unit is the value's own.
        const double high = magnitude * scale;
        const double low = std::fma(magnitude, scale, -high);
        double units = std::floor(high);
        double fraction = (high - units) + low;
        if (fraction < 0) {
            units -= 1;
            fraction += 1;
        } else if (fraction >= 1) {
            units += 1;
            fraction -= 1;
        }
        // Sums leave noise of a few parts in 10^15 of the figure: a value that close below a half
        // stands for the half. The noise never reaches a thousandth of a unit, or a large figure
        // held at ...402.461 would read ...403. A value that reads back as the same double as the
        // half is the half typed, where the double holds the digit past the last decimal.
        double noise = std::min(high * 0x1p-47, 1e-3);
        int exponent = 0;
        std::frexp(magnitude, &exponent);
        const double halfStep = std::ldexp(scale, exponent - 54);
        if (halfStep <= 0.05) noise = std::max(noise, halfStep);
        if (fraction >= 0.5 - noise) units += 1;
        if (units == 0) return 0.0;
        return std::signbit(value) ? -(units / scale) : units / scale;
    }
    // More units than a double holds whole: the digits it holds round as they are.
    char text[400];
    const std::string_view plain = PlainFixed(text, magnitude, decimals);
    double rounded = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), rounded);
    return rounded == 0 ? 0.0 : std::signbit(value) ? -rounded : rounded;
}

} // namespace Settings
