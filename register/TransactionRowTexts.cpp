// The texts of the register's cells: amounts in a currency's look, dates, descriptions and the
// stored texts of a rebuild's entries, each made once and shared by the rows that show it.

#include "TransactionRows.h"

#include "Currency.h"
#include "NumberFormatting.h"
#include "RadixSortBy.h"
#include "TransactionRowParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using namespace VTUtils;
using namespace transactionrows;

namespace {

// Orders by key, equal keys in the order given. `spare` is working room for as many items; the
// order ends in `items` or in `spare`, whichever the sort wrote last: the one returned.
template <class TKeyed, class TAlloc> TKeyed* SortByKey(std::vector<TKeyed, TAlloc>& items, TKeyed* spare) {
    if (items.size() < 2) return items.data();
    std::uint64_t smallest = items.front().key;
    std::uint64_t largest = smallest;
    for (const TKeyed& item : items) {
        smallest = std::min(smallest, item.key);
        largest = std::max(largest, item.key);
    }
    return vtsort::RadixSortByInPlaceOrSpare(items.data(), items.size(), spare, largest - smallest,
                                             [smallest](const TKeyed& item) { return item.key - smallest; });
}

} // namespace

std::u16string_view transactionrows::QuickAmountChars(std::span<char16_t, kQuickAmountChars> room,
                                                      double value, int decimals,
                                                      const Settings::TFormatSettings& format) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!std::isfinite(value)) return {};
    decimals = std::max(decimals, 0);
    if (decimals >= static_cast<int>(std::size(kScale))) return {};
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 0x1p51)) return {};
    // The settings round a figure by its fifteen significant digits, which lie within
    // scaled * 1e-14 of the product: away from a half by more than that, and by more than the
    // 1e-4 below which the settings ask the digits, both round to the same integer.
    const auto whole = static_cast<std::uint64_t>(scaled);       // the floor, as the value is not negative
    const double fraction = scaled - static_cast<double>(whole); // exact below 2^52
    if (std::fabs(fraction - 0.5) <= std::max(1e-4, scaled * 1e-14)) return {};
    const std::uint64_t units = whole + (fraction > 0.5 ? 1 : 0);

    // The text from its last character backwards, the digits two at a time, each group of three
    // integer digits with its separator in one step: no second pass over the digits.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
    static_assert(std::size(kPowers) == std::size(kScale));
    char16_t* const end = room.data() + room.size();
    char16_t* at = end;
    const auto pair = [&at](std::uint64_t twoDigits) {
        at -= 2;
        at[0] = static_cast<char16_t>(kPairs[2 * twoDigits]);
        at[1] = static_cast<char16_t>(kPairs[2 * twoDigits + 1]);
    };
    std::uint64_t integer = units;
    if (decimals > 0) {
        // Zeros up to the first decimal digit: 0.05 has two decimals.
        // Cents by a constant divisor, as nearly every currency shows them: a division by a
        // divisor read from the table takes tens of cycles.
        const std::uint64_t scale = decimals == 2 ? 100 : kPowers[decimals];
        std::uint64_t fraction = decimals == 2 ? units % 100 : units % scale;
        integer = decimals == 2 ? units / 100 : units / scale;
        int left = decimals;
        for (; left >= 2; left -= 2) {
            pair(fraction % 100);
            fraction /= 100;
        }
        if (left == 1) *--at = static_cast<char16_t>(u'0' + fraction);
        *--at = format.DecimalSeparator;
    }
    const char16_t grouping = format.ThousandSeparator;
    while (integer >= 1000) {
        const std::uint64_t group = integer % 1000;
        integer /= 1000;
        pair(group % 100);
        *--at = static_cast<char16_t>(u'0' + group / 100);
        if (grouping != 0) *--at = grouping;
    }
    if (integer >= 100) {
        pair(integer % 100);
        *--at = static_cast<char16_t>(u'0' + integer / 100);
    } else if (integer >= 10) {
        pair(integer);
    } else {
        *--at = static_cast<char16_t>(u'0' + integer);
    }
    // Negative zero and amounts that round to zero show no sign, as the settings write them.
    if (std::signbit(value) && units != 0) *--at = u'-';
    return {at, static_cast<std::size_t>(end - at)};
}

bool transactionrows::QuickAmountInto(std::u16string& out, double value, int decimals,
                                      const Settings::TFormatSettings& format) {
    std::array<char16_t, kQuickAmountChars> room;
    const std::u16string_view text = QuickAmountChars(room, value, decimals, format);
    if (text.empty()) return false;
    out.assign(text);
    return true;
}

void transactionrows::AmountInto(std::u16string& out, double value, int decimals,
                                 const Settings::TFormatSettings& format) {
    if (!QuickAmountInto(out, value, decimals, format))
        Settings::FormatNumberInto(out, value, decimals, format);
}

