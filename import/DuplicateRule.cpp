#include "DuplicateRule.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <tuple>
#include <utility>

#include "QuerySupport.h"

namespace ExportUtils {

namespace {

bool SameAmount(double a, double b) {
    // A tolerance compared in decimal terms: 0.0001 apart must still match although the binary
    // difference of the two doubles lies a hair above it.
    return std::fabs(a - b) <= kDuplicateAmountTolerance * (1 + 1e-9);
}

bool SameReference(uint64_t candidate, uint64_t stored) {
    return candidate == 0 || candidate == stored;
}

// Day, accounts and amounts: what a bank's line gives.
bool MatchesBankFigures(const tavix::TTransaction& c, const tavix::TTransaction& e) {
    if (c.date != e.date || c.sourceAccount != e.sourceAccount || c.targetAccount != e.targetAccount)
        return false;
    if (c.sourceAccount != 0 && !SameAmount(c.amountOut, e.amountOut)) return false;
    return c.targetAccount == 0 || SameAmount(c.amountIn, e.amountIn);
}

// A transfer between two accounts is one movement of money, listed in the statement of each with
// that bank's own words and references: by its figures alone it is the transfer the other
// account's statement already brought, and booking it again would double it in both accounts.
bool IsTransfer(const tavix::TTransaction& t) {
    return t.sourceAccount != 0 && t.targetAccount != 0 && t.sourceAccount != t.targetAccount;
}

// A line of one account's statement that names no other account (an income or an expense) against
// a stored transfer of that account: the other account's statement brought the transfer first, and
// this line is its other side. Compared by the day and this account's side alone, as each bank
// words the movement its own way.
bool IsSideOfTransfer(const tavix::TTransaction& c, const tavix::TTransaction& e) {
    if (!IsTransfer(e) || c.date != e.date || (c.sourceAccount == 0) == (c.targetAccount == 0)) return false;
    if (c.sourceAccount != 0)
        return c.sourceAccount == e.sourceAccount && SameAmount(c.amountOut, e.amountOut);
    return c.targetAccount == e.targetAccount && SameAmount(c.amountIn, e.amountIn);
}

// Day, accounts, amounts and references: everything but the texts.
bool MatchesFigures(const tavix::TTransaction& c, const tavix::TTransaction& e) {
    if (!MatchesBankFigures(c, e)) return false;
    return SameReference(c.category, e.category) && SameReference(c.familyMember, e.familyMember) &&
           SameReference(c.payee, e.payee) && SameReference(c.project, e.project);
}

// Texts compare code unit by code unit, except that a line break (CR LF, CR or LF) equals one
// blank: a QIF line cannot hold a break, so the export writes a blank in its place, and a memo of
// two lines must still find itself when the export is read back.
bool SameText(std::u16string_view a, std::u16string_view b) {
    if (a == b) return true;
    // The next unit of a text from position i, a line break read as one blank.
    const auto next = [](std::u16string_view text, std::size_t& i) {
        const char16_t c = text[i++];
        if (c == u'\r' && i < text.size() && text[i] == u'\n') ++i;
        return c == u'\r' || c == u'\n' ? u' ' : c;
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (next(a, i) != next(b, j)) return false;
    return i == a.size() && j == b.size();
}

// The four compared texts of a stored row, read from the row or, for a row kept in the data
// base, from its text table without a copy. A split part's memo arrives in its notes, while a
// stored split keeps its memo as its own description (splitMemo, asked only when needed), so the
// notes of a candidate part also match the memo of the stored part's split.
template <typename TextOf, typename SplitMemo>
bool MatchesTexts(const tavix::TTransaction& c, TextOf&& stored, SplitMemo&& splitMemo,
                  TCompared bankId = TCompared::None) {
    const auto same = [&](const std::u16string& candidate, int slot) {
        return candidate.empty() || SameText(candidate, stored(slot)) ||
               (slot == 1 && SameText(candidate, splitMemo()));
    };
    switch (bankId) {
    case TCompared::Description:
        return same(c.description, 0);
    case TCompared::Notes:
        return same(c.comment, 1);
    case TCompared::CustomText1:
        return same(c.customText1, 2);
    case TCompared::CustomText2:
        return same(c.customText2, 3);
    case TCompared::None:
        break;
    }
    return same(c.description, 0) && same(c.comment, 1) && same(c.customText1, 2) && same(c.customText2, 3);
}

std::u16string_view HeldText(const tavix::TTransaction& e, int slot) {
    switch (slot) {
    case 0:
        return e.description;
    case 1:
        return e.comment;
    case 2:
        return e.customText1;
    default:
        return e.customText2;
    }
}

std::u16string_view TextInStore(const tavix::TTavixDB& db, uint64_t id) {
    const auto* record = db.FindText(id);
    return record != nullptr ? record->text.View() : std::u16string_view();
}

std::u16string_view StoredText(const tavix::TTavixDB& db, const tavix::TTransaction& e, int slot) {
    switch (slot) {
    case 0:
        return TextInStore(db, e.descriptionId);
    case 1:
        return TextInStore(db, e.commentId);
    case 2:
        return TextInStore(db, e.customText1Id);
    default:
        return TextInStore(db, e.customText2Id);
    }
}

// The memo of the split a stored part belongs to: its description.
std::u16string_view SplitMemoInStore(const tavix::TTavixDB& db, uint64_t splitId) {
    const tavix::TBaseEntry* split = db.FindEntry(splitId, tavix::kTableGeneral);
    if (split == nullptr || split->header.typeCode != tavix::kTypeSplit) return {};
    const auto& held = static_cast<const tavix::TSplit&>(*split);
    return held.description.empty() ? TextInStore(db, held.descriptionId) : held.description;
}

std::tuple<int32_t, uint64_t, uint64_t> KeyOf(const tavix::TTransaction& t) {
    return {t.date.count, t.sourceAccount, t.targetAccount};
}

// How much of the match a candidate decides: references and texts it names.
int NamedFields(const tavix::TTransaction& t) {
    return (t.category != 0) + (t.familyMember != 0) + (t.payee != 0) + (t.project != 0) +
           !t.description.empty() + !t.comment.empty() + !t.customText1.empty() + !t.customText2.empty();
}

// Every account's transactions of the candidates' date span (today when there are none), wider
// by the days a line with the bank's id may lie from its stored transaction.
tavix::TTransactionQuery SpanQuery(const std::vector<TImportCandidate>& candidates) {
    tavix::TTransactionQuery query;
    query.firstDay = query.lastDay = tavix::ADate::Today();
    if (!candidates.empty()) {
        const auto [first, last] = std::minmax_element(
            candidates.begin(), candidates.end(), [](const TImportCandidate& a, const TImportCandidate& b) {
                return a.transaction.date < b.transaction.date;
            });
        query.firstDay = first->transaction.date;
        query.lastDay = last->transaction.date;
        if (std::any_of(candidates.begin(), candidates.end(),
                        [](const TImportCandidate& c) { return c.bankId != TCompared::None; })) {
            query.firstDay.count -= kBankIdDays;
            query.lastDay.count += kBankIdDays;
        }
    }
    return query;
}

} // namespace

bool MatchesStored(const tavix::TTransaction& c, const tavix::TTransaction& e) {
    if (IsSideOfTransfer(c, e)) return true;
    if (IsTransfer(c)) return MatchesBankFigures(c, e);
    return MatchesFigures(c, e) &&
           MatchesTexts(
               c, [&](int slot) { return HeldText(e, slot); }, [] { return std::u16string_view(); });
}

bool IsDuplicate(const tavix::TTransaction& candidate, const std::vector<tavix::TTransaction>& comparison) {
    for (const tavix::TTransaction& stored : comparison)
        if (MatchesStored(candidate, stored)) return true;
    return false;
}

TDuplicateIndex::TDuplicateIndex(const std::vector<tavix::TTransaction>& comparison,
                                 const tavix::TTavixDB* splitsIn)
    : db_(splitsIn) {
    stored_.reserve(comparison.size());
    for (const tavix::TTransaction& t : comparison)
        stored_.push_back({KeyOf(t), &t, true, false});
    Sort();
}

TDuplicateIndex::TDuplicateIndex(tavix::TTransactionRefs rows, const tavix::TTavixDB& db)
    : rows_(std::move(rows)), db_(&db) {
    stored_.reserve(rows_.rows.size());
    for (const tavix::TTransactionRef& ref : rows_.rows)
        // An occurrence of a schedule is made up by the query and holds its own texts.
        stored_.push_back(
            {KeyOf(*ref.entry), ref.entry, rows_.textsLoaded || ref.entry->isOccurrence != 0, false});
    Sort();
}

void TDuplicateIndex::Sort() {
    std::stable_sort(stored_.begin(), stored_.end(), [](const Stored& a, const Stored& b) {
        return std::tie(a.key, a.hidden) < std::tie(b.key, b.hidden);
    });
    transferSides_.clear();
    for (std::size_t at = 0; at < stored_.size(); ++at) {
        const auto& [day, source, target] = stored_[at].key;
        if (source == 0 || target == 0 || source == target) continue;
        transferSides_.push_back({{day, source, false}, at});
        transferSides_.push_back({{day, target, true}, at});
    }
    // Stable: within one day and side the rows keep the order of stored_.
    std::stable_sort(transferSides_.begin(), transferSides_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::pair<std::vector<TDuplicateIndex::TransferSide>::const_iterator,
          std::vector<TDuplicateIndex::TransferSide>::const_iterator>
TDuplicateIndex::TransferSides(const tavix::TTransaction& candidate) const {
    if ((candidate.sourceAccount == 0) == (candidate.targetAccount == 0))
        return {transferSides_.end(), transferSides_.end()};
    const bool entering = candidate.targetAccount != 0;
    const std::tuple<int32_t, uint64_t, bool> key{
        candidate.date.count, entering ? candidate.targetAccount : candidate.sourceAccount, entering};
    return std::equal_range(transferSides_.begin(), transferSides_.end(), TransferSide{key, 0},
                            [](const TransferSide& a, const TransferSide& b) { return a.first < b.first; });
}

void TDuplicateIndex::TakeInHiddenFromUser(tavix::TTavixDB& db, tavix::ADate first, tavix::ADate last) {
    if (db.currentUser == 0) return;
    if (last < first) std::swap(first, last);
    // The rows the user's own query leaves out: hidden by their own marks, or by their accounts
    // or references as the query judges them.
    tavix::HiddenRowTest hiddenByReference(db);
    std::vector<tavix::TBaseEntry*> all;
    {
        // Listed as the administrator, who sees every row; the tests below are the user's.
        const uint64_t user = std::exchange(db.currentUser, 0);
        db.ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, all);
        db.currentUser = user;
    }
    const std::size_t before = stored_.size();
    for (const tavix::TBaseEntry* entry : all) {
        const auto& row = static_cast<const tavix::TTransaction&>(*entry);
        if (row.date < first || last < row.date) continue;
        if (!db.IsHiddenForCurrentUser(row.header) && !hiddenByReference.Rejects(row)) continue;
        stored_.push_back({KeyOf(row), &row, false, false, true});
    }
    if (stored_.size() != before) Sort();
}

bool TDuplicateIndex::Matches(const tavix::TTransaction& candidate, const Stored& stored,
                              TCompared bankId) const {
    const tavix::TTransaction& e = *stored.row;
    if (stored.hidden || IsTransfer(candidate)) return MatchesBankFigures(candidate, e);
    if (!MatchesFigures(candidate, e)) return false;
    const auto splitMemo = [&]() -> std::u16string_view {
        if (candidate.splitId == 0 || e.splitId == 0 || db_ == nullptr) return {};
        return SplitMemoInStore(*db_, e.splitId);
    };
    if (stored.textsHeld || db_ == nullptr)
        return MatchesTexts(
            candidate, [&](int slot) { return HeldText(e, slot); }, splitMemo, bankId);
    return MatchesTexts(
        candidate, [&](int slot) { return StoredText(*db_, e, slot); }, splitMemo, bankId);
}

std::vector<TDuplicateIndex::Stored>::const_iterator
TDuplicateIndex::FirstOfKey(const tavix::TTransaction& candidate) const {
    return std::lower_bound(stored_.begin(), stored_.end(), KeyOf(candidate),
                            [](const Stored& s, const auto& key) { return s.key < key; });
}

bool TDuplicateIndex::IsDuplicate(const tavix::TTransaction& candidate) const {
    const auto key = KeyOf(candidate);
    for (auto at = FirstOfKey(candidate); at != stored_.end() && at->key == key; ++at)
        if (Matches(candidate, *at, TCompared::None)) return true;
    for (auto [at, end] = TransferSides(candidate); at != end; ++at)
        if (IsSideOfTransfer(candidate, *stored_[at->second].row)) return true;
    return false;
}

template <typename Takes>
bool TDuplicateIndex::ClaimFirstOfKey(const tavix::TTransaction& line, Takes&& takes) {
    const auto key = KeyOf(line);
    for (auto at = stored_.begin() + (FirstOfKey(line) - stored_.cbegin());
         at != stored_.end() && at->key == key; ++at)
        if (!at->claimed && takes(*at)) {
            at->claimed = true;
            return true;
        }
    return false;
}

bool TDuplicateIndex::Claim(const tavix::TTransaction& candidate) {
    return Claim(candidate, TCompared::None);
}

bool TDuplicateIndex::Claim(const tavix::TTransaction& candidate, TCompared bankId) {
    if (ClaimFirstOfKey(candidate, [&](const Stored& stored) { return Matches(candidate, stored, bankId); }))
        return true;
    // Only then the other side of a transfer, so that a stored line of the account's own kind
    // goes to the line alike it.
    for (auto [at, end] = TransferSides(candidate); at != end; ++at) {
        Stored& stored = stored_[at->second];
        if (!stored.claimed && IsSideOfTransfer(candidate, *stored.row)) {
            stored.claimed = true;
            return true;
        }
    }
    return false;
}

bool TDuplicateIndex::ClaimOnAnotherDay(const tavix::TTransaction& candidate, TCompared bankId) {
    // A line of one account that holds its id; a transfer is matched by its figures alone.
    if (bankId == TCompared::None || IsTransfer(candidate) ||
        HeldText(candidate, static_cast<int>(bankId)).empty())
        return false;
    tavix::TTransaction moved = candidate;
    for (int32_t apart = 1; apart <= kBankIdDays; ++apart)
        for (const int32_t day : {candidate.date.count - apart, candidate.date.count + apart}) {
            moved.date.count = day;
            if (ClaimFirstOfKey(moved, [&](const Stored& stored) {
                    return !stored.hidden && Matches(moved, stored, bankId);
                }))
                return true;
        }
    return false;
}

TDuplicateIndex::TStoredSides TDuplicateIndex::ClaimSidesOfTransfer(const tavix::TTransaction& transfer) {
    TStoredSides found;
    if (!IsTransfer(transfer)) return found;
    const auto claim = [&](const tavix::TTransaction& side) {
        return ClaimFirstOfKey(side,
                               [&](const Stored& stored) { return MatchesBankFigures(side, *stored.row); });
    };
    tavix::TTransaction side = transfer;
    side.targetAccount = 0;
    found.withdraw = claim(side);
    side = transfer;
    side.sourceAccount = 0;
    found.target = claim(side);
    return found;
}

void CollectComparisonList(tavix::TTavixDB& db, uint64_t displayCurrency,
                           const std::vector<TImportCandidate>& candidates,
                           std::vector<tavix::TTransaction>& comparison) {
    const tavix::TTransactionQuery query = SpanQuery(candidates);
    db.QueryTransactions(comparison, displayCurrency, query);
}

bool MarkDuplicates(std::vector<TImportCandidate>& candidates, TDuplicateIndex& index,
                    const DuplicateProgress& progress) {
    // The order in which the lines take their stored transactions: a line that would match only
    // a fuller stored transaction must not find it taken by a line that leaves fields open.
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<int> named(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        named[i] = candidates[i].Guessed() ? -1 : NamedFields(candidates[i].transaction);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return named[a] > named[b]; });
    for (std::size_t done = 0; done < order.size(); ++done) {
        if (progress && done % 256 == 0 && !progress(done)) return false;
        TImportCandidate& candidate = candidates[order[done]];
        candidate.duplicate = index.Claim(candidate.transaction, candidate.bankId);
        candidate.selected = !candidate.Guessed() && !candidate.duplicate;
    }
    // A line with the bank's id that found nothing on its day looks for its id on the days around,
    // once every line had its own day: a stored line of its day is never taken from another line.
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        if (candidate.duplicate || candidate.Guessed()) continue;
        candidate.duplicate = index.ClaimOnAnotherDay(candidate.transaction, candidate.bankId);
        candidate.selected = !candidate.duplicate;
    }
    // Last, a transfer whose sides the statements of its accounts brought as lines of their own:
    // those go first to the lines alike them. A split part stays whole, as its split books it.
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        tavix::TTransaction& t = candidate.transaction;
        if (candidate.duplicate || candidate.Guessed() || t.splitId != 0) continue;
        const TDuplicateIndex::TStoredSides sides = index.ClaimSidesOfTransfer(t);
        if (sides.withdraw && sides.target) {
            candidate.duplicate = true;
            candidate.selected = false;
        } else if (sides.withdraw) {
            candidate.sideStoredIn = std::exchange(t.sourceAccount, 0);
            t.amountOut = 0;
        } else if (sides.target) {
            candidate.sideStoredIn = std::exchange(t.targetAccount, 0);
            t.amountIn = 0;
        }
    }
    return !progress || progress(candidates.size());
}

void MarkDuplicates(std::vector<TImportCandidate>& candidates,
                    const std::vector<tavix::TTransaction>& comparison, tavix::TTavixDB* db) {
    TDuplicateIndex index(comparison, db);
    if (db != nullptr) {
        const tavix::TTransactionQuery span = SpanQuery(candidates);
        index.TakeInHiddenFromUser(*db, span.firstDay, span.lastDay);
    }
    (void)MarkDuplicates(candidates, index);
}

bool MarkDuplicates(tavix::TTavixDB& db, uint64_t displayCurrency, std::vector<TImportCandidate>& candidates,
                    const DuplicateProgress& progress) {
    const tavix::TTransactionQuery query = SpanQuery(candidates);
    tavix::TTransactionRefs rows;
    db.QueryTransactionRefs(rows, displayCurrency, query);
    TDuplicateIndex index(std::move(rows), db);
    index.TakeInHiddenFromUser(db, query.firstDay, query.lastDay);
    return MarkDuplicates(candidates, index, progress);
}

} // namespace ExportUtils
