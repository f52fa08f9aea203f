#pragma once

// What the files of the register's rows share: the pictures of the rows, the stored entries they
// look up, and how far ahead the walks over a query's result ask for memory.

#include "Account.h"
#include "DataBase.h"
#include "FormatSettings.h"
#include "Settingsstorage.h"
#include "Transaction.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace transactionrows {

// Icons of the register's rows.
enum RowIcon : std::int32_t {
    kIconExpense = 0,
    kIconIncome = 1,
    kIconTransfer = 2,
    kIconLoans = 3,
    kIconDescription = 4,
    kIconSplit = 5,
    kIconIncomeExpense = 8,
    kIconOccurrence = 16,
    kIconDay = 17,
    kIconAwaiting = 18,
    kIconScheduled = 19,
    kIconNoNextDate = 20,
};

inline const tavix::TAccount* StoredAccount(TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* entry = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    return entry != nullptr && entry->header.typeCode == tavix::kTypeAccount
               ? static_cast<const tavix::TAccount*>(entry)
               : nullptr;
}

inline const tavix::TSplit* StoredSplit(TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* entry = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    return entry != nullptr && entry->header.typeCode == tavix::kTypeSplit
               ? static_cast<const tavix::TSplit*>(entry)
               : nullptr;
}

inline std::u16string QuantityText(double value) {
    return GetSettings()->FormatFloat(value, Settings::ffGeneral, 10, 10);
}

// The transactions of a query lie scattered over the data base, in the order they were stored, not
// by date: asking for one a few rows ahead hides most of the wait for memory. The rows read its
// header, fields and references, and the working flags at its end (whether it is an occurrence).
inline constexpr std::size_t kPrefetchAhead = 8;
inline void PrefetchEntry(const tavix::TTransaction* entry) {
    const char* bytes = reinterpret_cast<const char*>(entry);
    for (std::size_t offset = 0; offset < sizeof(tavix::TTransaction); offset += 64)
        __builtin_prefetch(bytes + offset);
    __builtin_prefetch(bytes + sizeof(tavix::TTransaction) - 1);
}
// An entry that carries its texts (a copy outside the store) holds each in a string of its own,
// and a long one keeps its characters in another block: two reads one after the other per text,
// each to anywhere in memory once the copies outnumber the cache. The walk asks for the strings of
// an entry that has arrived, and a few rows later for their characters.
inline void PrefetchEntryTextStrings(const tavix::TTransaction* entry) {
    // Addresses only: the strings themselves are not read here.
    __builtin_prefetch(&entry->description.Str());
    __builtin_prefetch(&entry->comment.Str());
}
inline void PrefetchEntryTextCharacters(const tavix::TTransaction* entry) {
    // The strings asked for before have arrived: their characters are asked for now.
    __builtin_prefetch(entry->description.data());
    __builtin_prefetch(entry->comment.data());
}
// What a walk over ids, dates and text ids reads: the header, the date and the occurrence flag, and
// the text ids where the texts are stored. Asking for the lines between too only adds to the
// traffic that such a short walk over a million rows waits on.
inline void PrefetchEntryIds(const tavix::TTransaction* entry, bool textIds) {
    // Addresses only: nothing is read here.
    __builtin_prefetch(&entry->header);
    __builtin_prefetch(&entry->date);
    if (!textIds) return;
    __builtin_prefetch(&entry->descriptionId);
    __builtin_prefetch(&entry->commentId);
    __builtin_prefetch(&entry->isOccurrence);
}

// As the data base formats amounts: at most five decimals.
inline constexpr int kMostDecimals = 5;

// An amount as the settings' number format writes it (grouped, rounded half away from zero at the
// decimals as its shortest text reads), from integer digits: a register formats two or three
// amounts per row. False, with the text untouched, for the few values whose rounding that cannot
// settle (a value too large, or that lies within a hair of a half): the settings' formatter writes
// those.
[[nodiscard]] bool QuickAmountInto(std::u16string& out, double value, int decimals,
                                   const Settings::TFormatSettings& format);
// The same, and the settings' formatter where the quick way declines.
void AmountInto(std::u16string& out, double value, int decimals, const Settings::TFormatSettings& format);
// QuickAmountInto into the end of `room`: the text written there, empty where the quick way
// declines. A caller whose text goes on at once into a cell copies it no more than that.
inline constexpr std::size_t kQuickAmountChars = 32; // 16 digits, 5 separators, a point and a sign
[[nodiscard]] std::u16string_view QuickAmountChars(std::span<char16_t, kQuickAmountChars> room, double value,
                                                   int decimals, const Settings::TFormatSettings& format);

} // namespace transactionrows
