#include "MergedBookings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "Loan.h"
#include "Transaction.h"

namespace tavix {

namespace {

// Amounts compared in ten-thousandths: the parts of a split add up to the booking's amount only
// up to the rounding of binary fractions.
int64_t Units(double amount) {
    return std::llround(amount * 10000.0);
}

// What a booking moves in each of its accounts, ascending by account.
using TNets = std::vector<std::pair<uint64_t, int64_t>>;
// A booking as a statement gives it: day, what it moves in which account, and its reference.
using TBookingKey = std::tuple<int32_t, TNets, std::u16string>;
// One part as the statement's line gives it: accounts and amounts.
using TPartShape = std::tuple<uint64_t, uint64_t, int64_t, int64_t>;

void AddMoves(const TTransaction& t, std::map<uint64_t, int64_t>& nets) {
    if (t.sourceAccount != 0) nets[t.sourceAccount] -= Units(t.amountOut);
    if (t.targetAccount != 0) nets[t.targetAccount] += Units(t.amountIn);
}

// Only plain transactions come from a statement import as one booking each: a split's parts are
// the split's. A repayment of a loan is one too: the user files a statement's line under the loan.
const TTransaction* PlainTransaction(const TBaseEntry* entry) {
    if (entry == nullptr || entry->header.typeCode != kTypeTransaction) return nullptr;
    const auto& transaction = static_cast<const TTransaction&>(*entry);
    return transaction.splitId == 0 ? &transaction : nullptr;
}

// A loan's payout is made by the program out of the loan, which names it; the loans' own merge
// keeps one per loan.
bool IsLoanPayout(const TCoreDB& store, const TTransaction& transaction) {
    if (transaction.loanId == 0) return false;
    const TBaseEntry* loan = store.FindEntry(transaction.loanId, kTableGeneral);
    return loan != nullptr && loan->header.typeCode == kTypeLoan &&
           static_cast<const TLoan&>(*loan).payoutTransactionId == transaction.header.id;
}

const TSplit* SplitEntry(const TBaseEntry* entry) {
    return entry != nullptr && entry->header.typeCode == kTypeSplit ? static_cast<const TSplit*>(entry)
                                                                    : nullptr;
}

// One booking of one copy: a plain transaction, or a split with its parts.
struct TBooking {
    const TTransaction* plain = nullptr;
    const TSplit* split = nullptr;
    std::vector<const TTransaction*> parts; // the plain transaction itself, or the split's parts

    const THeader& Header() const { return split != nullptr ? split->header : plain->header; }
    // When the copy last changed it: its newest stamp, the lower id telling equal stamps apart.
    std::pair<uint64_t, uint64_t> Rank() const {
        uint64_t newest = Header().stamp;
        for (const TTransaction* part : parts)
            newest = std::max(newest, part->header.stamp);
        return {newest, ~Header().id};
    }
    std::vector<TPartShape> Shape() const {
        std::vector<TPartShape> shape;
        for (const TTransaction* part : parts)
            shape.emplace_back(part->sourceAccount, part->targetAccount,
                               part->sourceAccount != 0 ? Units(part->amountOut) : 0,
                               part->targetAccount != 0 ? Units(part->amountIn) : 0);
        std::sort(shape.begin(), shape.end());
        return shape;
    }
};

} // namespace

void TBookingsOfMerge::TNoted::Finish() {
    std::sort(ids.begin(), ids.end());
    knownThere.assign(ids.size(), false);
}

void TBookingsOfMerge::TNoted::MarkKnown(uint64_t id) {
    if (const auto at = std::lower_bound(ids.begin(), ids.end(), id); at != ids.end() && *at == id)
        knownThere[static_cast<size_t>(at - ids.begin())] = true;
}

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

uint64_t TBookingsOfMerge::TextIn(const TSplit& split) const {
    switch (where_) {
    case TDataBaseSettings::TBankIdText::CustomText1:
        return split.customText1Id;
    case TDataBaseSettings::TBankIdText::CustomText2:
        return split.customText2Id;
    case TDataBaseSettings::TBankIdText::Description:
        return split.descriptionId;
    case TDataBaseSettings::TBankIdText::Notes:
        return split.commentId;
    case TDataBaseSettings::TBankIdText::None:
        break;
    }
    return 0;
}

uint64_t TBookingsOfMerge::ReferenceText(const TBaseEntry& entry) const {
    const TTransaction* transaction = PlainTransaction(&entry);
    return transaction != nullptr ? TextIn(*transaction) : 0;
}

void TBookingsOfMerge::NoteLocal(const std::vector<TBaseEntry*>& transactions,
                                 const std::vector<TBaseEntry*>& splits) {
    if (where_ == TDataBaseSettings::TBankIdText::None) return;
    for (const TBaseEntry* entry : transactions)
        if (ReferenceText(*entry) != 0) local_.ids.push_back(entry->header.id);
    local_.Finish();
    // Whether a split carries a reference shows only with its parts, after the merge.
    for (const TBaseEntry* entry : splits)
        localSplits_.ids.push_back(entry->header.id);
    localSplits_.Finish();
}

void TBookingsOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    if (where_ == TDataBaseSettings::TBankIdText::None) return;
    const int32_t kind = header.typeCode == kTypeDeletionMarker ? header.layoutVersion : header.typeCode;
    if (kind == kTypeTransaction) {
        local_.MarkKnown(header.id);
        if (entry != nullptr && ReferenceText(*entry) != 0 && !store.FindEntry(header.id, kTableTransactions))
            incoming_.push_back(header.id);
    } else if (kind == kTypeSplit) {
        localSplits_.MarkKnown(header.id);
        if (entry != nullptr && !store.FindEntry(header.id, kTableGeneral))
            incomingSplits_.push_back(header.id);
    }
}

