#include "NumberFormatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Settings {

namespace {

// A decimal value as significant digits and the place of the decimal point: the value is
// 0.d1d2d3... times ten to the power pointPosition.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int pointPosition = 1;

    bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
    char DigitAt(int index) const {
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)]
                                                                     : '0';
    }
};

// Keeps the first digits of the value, rounding half away from zero on the decimal digits.
void RoundAtDigit(DecimalDigits& decimal, int keep) {
    if (keep >= static_cast<int>(decimal.digits.size())) return;
    if (keep < 0) {
        decimal.digits = "0";
        decimal.pointPosition = 1;
        return;
    }
    const bool roundUp = decimal.digits[static_cast<std::size_t>(keep)] >= '5';
    decimal.digits.resize(static_cast<std::size_t>(keep));
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && decimal.digits[static_cast<std::size_t>(i)] == '9')
            decimal.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++decimal.digits[static_cast<std::size_t>(i)];
        } else {
            decimal.digits.insert(decimal.digits.begin(), '1');
            ++decimal.pointPosition;
        }
    }
    if (decimal.digits.empty()) {
        decimal.digits = "0";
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
    for (char c : text.substr(0, exponentAt))
        if (c != '.') decimal.digits.push_back(c);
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
    std::string mantissa = decimal.digits.substr(0, static_cast<std::size_t>(mantissaDigits));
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
    std::string digits = decimal.digits;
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

std::u16string Fixed(DecimalDigits decimal, int decimals, bool grouped, const TFormatSettings& settings) {
    RoundToDecimals(decimal, decimals);
    std::u16string integer;
    if (decimal.pointPosition <= 0) {
        integer = u"0";
    } else {
        for (int i = 0; i < decimal.pointPosition; ++i)
            integer.push_back(static_cast<char16_t>(decimal.DigitAt(i)));
    }
    if (grouped && settings.ThousandSeparator != 0) {
        std::u16string withGroups;
        for (std::size_t i = 0; i < integer.size(); ++i) {
            if (i > 0 && (integer.size() - i) % 3 == 0) withGroups.push_back(settings.ThousandSeparator);
            withGroups.push_back(integer[i]);
        }
        integer = std::move(withGroups);
    }
    std::u16string text;
    if (decimal.negative && !decimal.IsZero()) text.push_back(u'-');
    text += integer;
    if (decimals > 0) {
        text.push_back(settings.DecimalSeparator);
        for (int i = 0; i < decimals; ++i)
            text.push_back(static_cast<char16_t>(decimal.DigitAt(decimal.pointPosition + i)));
    }
    return text;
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
        std::u16string number = Fixed(decimal, std::clamp(digits, 0, 18), format != ffFixed, settings);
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
    return FormatFloatWith(value, ffNumber, 15, decimals, settings);
}

} // namespace Settings
