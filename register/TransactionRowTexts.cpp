// The texts of the register's cells: amounts in a currency's look, dates, descriptions and the
// stored texts of a rebuild's entries, each made once and shared by the rows that show it.

#include "TransactionRows.h"

#include "Currency.h"
#include "TransactionRowParts.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

using namespace VTUtils;
using namespace transactionrows;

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
    GetSettings()->FormatNumberInto(text, amount, std::min(look.decimals, kMostDecimals));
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
    std::vector<std::pair<std::uint64_t, std::size_t>> wanted;
    wanted.reserve(list.size() * 2);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntry(list[i + kPrefetchAhead].entry);
        const tavix::TTransaction& entry = *list[i].entry;
        if (!TextsStored(entry) || !Included(entry)) continue;
        if (entry.descriptionId != 0) wanted.emplace_back(entry.descriptionId, 2 * i);
        if (entry.commentId != 0) wanted.emplace_back(entry.commentId, 2 * i + 1);
    }
    std::sort(wanted.begin(), wanted.end());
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