std::vector<TBookingsOfMerge::TDrop>
TBookingsOfMerge::BookingsToDrop(const TCoreDB& store, const std::vector<TBaseEntry*>& transactions,
                                 const TClosedTest& closed) const {
    std::vector<TDrop> drops;
    if ((incoming_.empty() && incomingSplits_.empty()) || (local_.ids.empty() && localSplits_.ids.empty()))
        return drops;
    const TMergeBase* base = store.MergeBaseInUse();
    // What either copy added since the version both shared: an entry of that version was no
    // addition, whatever the other copy did with it since.
    const auto inBase = [&](uint64_t id) { return base != nullptr && base->Find(id) != nullptr; };
    const auto textOf = [&](uint64_t textId) -> std::u16string_view {
        const TCoreDB::TTextRecord* text = textId != 0 ? store.FindText(textId) : nullptr;
        return text != nullptr ? text->text.View() : std::u16string_view();
    };

    // The parts of each split, found once and only when a split may be a booking.
    std::unordered_map<uint64_t, std::vector<const TTransaction*>> partsOf;
    if (!localSplits_.ids.empty() || !incomingSplits_.empty())
        for (const TBaseEntry* entry : transactions)
            if (const auto* t = dynamic_cast<const TTransaction*>(entry); t != nullptr && t->splitId != 0)
                partsOf[t->splitId].push_back(t);

    const auto plainBooking = [&](uint64_t id) -> std::optional<TBooking> {
        if (inBase(id)) return std::nullopt;
        const TTransaction* t = PlainTransaction(store.FindEntry(id, kTableTransactions));
        if (t == nullptr || IsLoanPayout(store, *t)) return std::nullopt;
        return TBooking{t, nullptr, {t}};
    };
    const auto splitBooking = [&](uint64_t id) -> std::optional<TBooking> {
        if (inBase(id)) return std::nullopt;
        const TSplit* split = SplitEntry(store.FindEntry(id, kTableGeneral));
        const auto parts = partsOf.find(id);
        if (split == nullptr || parts == partsOf.end()) return std::nullopt;
        return TBooking{nullptr, split, parts->second};
    };
    // A split's reference is its own, or else the one its parts carry, when they carry one only.
    const auto referenceOf = [&](const TBooking& booking) -> std::u16string {
        if (booking.split == nullptr) return std::u16string(textOf(TextIn(*booking.plain)));
        if (const std::u16string_view own = textOf(TextIn(*booking.split)); !own.empty())
            return std::u16string(own);
        std::u16string_view found;
        for (const TTransaction* part : booking.parts) {
            const std::u16string_view text = textOf(TextIn(*part));
            if (text.empty()) continue;
            if (!found.empty() && found != text) return {};
            found = text;
        }
        return std::u16string(found);
    };
    const auto keyOf = [&](const TBooking& booking) -> std::optional<TBookingKey> {
        std::u16string reference = referenceOf(booking);
        if (reference.empty()) return std::nullopt;
        std::map<uint64_t, int64_t> moves;
        for (const TTransaction* part : booking.parts)
            AddMoves(*part, moves);
        const ADate day = booking.split != nullptr ? booking.split->date : booking.plain->date;
        return TBookingKey{day.count, TNets(moves.begin(), moves.end()), std::move(reference)};
    };

    struct TSides {
        std::vector<TBooking> ours, theirs;
    };
    std::map<TBookingKey, TSides> bookings;
    const auto noteOurs = [&](const TNoted& noted, const auto& make) {
        for (size_t i = 0; i < noted.ids.size(); ++i) {
            if (noted.knownThere[i]) continue;
            if (auto booking = make(noted.ids[i]))
                if (auto key = keyOf(*booking)) bookings[std::move(*key)].ours.push_back(std::move(*booking));
        }
    };
    noteOurs(local_, plainBooking);
    noteOurs(localSplits_, splitBooking);
    bool met = false;
    const auto noteTheirs = [&](const std::vector<uint64_t>& ids, const auto& make) {
        for (uint64_t id : ids) {
            auto booking = make(id);
            if (!booking) continue;
            auto key = keyOf(*booking);
            if (!key) continue;
            const auto found = bookings.find(*key);
            if (found == bookings.end()) continue;
            found->second.theirs.push_back(std::move(*booking));
            met = true;
        }
    };
    noteTheirs(incoming_, plainBooking);
    noteTheirs(incomingSplits_, splitBooking);
    if (!met) return drops;

    // A statement's reference names one booking of its account: a text that more bookings of the
    // account carry (a word typed by hand each time) is none.
    using TCarrier = std::pair<uint64_t, std::u16string>;
    std::map<TCarrier, std::set<uint64_t>> carriers; // the bookings (transactions or splits) carrying it
    for (const auto& [key, sides] : bookings) {
        if (sides.ours.size() != 1 || sides.theirs.size() != 1) continue;
        for (const auto& [account, moved] : std::get<1>(key))
            carriers.emplace(TCarrier(account, std::get<2>(key)), std::set<uint64_t>{});
    }
    if (carriers.empty()) return drops;
    std::set<uint64_t> accounts;
    for (const auto& [carrier, holders] : carriers)
        accounts.insert(carrier.first);
    // Every transaction of the accounts counts, by its own text and by its split's.
    for (const TBaseEntry* entry : transactions) {
        const auto* t = dynamic_cast<const TTransaction*>(entry);
        if (t == nullptr) continue;
        std::u16string_view texts[2] = {textOf(TextIn(*t)), {}};
        if (t->splitId != 0)
            if (const TSplit* split = SplitEntry(store.FindEntry(t->splitId, kTableGeneral)))
                texts[1] = textOf(TextIn(*split));
        const uint64_t holder = t->splitId != 0 ? t->splitId : t->header.id;
        for (const uint64_t account : {t->sourceAccount, t->targetAccount}) {
            if (account == 0 || !accounts.count(account)) continue;
            for (const std::u16string_view text : texts) {
                if (text.empty()) continue;
                const auto carrier = carriers.find(TCarrier(account, std::u16string(text)));
                if (carrier != carriers.end()) carrier->second.insert(holder);
            }
        }
    }
    for (const auto& [bookingKey, sides] : bookings) {
        if (sides.ours.size() != 1 || sides.theirs.size() != 1) continue;
        const TBooking& ours = sides.ours.front();
        const TBooking& theirs = sides.theirs.front();
        const auto& key = bookingKey;
        const bool onlyThese =
            std::all_of(std::get<1>(key).begin(), std::get<1>(key).end(), [&](const auto& move) {
                return carriers.at(TCarrier(move.first, std::get<2>(key))).size() == 2;
            });
        if (!onlyThese || !MayJoinEntries(ours.Header(), theirs.Header())) continue;
        const auto closedToUser = [&](const TBooking& booking) {
            return std::any_of(booking.parts.begin(), booking.parts.end(),
                               [&](const TTransaction* part) { return closed(*part); });
        };
        // Whichever stays, the other one is gone for everyone: a user who may not see or change
        // one of them leaves both to a merge of someone who may.
        if (closedToUser(ours) || closedToUser(theirs)) continue;
        const bool bothSplit = ours.split != nullptr && theirs.split != nullptr;
        const bool differ = (ours.split != nullptr) != (theirs.split != nullptr) ||
                            (bothSplit && ours.Shape() != theirs.Shape());
        bool keepTheirs = ours.Rank() < theirs.Rank();
        // A statement line comes in whole: the copy that split it did so by hand.
        if (differ && !bothSplit) keepTheirs = theirs.split != nullptr;
        const TBooking& gone = keepTheirs ? ours : theirs;
        TDrop drop;
        drop.splitDiffered = differ;
        for (const TTransaction* part : gone.parts)
            drop.entries.emplace_back(kTableTransactions, part->header.id);
        if (gone.split != nullptr) drop.entries.emplace_back(kTableGeneral, gone.split->header.id);
        drops.push_back(std::move(drop));
    }
    return drops;
}

} // namespace tavix
