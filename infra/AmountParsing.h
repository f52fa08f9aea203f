#pragma once
// Tolerant readers of amounts typed by the user or found in imported files, under given
// decimal and grouping characters (0: no grouping). A grouping mark counts only between
// thousands; anywhere else it makes the text unreadable rather than a different number.
#include <optional>
#include <string_view>

double ParseAmountWith(std::u16string_view text, double fallback, char16_t decimal, char16_t grouping);
double ParseAmountOrZeroWith(std::u16string_view text, char16_t decimal, char16_t grouping);
double ParseDecimal(std::u16string_view text, char16_t decimal);

// A whole plain number: optional sign, digits with an optional point, optional exponent.
// Nullopt for anything else, and for values beyond the range of a double.
std::optional<double> ReadPlainNumber(std::u16string_view text);