const TTransactionRows::TCurrencyLook& TTransactionRows::CurrencyLook(std::uint64_t currencyId) {
    // Rows show one currency after the other: the last one answers without the map. Every look
    // goes into the map here, and this one is noted with it, so while the map holds any it is
    // one of them (the map's own address tells a copy of the rows).
    if (lastCurrencyMap_ == &currencies_ && lastCurrencyId_ == currencyId && !currencies_.empty())
        return *lastCurrency_;
    auto found = currencies_.find(currencyId);
    if (found == currencies_.end()) {
        TCurrencyLook look;
        const tavix::TBaseEntry* entry = db_->FindEntry(currencyId, tavix::kTableGeneral);
        if (entry != nullptr && entry->header.typeCode == tavix::kTypeCurrency) {
            tavix::TCurrency currency = static_cast<const tavix::TCurrency&>(*entry);
            currency.GetStrings(*db_);
            look = {currency.decimals, currency.symbol, currency.symbolAfter != 0};
        }
        found = currencies_.emplace(currencyId, std::move(look)).first;
    }
    lastCurrencyMap_ = &currencies_;
    lastCurrencyId_ = currencyId;
    lastCurrency_ = &found->second;
    return found->second;
}

std::u16string_view TTransactionRows::AmountText(double amount, std::uint64_t currencyId, bool withSymbol) {
    const TCurrencyLook& look = CurrencyLook(currencyId);
    const int decimals = std::min(look.decimals, kMostDecimals);
    const Settings::TFormatSettings& format = format_ != nullptr ? *format_ : GetSettings()->FormatSettings;
    // Most cells of a rebuild show a plain amount: its characters go to the cell without a string
    // in between.
    if (!withSymbol) {
        static_assert(std::tuple_size_v<decltype(amountChars_)> == kQuickAmountChars);
        const std::u16string_view text = QuickAmountChars(amountChars_, amount, decimals, format);
        if (!text.empty()) return text;
    }
    std::u16string& text = amountText_;
    AmountInto(text, amount, decimals, format);
    if (withSymbol) {
        if (look.symbolAfter)
            text += look.symbol;
        else
            text.insert(0, look.symbol);
    }
    return text;
}

double TTransactionRows::AmountAsShown(double amount, std::uint64_t currencyId) {
    return Settings::RoundAsWritten(amount, std::min(CurrencyLook(currencyId).decimals, kMostDecimals));
}

std::u16string_view TTransactionRows::AccountAmountText(double amount, std::uint64_t accountId,
                                                        bool withSymbol) {
    return AmountText(amount, db_->GetAccountCurrency(accountId), withSymbol);
}

const TCellText& TTransactionRows::DateText(tavix::ADate date) {
    auto found = dateTexts_.find(date.count);
    if (found == dateTexts_.end())
        found = dateTexts_.emplace(date.count, TCellText(GetSettings()->DateToText(date.count))).first;
    return found->second;
}

const TTransactionRows::TDescriptionLook& TTransactionRows::DescriptionLook(std::u16string_view description) {
    auto found = descriptions_.find(description);
    if (found == descriptions_.end())
        found = descriptions_
                    .emplace(std::u16string(description),
                             TDescriptionLook{TCellText(description), TCellText(UpperCase(description))})
                    .first;
    return found->second;
}

bool TTransactionRows::ScanEntries(std::span<const tavix::TTransactionRef> list, bool checkIds) {
    foundTexts_.clear();
    foundCursor_ = 0;
    textsFound_ = false;
    // Slots and places are kept in 32 bits: a longer list reads each row's texts as it is made.
    const bool withTexts = !textsLoaded_ && list.size() < (std::size_t{1} << 31);
    if (!checkIds && !withTexts) return false;

    // The ids go into an open-addressing set at most half full: cheaper than sorting them.
    std::size_t size = 64;
    while (checkIds && size < list.size() * 2)
        size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::uint64_t, blockpool::TRoomAllocator<std::uint64_t>> slots(checkIds ? size : 0, 0);
    bool distinct = checkIds;
    bool zeroSeen = false;
    const auto firstSlot = [mask](std::uint64_t id) {
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    };
    const auto noteId = [&](std::uint64_t id) {
        if (id == 0) {
            distinct = !zeroSeen;
            zeroSeen = true;
            return;
        }
        for (std::size_t slot = firstSlot(id);; slot = (slot + 1) & mask) {
            if (slots[slot] == id) {
                distinct = false;
                return;
            }
            if (slots[slot] == 0) {
                slots[slot] = id;
                return;
            }
        }
    };

    TFoundTexts& wanted = foundTexts_;
    if (withTexts) wanted.reserve(list.size() + list.size() / 4);
    // An item carries its slot and, once sorted by id, its place among the items in the order of
    // the slots, each in 32 bits.
    const auto want = [&wanted](std::uint64_t textId, std::size_t slot) {
        wanted.push_back({textId, (static_cast<std::uint64_t>(wanted.size()) << 32) | slot});
    };
    // A set of a million ids is far larger than the cache and each id lands anywhere in it: the
    // slot of an entry whose header was asked for earlier is asked for now, half way between.
    constexpr std::size_t kSlotAhead = kPrefetchAhead / 2;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntryIds(list[i + kPrefetchAhead].entry, withTexts);
        if (distinct && i + kSlotAhead < list.size())
            __builtin_prefetch(&slots[firstSlot(list[i + kSlotAhead].entry->header.id)]);
        const tavix::TTransaction& entry = *list[i].entry;
        if (!Included(entry)) continue;
        if (distinct) noteId(entry.header.id);
        if (!withTexts || !TextsStored(entry)) continue;
        if (entry.descriptionId != 0) want(entry.descriptionId, 2 * i);
        if (entry.commentId != 0) want(entry.commentId, 2 * i + 1);
    }
    if (!withTexts) return distinct;
    decltype(slots)().swap(slots);

    // Not value-initialised: what the sort's first pass writes needs no zeros.
    const blockpool::TRoomBuffer<TFoundText> spare(wanted.size());
    const std::size_t count = wanted.size();
    TFoundText* byId = SortByKey(wanted, spare.data());
    // The items go back to their places in the list as they are found: the sorted ones must lie
    // apart from it.
    if (byId == wanted.data()) byId = std::copy(wanted.begin(), wanted.end(), spare.data()) - count;
    // Each text found is written at its item's place as its slot and what was found: the list is
    // back in the order of the rows without a second sort, and as ids rise with the rows for the
    // most part, those writes go nearly in sequence. The ids come in ascending order: each search
    // starts where the last one ended.
    std::size_t textHint = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const TFoundText item = byId[k];
        const std::uint64_t slot = item.value & 0xFFFFFFFFu;
        const auto* record = db_->FindTextAscending(item.key, textHint);
        std::uintptr_t found = 0;
        if (record != nullptr && !record->text.View().empty())
            found = slot % 2 == 0 ? reinterpret_cast<std::uintptr_t>(&DescriptionLook(record->text.View()))
                                  : reinterpret_cast<std::uintptr_t>(record);
        wanted[static_cast<std::size_t>(item.value >> 32)] = {slot, found};
    }
    textsFound_ = true;
    return distinct;
}

