#include "MergedBookings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "Transaction.h"

namespace tavix {

namespace {

// A booking as a statement gives it: day, accounts, amounts, and its reference.
using TBookingKey = std::tuple<int32_t, uint64_t, uint64_t, double, double, std::u16string>;

// Only plain transactions come from a statement import as one booking each: a split's parts
// and a loan's transactions are made by the program out of other entries.
const TTransaction* PlainTransaction(const TBaseEntry* entry) {
    if (entry == nullptr || entry->header.typeCode != kTypeTransaction) return nullptr;
    const auto& transaction = static_cast<const TTransaction&>(*entry);
    return transaction.splitId == 0 && transaction.loanId == 0 ? &transaction : nullptr;
}

} // namespace

uint64_t TBookingsOfMerge::TextIn(const TTransaction& transaction) const {
    switch (where_) {
    case TDataBaseSettings::TBankIdText::CustomText1:
        return transaction.customText1Id;
    case TDataBaseSettings::TBankIdText::CustomText2:
        return transaction.customText2Id;
    case TDataBaseSettings::TBankIdText::Description:
        return transaction.descriptionId;
    case TDataBaseSettings::TBankIdText::Notes:
        return transaction.commentId;
    case TDataBaseSettings::TBankIdText::None:
        break;
    }
    return 0;
}

uint64_t TBookingsOfMerge::ReferenceText(const TBaseEntry& entry) const {
    const TTransaction* transaction = PlainTransaction(&entry);
    return transaction != nullptr ? TextIn(*transaction) : 0;
}

void TBookingsOfMerge::NoteLocal(const std::vector<TBaseEntry*>& transactions) {
    if (where_ == TDataBaseSettings::TBankIdText::None) return;
    for (const TBaseEntry* entry : transactions)
        if (ReferenceText(*entry) != 0) local_.push_back(entry->header.id);
    std::sort(local_.begin(), local_.end());
    knownThere_.assign(local_.size(), false);
}

void TBookingsOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    if (where_ == TDataBaseSettings::TBankIdText::None) return;
    const bool transactionRecord =
        header.typeCode == kTypeTransaction ||
        (header.typeCode == kTypeDeletionMarker && header.layoutVersion == kTypeTransaction);
    if (!transactionRecord) return;
    if (const auto at = std::lower_bound(local_.begin(), local_.end(), header.id);
        at != local_.end() && *at == header.id) {
        knownThere_[static_cast<size_t>(at - local_.begin())] = true;
        return;
    }
    if (entry != nullptr && ReferenceText(*entry) != 0 && !store.FindEntry(header.id, kTableTransactions))
        incoming_.push_back(header.id);
}

std::vector<uint64_t> TBookingsOfMerge::BookingsToDrop(const TCoreDB& store,
                                                       const std::vector<TBaseEntry*>& transactions,
                                                       const TClosedTest& closed) const {
    std::vector<uint64_t> drops;
    if (incoming_.empty() || local_.empty()) return drops;
    const TMergeBase* base = store.MergeBaseInUse();
    // What either copy added since the version both shared: an entry of that version was no
    // addition, whatever the other copy did with it since.
    const auto added = [&](uint64_t id) -> const TTransaction* {
        if (base != nullptr && base->Find(id) != nullptr) return nullptr;
        return PlainTransaction(store.FindEntry(id, kTableTransactions));
    };
    const auto keyOf = [&](const TTransaction& t) -> std::optional<TBookingKey> {
        const TCoreDB::TTextRecord* text = store.FindText(ReferenceText(t));
        if (text == nullptr || text->text.View().empty()) return std::nullopt;
        return TBookingKey{t.date.count,
                           t.sourceAccount,
                           t.targetAccount,
                           t.sourceAccount != 0 ? t.amountOut : 0.0,
                           t.targetAccount != 0 ? t.amountIn : 0.0,
                           std::u16string(text->text.View())};
    };
    struct TSides {
        std::vector<const TTransaction*> ours, theirs;
    };
    std::map<TBookingKey, TSides> bookings;
    for (size_t i = 0; i < local_.size(); ++i) {
        if (knownThere_[i]) continue;
        if (const TTransaction* t = added(local_[i]))
            if (auto key = keyOf(*t)) bookings[*key].ours.push_back(t);
    }
    bool met = false;
    for (uint64_t id : incoming_) {
        const TTransaction* t = added(id);
        if (t == nullptr) continue;
        auto key = keyOf(*t);
        if (!key) continue;
        const auto booking = bookings.find(*key);
        if (booking == bookings.end()) continue;
        booking->second.theirs.push_back(t);
        met = true;
    }
    if (!met) return drops;

    // A statement's reference names one booking of its account: a text that more transactions of
    // the account carry (a word typed by hand each time) is none.
    std::map<std::pair<uint64_t, std::u16string>, int> carriers;
    for (const auto& [key, sides] : bookings) {
        if (sides.ours.size() != 1 || sides.theirs.size() != 1) continue;
        for (const uint64_t account : {std::get<1>(key), std::get<2>(key)})
            if (account != 0) carriers.emplace(std::pair(account, std::get<5>(key)), 0);
    }
    if (carriers.empty()) return drops;
    std::set<uint64_t> accounts;
    for (const auto& [carrier, count] : carriers)
        accounts.insert(carrier.first);
    // Every transaction of the accounts counts, split parts too.
    for (const TBaseEntry* entry : transactions) {
        const auto* t = dynamic_cast<const TTransaction*>(entry);
        const uint64_t textId = t != nullptr ? TextIn(*t) : 0;
        if (textId == 0) continue;
        const TCoreDB::TTextRecord* text = nullptr;
        for (const uint64_t account : {t->sourceAccount, t->targetAccount}) {
            if (account == 0 || !accounts.count(account)) continue;
            if (text == nullptr) text = store.FindText(textId);
            if (text == nullptr) break;
            const auto carrier = carriers.find(std::pair(account, std::u16string(text->text.View())));
            if (carrier != carriers.end()) ++carrier->second;
        }
    }
    for (const auto& [key, sides] : bookings) {
        if (sides.ours.size() != 1 || sides.theirs.size() != 1) continue;
        const TTransaction& ours = *sides.ours.front();
        const TTransaction& theirs = *sides.theirs.front();
        const uint64_t accounts[] = {std::get<1>(key), std::get<2>(key)};
        const std::u16string& bankId = std::get<5>(key);
        const bool onlyThese = std::all_of(std::begin(accounts), std::end(accounts), [&](uint64_t account) {
            return account == 0 || carriers.at(std::pair(account, bankId)) == 2;
        });
        if (!onlyThese || !MayJoinEntries(ours.header, theirs.header)) continue;
        const auto rank = [](const TTransaction& t) { return std::pair(t.header.stamp, ~t.header.id); };
        const bool keepTheirs = rank(ours) < rank(theirs);
        const TTransaction& kept = keepTheirs ? theirs : ours;
        const TTransaction& gone = keepTheirs ? ours : theirs;
        if (closed(kept) && !closed(gone)) continue;
        drops.push_back(gone.header.id);
    }
    return drops;
}

} // namespace tavix
