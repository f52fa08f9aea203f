#pragma once
// Balance lines of a CSV statement: an opening or closing balance that a bank writes above or
// below its bookings with a date and an amount of its own, but which is no booking.
#include <string_view>

namespace ExportUtils {

// The cell says nothing but that it is a balance, in German, French, Dutch, Spanish, Italian or
// English: "Kontostand", "Saldo per 31.12.2026", "Closing balance", "Solde au 31/12/2026". Every
// word belongs to such a phrase and one names the balance itself; figures, dates and codes
// between them count for nothing. "Balance transfer" or "Saldo Ausgleich Kreditkarte" say more.
bool NamesBalance(std::u16string_view cell);

// The cell holds words: letters beyond a currency code ("EUR"), a "CR" or "DR" and the letters of
// codes written with digits (an IBAN, a reference number). Dates and amounts hold none.
bool HoldsWords(std::u16string_view cell);

} // namespace ExportUtils
