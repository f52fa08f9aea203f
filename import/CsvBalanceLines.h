#pragma once
// Balance lines of a CSV statement: an opening or closing balance that a bank writes above or
// below its bookings with a date and an amount of its own, but which is no booking.
#include <cstdint>
#include <optional>
#include <string_view>

#include "CivilDate.h"
#include "FormatSettings.h"

namespace ExportUtils {

// The cell says nothing but that it is a balance, in German, French, Dutch, Spanish, Italian or
// English: "Kontostand", "Saldo per 31.12.2026", "Closing balance", "Solde au 31/12/2026"; or in
// Greek, Russian, Ukrainian, Bulgarian, Serbian, Hebrew, Arabic, Japanese, Chinese or Korean:
// "Νέο υπόλοιπο", "Исходящий остаток", "יתרת סגירה", "期末余额". Every word belongs to such a phrase
// and one names the balance itself; figures, dates and codes between them count for nothing.
// "Balance transfer", "Saldo Ausgleich Kreditkarte" or "Перевод остатка на вклад" say more.
bool NamesBalance(std::u16string_view cell);

// The cell says nothing but that its line sums the bookings: "Summe", "Summe der Umsätze",
// "Total debits", "Total des opérations", "Totaal", "Итого за период". "TOTAL 12345 PARIS" (a
// station's name) or "Summe Rechnung 4711" say more.
bool NamesTotal(std::u16string_view cell);
// The cell's one word is "Total": a sum's text, and a petrol station's name on a booking as well.
bool IsBareTotal(std::u16string_view cell);

// A word of the cell names a balance or a total itself: the quick test that most booking texts
// fail before NamesBalance and NamesTotal look at every word.
bool HoldsBalanceOrTotalWord(std::u16string_view cell);

// A word of the cell is one that names a balance itself ("Saldo", "Kontostand", "Endsaldo"): a
// quick test that most booking texts fail before NamesBalance looks at every word.
bool HoldsBalanceWord(std::u16string_view cell);

// The cell holds words: letters beyond a currency code ("EUR"), a "CR" or "DR" and the letters of
// codes written with digits (an IBAN, a reference number). Dates and amounts hold none.
bool HoldsWords(std::u16string_view cell);

// Which balance a cell that names one (NamesBalance) names: the one before the bookings ("Alter
// Kontostand", "Opening balance", "Saldovortrag"), the one the bank would pay out ("Verfügbarer
// Saldo", "Available balance", which counts a credit line or what is still pending), or the balance
// on the books after them ("Neuer Kontostand", "Endsaldo", "Kontostand am 16.12.2026").
enum class BalanceKind : uint8_t { None, Opening, Available, Closing };
BalanceKind KindOfBalance(std::u16string_view cell);

// A cell that names a balance (NamesBalance) says which one: a word of its own names the opening,
// available or closing balance ("Anfangssaldo", "Endsaldo", "Neuer Kontostand", "Closing balance")
// or its text holds the day or figure ("Saldo per 31.12.2026"). A bare "Saldo", "Kontostand" or
// "Balance" does not: a booking may carry that as its text.
bool SaysWhichBalance(std::u16string_view cell);

// The first date written inside a cell's text ("Kontostand am 16.12.2026", "Saldo per 31/12/2026"),
// read in the pattern; nullopt when no run of figures in it reads as a date.
std::optional<DayCount> DateInText(std::u16string_view cell, std::u16string_view pattern,
                                   const Settings::TFormatSettings& formats, DayCount today);

} // namespace ExportUtils
