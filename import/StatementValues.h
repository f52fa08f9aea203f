#pragma once
// Amounts and dates as bank statements write them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CivilDate.h"
#include "FormatSettings.h"

namespace ExportUtils {

// An amount as a statement writes it: digits with the decimal character, grouped in threes (or
// in the Indian lakh form) by the other of "." and ",", a blank or an apostrophe; a sign before
// it, a minus after it ("12.50-"), brackets around it ("(12.00)") or "DR" after it ("12.50 DR")
// for money out, and "CR" after it for money in; a currency
// symbol or code before or after it; dashes in place of the cents ("12,-", "12,--") for none.
// Nullopt for any other text: an exponent, a sign inside the
// digits, a second decimal mark, groups of the wrong size, letters, a value beyond a double. Read
// without the user's locale.
std::optional<double> ReadStatementAmount(std::u16string_view text, char16_t decimal);

// The same, with 0 for text that is no amount; the caller that must tell a real 0 from an
// unreadable cell asks ReadStatementAmount.
double ParseStatementAmount(std::u16string_view text, char16_t decimal);

// What a column of its own says of the amount beside it: money out or money in.
enum class DebitCreditMark { Debit, Credit };

// A debit or credit mark as banks write it beside an unsigned amount: "S" or "Soll" and "H" or
// "Haben", "D", "DR" or "Debit" and "C", "CR" or "Credit", the Dutch "Af" and "Bij", the French
// "Débit" and "Crédit", a minus and a plus; in any case, blanks around it aside. Nullopt for any
// other text.
std::optional<DebitCreditMark> ReadDebitCreditMark(std::u16string_view text);

// The decimal mark ("." or ",") that reads more of the cells as amounts than the other; 0 when
// neither does (no cell reads only one way).
char16_t SuggestDecimalMark(const std::vector<std::u16string_view>& cells);

// Counts an amount that reads only with the decimal point, or only with the decimal comma: what a
// file's amounts say of its decimal mark.
void CountDecimalMark(std::u16string_view amount, std::size_t& pointOnly, std::size_t& commaOnly);

// Counts a date ("31/12/2026", "3.4.26") whose first two numbers read only as day and month, or
// only as month and day, because one of them is above 12; a year-first date counts for neither.
void CountDateOrder(std::u16string_view date, std::size_t& dayFirst, std::size_t& monthFirst);

// What a file's dates say of the order of day and month: how many read only day first and only
// month first (CountDateOrder), and the first that reads as two different days either way
// ("03/04/2026"), which the pattern alone decides where no date tells the order. A date with
// dots ("03.04.2026") is taken day first, as it is written wherever dots are.
struct TDateOrder {
    std::size_t dayFirst = 0;
    std::size_t monthFirst = 0;
    std::u16string eitherWay;

    void Count(std::u16string_view date);
    // No date tells the order, and at least one reads as another day the other way round.
    bool Undecided() const { return dayFirst == 0 && monthFirst == 0 && !eitherWay.empty(); }
};

// The pattern with its day and month swapped when the file's dates read only the other way round
// (CountDateOrder); nullopt when the pattern already fits, the dates tell nothing or disagree.
std::optional<std::u16string> DatePatternForOrder(std::u16string_view pattern, std::size_t dayFirst,
                                                  std::size_t monthFirst);

// A date in the pattern's order, with what statement files add to it: a year written year-first
// with four digits ("2024-01-25") is read so whatever the pattern, and a year after an apostrophe
// ("8/31' 0", "1/ 1'00", "2/10'2020") with fewer than three digits means 2000 and after. A date
// that does not read as it stands is read once more without a weekday's name before or after it
// ("Mi, 16.12.2026", "mer. 16/12/2026"), named in the user's language or in one of the languages
// of the banks' files; the name is passed over, never read. A month named in the user's language or
// English is read whatever the pattern ("16-Dec-2026", "Dec 16, 2026"), with its day and year as
// the only two numbers. A year has two or four digits: "16.12.202" is a year cut short and, like
// "16.12.6", no date. Nullopt when no date can be read.
std::optional<DayCount> ReadStatementDate(std::u16string_view text, std::u16string_view pattern,
                                          const Settings::TFormatSettings& formats, DayCount today);

// The calendar date of an OFX date-time: its first eight characters, yyyyMMdd; the time and the
// zone after them are ignored. Nullopt when they are no valid date.
std::optional<DayCount> ParseOfxDate(std::u16string_view text);

// The desktop date-time value (days since 1899-12-30) of a day count, and back.
inline double DateTimeOfDay(DayCount day) {
    return static_cast<double>(DateTimeDaysFromDayCount(day));
}
DayCount DayOfDateTime(double dateTime);

} // namespace ExportUtils