void TTransactionRows::PrefetchFoundComments() const {
    // The records lie in the store's text table and their characters elsewhere again: one read
    // after the other, each to anywhere in a large data base. The descriptions found are few and
    // stay in the cache. Two items a row at most: the record four rows ahead or more, the
    // characters of one two rows ahead or more, whose record has arrived by now.
    constexpr std::size_t kRecordAhead = kPrefetchAhead;
    constexpr std::size_t kCharactersAhead = kPrefetchAhead / 2;
    using TTextRecord = tavix::TCoreDB::TTextRecord;
    if (foundCursor_ + kRecordAhead < foundTexts_.size()) {
        const TFoundText& item = foundTexts_[foundCursor_ + kRecordAhead];
        // Addresses only: nothing is read here.
        if (item.key % 2 == 1 && item.value != 0)
            __builtin_prefetch(reinterpret_cast<const void*>(item.value));
    }
    if (foundCursor_ + kCharactersAhead < foundTexts_.size()) {
        const TFoundText& item = foundTexts_[foundCursor_ + kCharactersAhead];
        if (item.key % 2 == 1 && item.value != 0)
            __builtin_prefetch(reinterpret_cast<const TTextRecord*>(item.value)->text.View().data());
    }
}

std::u16string_view TTransactionRows::StoredText(std::uint64_t textId) const {
    const auto* record = db_->FindText(textId);
    return record != nullptr ? record->text.View() : std::u16string_view();
}

TTransactionRows::TEntryLook TTransactionRows::Look(const tavix::TTransactionRef& ref, bool withTexts,
                                                    std::size_t index) const {
    const tavix::TTransaction& entry = *ref.entry;
    TEntryLook look{entry, ref.netAmount, ref.runningBalance, {}, {}};
    if (!withTexts) return look;
    if (TextsStored(entry) && textsFound_ && index != SIZE_MAX) {
        // The rows ask in the order of their indices, as the scan put the texts.
        const std::uint64_t description = 2 * static_cast<std::uint64_t>(index);
        while (foundCursor_ < foundTexts_.size() && foundTexts_[foundCursor_].key < description)
            ++foundCursor_;
        if (foundCursor_ < foundTexts_.size() && foundTexts_[foundCursor_].key == description) {
            if (const auto* described =
                    reinterpret_cast<const TDescriptionLook*>(foundTexts_[foundCursor_].value)) {
                look.described = described;
                look.description = described->text.view();
            }
            ++foundCursor_;
        }
        if (foundCursor_ < foundTexts_.size() && foundTexts_[foundCursor_].key == description + 1) {
            using TTextRecord = tavix::TCoreDB::TTextRecord;
            if (const auto* record = reinterpret_cast<const TTextRecord*>(foundTexts_[foundCursor_].value))
                look.comment = record->text.View();
            ++foundCursor_;
        }
        PrefetchFoundComments();
    } else if (TextsStored(entry)) {
        look.description = StoredText(entry.descriptionId);
        look.comment = StoredText(entry.commentId);
    } else {
        look.description = entry.description;
        look.comment = entry.comment;
    }
    return look;
}
