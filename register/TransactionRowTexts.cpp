// The texts of the register's cells: amounts in a currency's look, dates, descriptions and the
// stored texts of a rebuild's entries, each made once and shared by the rows that show it.

#include "TransactionRows.h"

#include "Currency.h"
#include "NumberFormatting.h"
#include "TransactionRowParts.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

using namespace VTUtils;
using namespace transactionrows;

namespace {

using TWantedText = std::pair<std::uint64_t, std::size_t>;

// Orders by text id, equal ids in the order given: a radix sort over the bits the ids use, eleven
// a pass, costs a few passes where a comparison sort of a million texts costs twenty.
void SortByTextId(std::vector<TWantedText>& items) {
    std::uint64_t largest = 0;
    for (const TWantedText& item : items)
        largest = std::max(largest, item.first);
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<TWantedText> spare(items.size());
    std::vector<std::size_t> starts(kBuckets);
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const TWantedText& item : items)
            ++starts[(item.first >> shift) & (kBuckets - 1)];
        std::size_t at = 0;
        for (std::size_t& start : starts)
            at += std::exchange(start, at);
        for (const TWantedText& item : items)
            spare[starts[(item.first >> shift) & (kBuckets - 1)]++] = item;
        items.swap(spare);
    }
}

} // namespace

bool transactionrows::QuickAmountInto(std::u16string& out, double value, int decimals,
                                      const Settings::TFormatSettings& format) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr std::uint64_t kUnits[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    if (!std::isfinite(value)) return false;
    decimals = std::max(decimals, 0);
    if (decimals >= static_cast<int>(std::size(kScale))) return false;
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 0x1p51)) return false;
    // The value's shortest text, scaled, lies within scaled * 2^-52 of the product (half a unit in
    // the last place of each): away from a half by more than that, both round to the same integer.
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole; // exact below 2^52
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return false;
    const std::uint64_t units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);

    // Written from the last digit backwards: at most 16 digits, 5 separators, a point and a sign.
    char16_t text[40];
    std::size_t at = std::size(text);
    const auto unit = static_cast<std::size_t>(decimals);
    std::uint64_t integer = units / kUnits[unit];
    std::uint64_t decimalPart = units % kUnits[unit];
    if (decimals > 0) {
        for (int i = 0; i < decimals; ++i) {
            text[--at] = static_cast<char16_t>(u'0' + decimalPart % 10);
            decimalPart /= 10;
        }
        text[--at] = format.DecimalSeparator;
    }
    int inGroup = 0;
    do {
        if (inGroup == 3 && format.ThousandSeparator != 0) {
            text[--at] = format.ThousandSeparator;
            inGroup = 0;
        }
        text[--at] = static_cast<char16_t>(u'0' + integer % 10);
        integer /= 10;
        ++inGroup;
    } while (integer != 0);
    // Negative zero and amounts that round to zero show no sign, as the settings write them.
    if (std::signbit(value) && units != 0) text[--at] = u'-';
    out.assign(text + at, std::size(text) - at);
    return true;
}

void transactionrows::AmountInto(std::u16string& out, double value, int decimals,
                                 const Settings::TFormatSettings& format) {
    if (!QuickAmountInto(out, value, decimals, format)) Settings::FormatNumberInto(out, value, decimals, format);
}

const TTransactionRows::TCurrencyLook& TTransactionRows::CurrencyLook(std::uint64_t currencyId) {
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
    return found->second;
}

const std::u16string& TTransactionRows::AmountText(double amount, std::uint64_t currencyId, bool withSymbol) {
    const TCurrencyLook& look = CurrencyLook(currencyId);
    std::u16string& text = amountText_;
    AmountInto(text, amount, std::min(look.decimals, kMostDecimals), GetSettings()->FormatSettings);
    if (withSymbol) {
        if (look.symbolAfter)
            text += look.symbol;
        else
            text.insert(0, look.symbol);
    }
    return text;
}

const std::u16string& TTransactionRows::AccountAmountText(double amount, std::uint64_t accountId,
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

void TTransactionRows::ReadStoredTexts(const tavix::TTransactionRefs& entries) {
    storedTexts_.clear();
    storedDescriptions_.clear();
    if (entries.textsLoaded) return;
    const std::vector<tavix::TTransactionRef>& list = entries.rows;
    std::vector<TWantedText> wanted;
    wanted.reserve(list.size() * 2);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntry(list[i + kPrefetchAhead].entry);
        const tavix::TTransaction& entry = *list[i].entry;
        if (!TextsStored(entry) || !Included(entry)) continue;
        if (entry.descriptionId != 0) wanted.emplace_back(entry.descriptionId, 2 * i);
        if (entry.commentId != 0) wanted.emplace_back(entry.commentId, 2 * i + 1);
    }
    SortByTextId(wanted);
    storedTexts_.resize(list.size() * 2);
    storedDescriptions_.assign(list.size(), nullptr);
    for (const auto& [textId, slot] : wanted) {
        storedTexts_[slot] = StoredText(textId);
        if (slot % 2 == 0 && !storedTexts_[slot].empty())
            storedDescriptions_[slot / 2] = &DescriptionLook(storedTexts_[slot]);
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
    if (TextsStored(entry) && index < storedTexts_.size() / 2) {
        look.description = storedTexts_[2 * index];
        look.comment = storedTexts_[2 * index + 1];
        look.described = storedDescriptions_[index];
    } else if (TextsStored(entry)) {
        look.description = StoredText(entry.descriptionId);
        look.comment = StoredText(entry.commentId);
    } else {
        look.description = entry.description;
        look.comment = entry.comment;
    }
    return look;
}
