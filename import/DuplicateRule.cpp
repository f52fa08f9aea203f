#include "DuplicateRule.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CategoryPaths.h"
#include "QuerySupport.h"
#include "StatementExport.h"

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
// The text in the payee slot also matches where payeeNamed says the stored payee has that name.
template <typename TextOf, typename SplitMemo, typename PayeeNamed>
bool MatchesTexts(const tavix::TTransaction& c, TextOf&& stored, SplitMemo&& splitMemo, TCompared bankId,
                  TCompared payeeIn, PayeeNamed&& payeeNamed) {
    const auto same = [&](const std::u16string& candidate, int slot) {
        return candidate.empty() || SameText(candidate, stored(slot)) ||
               (slot == 1 && SameText(candidate, splitMemo())) ||
               (slot == static_cast<int>(payeeIn) && payeeNamed(candidate));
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

// Whether the upper-cased text holds the upper-cased name as a word of its own: "SAVINGS" in
// "TRANSFER FROM SAVINGS 4711", not in "SAVINGSPLAN".
bool NamesWord(std::u16string_view text, std::u16string_view name) {
    const auto inWord = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80;
    };
    for (std::size_t at = text.find(name); at != std::u16string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !inWord(text[at - 1])) && (end == text.size() || !inWord(text[end]))) return true;
    }
    return false;
}

// A name as a payee's is compared: letter case and blanks aside, as banks pad and wrap them.
std::u16string ComparedName(std::u16string_view text) {
    std::u16string name = UpperCaseName(text);
    std::erase_if(name, [](char16_t c) { return c <= u' ' || c == u'\u00a0'; });
    return name;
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
// by the days a transfer's other side, or a line with the bank's id, may lie from its stored
// transaction.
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
        const int32_t wider =
            std::any_of(candidates.begin(), candidates.end(),
                        [](const TImportCandidate& c) { return c.bankId != TCompared::None; })
                ? std::max(kBankIdDays, kTransferDays)
                : kTransferDays;
        query.firstDay.count -= wider;
        query.lastDay.count += wider;
    }
    return query;
}

// The account of a statement line: the one the money leaves, or else the one it comes into.
uint64_t LineAccount(const tavix::TTransaction& t) {
    return t.sourceAccount != 0 ? t.sourceAccount : t.targetAccount;
}

// The bank's id of a line as the statement's ids are weighed: none for a line without one, a
// guessed line, a posted line held beside its pending one, or a side of a transfer.
std::u16string_view BankIdOf(const TImportCandidate& candidate) {
    const tavix::TTransaction& t = candidate.transaction;
    if (candidate.bankId == TCompared::None || candidate.Guessed() || candidate.postedLater || IsTransfer(t))
        return {};
    return HeldText(t, static_cast<int>(candidate.bankId));
}

// The accounts whose lines in the statement carry ids that are not the bank's own for each line:
// a count of the download's lines (each a whole number no larger than how many lines of the
// account carry one), which names another line in the next download, or an id that two lines
// share, as a file that writes one word for every line does.
std::unordered_set<uint64_t> AccountsWithoutOwnIds(const std::vector<TImportCandidate>& candidates) {
    struct Ids {
        std::unordered_set<std::u16string_view> seen;
        uint64_t largest = 0;
        bool counted = true;
        bool shared = false;
    };
    std::unordered_map<uint64_t, Ids> accounts;
    for (const TImportCandidate& candidate : candidates) {
        const std::u16string_view id = BankIdOf(candidate);
        if (id.empty()) continue;
        Ids& ids = accounts[LineAccount(candidate.transaction)];
        ids.shared = ids.shared || !ids.seen.insert(id).second;
        uint64_t value = 0;
        for (const char16_t c : id) {
            if (c < u'0' || c > u'9' || value > 1'000'000'000) {
                ids.counted = false;
                break;
            }
            value = value * 10 + static_cast<uint64_t>(c - u'0');
        }
        ids.largest = std::max(ids.largest, value);
    }
    std::unordered_set<uint64_t> without;
    for (const auto& [account, ids] : accounts)
        if (ids.shared || (ids.counted && ids.largest <= ids.seen.size())) without.insert(account);
    return without;
}

} // namespace

bool MatchesStored(const tavix::TTransaction& c, const tavix::TTransaction& e) {
    if (IsSideOfTransfer(c, e)) return true;
    if (IsTransfer(c)) return MatchesBankFigures(c, e);
    return MatchesFigures(c, e) &&
           MatchesTexts(
               c, [&](int slot) { return HeldText(e, slot); }, [] { return std::u16string_view(); },
               TCompared::None, TCompared::None, [](std::u16string_view) { return false; });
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
    return TransferSides(candidate.date.count, entering ? candidate.targetAccount : candidate.sourceAccount,
                         entering);
}

std::pair<std::vector<TDuplicateIndex::TransferSide>::const_iterator,
          std::vector<TDuplicateIndex::TransferSide>::const_iterator>
TDuplicateIndex::TransferSides(int32_t day, uint64_t account, bool entering) const {
    const std::tuple<int32_t, uint64_t, bool> key{day, account, entering};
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

bool TDuplicateIndex::Matches(const tavix::TTransaction& candidate, const Stored& stored, TCompared bankId,
                              TCompared payeeIn) const {
    const tavix::TTransaction& e = *stored.row;
    if (stored.hidden || IsTransfer(candidate)) return MatchesBankFigures(candidate, e);
    if (!MatchesFigures(candidate, e)) return false;
    const auto splitMemo = [&]() -> std::u16string_view {
        if (candidate.splitId == 0 || e.splitId == 0 || db_ == nullptr) return {};
        return SplitMemoInStore(*db_, e.splitId);
    };
    // As the payee's path would have been looked up, had the statement been read with payees.
    const auto payeeNamed = [&](std::u16string_view text) {
        return e.payee != 0 && db_ != nullptr &&
               UpperCaseName(CategoryPath(*db_, e.payee)) == UpperCaseName(text);
    };
    if (stored.textsHeld || db_ == nullptr)
        return MatchesTexts(
            candidate, [&](int slot) { return HeldText(e, slot); }, splitMemo, bankId, payeeIn, payeeNamed);
    return MatchesTexts(
        candidate, [&](int slot) { return StoredText(*db_, e, slot); }, splitMemo, bankId, payeeIn,
        payeeNamed);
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
        if (!at->claimed && at->sidesTaken == 0 && takes(*at)) {
            at->claimed = true;
            return true;
        }
    return false;
}

template <typename Takes>
bool TDuplicateIndex::ClaimOnDaysAround(const tavix::TTransaction& line, Takes&& takes) {
    tavix::TTransaction moved = line;
    for (int32_t apart = 1; apart <= kBankIdDays; ++apart)
        for (const int32_t day : {line.date.count - apart, line.date.count + apart}) {
            moved.date.count = day;
            if (ClaimFirstOfKey(moved, [&](const Stored& stored) { return takes(moved, stored); }))
                return true;
        }
    return false;
}

bool TDuplicateIndex::Claim(const tavix::TTransaction& candidate) {
    return Claim(candidate, TCompared::None);
}

bool TDuplicateIndex::Claim(const tavix::TTransaction& candidate, TCompared bankId, TCompared payeeIn) {
    return ClaimFirstOfKey(candidate,
                           [&](const Stored& stored) { return Matches(candidate, stored, bankId, payeeIn); });
}

bool TDuplicateIndex::ClaimTransferByItsSide(const tavix::TTransaction& candidate, uint64_t account) {
    if (!IsTransfer(candidate) || (account != candidate.sourceAccount && account != candidate.targetAccount))
        return false;
    const bool leaves = account == candidate.sourceAccount;
    return ClaimFirstOfKey(candidate, [&](const Stored& stored) {
        const tavix::TTransaction& e = *stored.row;
        return leaves ? SameAmount(candidate.amountOut, e.amountOut)
                      : SameAmount(candidate.amountIn, e.amountIn);
    });
}

bool TDuplicateIndex::ClaimOnAnotherDay(const tavix::TTransaction& candidate, TCompared bankId) {
    // A line of one account that holds its id; a transfer is matched by its figures alone.
    if (bankId == TCompared::None || IsTransfer(candidate) ||
        HeldText(candidate, static_cast<int>(bankId)).empty())
        return false;
    return ClaimOnDaysAround(candidate, [&](const tavix::TTransaction& moved, const Stored& stored) {
        return !stored.hidden && Matches(moved, stored, bankId);
    });
}

bool TDuplicateIndex::ClaimByPayeeText(const tavix::TTransaction& candidate, std::u16string_view payeeText,
                                       TCompared bankId) {
    if (IsTransfer(candidate) || candidate.splitId != 0) return false;
    const bool carriesId =
        bankId != TCompared::None && !HeldText(candidate, static_cast<int>(bankId)).empty();
    // The line's names, worked out once a stored line of its figures is met: most lines of a new
    // statement meet none.
    std::u16string payee, description, notes;
    bool namesKnown = false;
    // A reference both name must be the same: one format of a bank brings categories, another none.
    const auto sameReference = [](uint64_t c, uint64_t e) { return c == 0 || e == 0 || c == e; };
    return ClaimFirstOfKey(candidate, [&](const Stored& stored) {
        const tavix::TTransaction& e = *stored.row;
        if (stored.hidden || e.splitId != 0 || !MatchesBankFigures(candidate, e) ||
            !sameReference(candidate.category, e.category) ||
            !sameReference(candidate.familyMember, e.familyMember) ||
            !sameReference(candidate.project, e.project) || !sameReference(candidate.payee, e.payee))
            return false;
        if (carriesId && !TextOf(stored, static_cast<int>(bankId)).empty()) return false;
        if (!std::exchange(namesKnown, true)) {
            payee = ComparedName(payeeText);
            description = ComparedName(candidate.description);
            notes = ComparedName(candidate.comment);
        }
        const std::u16string storedPayee =
            e.payee != 0 && db_ != nullptr ? ComparedName(CategoryPath(*db_, e.payee)) : std::u16string();
        const std::u16string storedTexts[2] = {ComparedName(TextOf(stored, 0)),
                                               ComparedName(TextOf(stored, 1))};
        const bool named = (!payee.empty() &&
                            (payee == storedPayee || payee == storedTexts[0] || payee == storedTexts[1])) ||
                           (!storedPayee.empty() && (storedPayee == description || storedPayee == notes));
        if (!named) return false;
        // Texts of one field that both fill and that differ, neither of them the payee's name, are
        // two lines' own words (another memo).
        const auto isPayee = [&](const std::u16string& text) {
            return (!payee.empty() && text == payee) || (!storedPayee.empty() && text == storedPayee);
        };
        const std::u16string* mine[2] = {&description, &notes};
        for (int slot = 0; slot < 2; ++slot) {
            const std::u16string& c = *mine[slot];
            const std::u16string& s = storedTexts[slot];
            if (!c.empty() && !s.empty() && c != s && !isPayee(c) && !isPayee(s)) return false;
        }
        return true;
    });
}

bool TDuplicateIndex::ClaimSameIdOtherFigures(const tavix::TTransaction& candidate, TCompared bankId,
                                              double& bookedAmount, bool otherDays) {
    if (bankId == TCompared::None || IsTransfer(candidate)) return false;
    const std::u16string_view id = HeldText(candidate, static_cast<int>(bankId));
    if (id.empty()) return false;
    // A line hidden from the user is taken by the id as well: booked under a category closed to
    // him, the payment is still one of the account he shares, and booking its pending line again
    // would count it twice there. Of it only the taking shows, never its amount.
    const Stored* found = nullptr;
    const auto sameId = [&](const Stored& stored) {
        if (!SameText(id, TextOf(stored, static_cast<int>(bankId)))) return false;
        found = &stored;
        return true;
    };
    // The days around are asked after every line was asked on its own day, where it found nothing.
    if (!(otherDays ? ClaimOnDaysAround(candidate, [&](const tavix::TTransaction&,
                                                       const Stored& stored) { return sameId(stored); })
                    : ClaimFirstOfKey(candidate, sameId)))
        return false;
    const tavix::TTransaction& booked = found->hidden ? candidate : *found->row;
    bookedAmount = candidate.sourceAccount != 0 ? booked.amountOut : booked.amountIn;
    return true;
}

bool TDuplicateIndex::ClaimReplacedId(const tavix::TTransaction& candidate, TCompared bankId,
                                      const std::function<bool(std::u16string_view id)>& listed,
                                      int32_t firstDay) {
    if (bankId == TCompared::None || IsTransfer(candidate)) return false;
    const int slot = static_cast<int>(bankId);
    const std::u16string_view id = HeldText(candidate, slot);
    if (id.empty()) return false;
    tavix::TTransaction moved = candidate;
    for (int32_t apart = 0; apart <= kBankIdDays && candidate.date.count - apart >= firstDay; ++apart) {
        moved.date.count = candidate.date.count - apart;
        // One hidden from the user is taken too, as a booking of the account he shares that the
        // posted line would count twice; only its id is read, to see the statement no longer lists it.
        if (ClaimFirstOfKey(moved, [&](const Stored& stored) {
                if (!MatchesBankFigures(moved, *stored.row)) return false;
                const std::u16string_view storedId = TextOf(stored, slot);
                return !storedId.empty() && !SameText(storedId, id) && !listed(storedId);
            }))
            return true;
    }
    return false;
}

std::u16string_view TDuplicateIndex::TextOf(const Stored& stored, int slot) const {
    if (stored.textsHeld || db_ == nullptr) return HeldText(*stored.row, slot);
    return StoredText(*db_, *stored.row, slot);
}

std::u16string TDuplicateIndex::AccountName(uint64_t account) const {
    const auto* found =
        db_ != nullptr ? dynamic_cast<const tavix::TAccount*>(db_->FindEntry(account, tavix::kTableGeneral))
                       : nullptr;
    if (found == nullptr) return {};
    return found->name.empty() ? std::u16string(TextInStore(*db_, found->nameTextId)) : found->name;
}

int TDuplicateIndex::Resemblance(const tavix::TTransaction& line, const Stored& stored, uint64_t otherAccount,
                                 bool lineNames) const {
    if (stored.hidden) return 0; // what it holds beyond its figures is not the user's to compare
    int score = line.payee != 0 && line.payee == stored.row->payee;
    bool shared = false;
    for (const std::u16string_view mine :
         {std::u16string_view(line.description), std::u16string_view(line.comment)}) {
        if (mine.empty()) continue;
        const std::u16string upper = UpperCaseName(mine);
        for (const int slot : {0, 1})
            shared = shared || UpperCaseName(TextOf(stored, slot)) == upper;
    }
    score += shared;
    // The line of the account's own statement that names the account the money went to or came from.
    const std::u16string name = UpperCaseName(AccountName(otherAccount));
    for (int slot = 0; slot < 4 && !name.empty(); ++slot)
        if (NamesWord(UpperCaseName(lineNames ? HeldText(line, slot) : TextOf(stored, slot)), name)) {
            ++score;
            break;
        }
    return score;
}

struct TDuplicateIndex::SidePair {
    int score;          // how alike the two are (Resemblance)
    int32_t apart;      // days between the debit and the credit
    std::size_t rank;   // the line's place in the order of the marking
    std::size_t line;   // in the candidates
    bool leaves;        // the side of the line: the money leaves its withdraw account
    std::size_t stored; // in stored_

    std::size_t LineSide() const { return line * 2 + (leaves ? 0 : 1); }
    std::size_t StoredSide() const { return stored * 2 + (leaves ? 0 : 1); }
};

void TDuplicateIndex::AddSidePairs(const std::vector<TImportCandidate>& candidates, std::size_t line,
                                   std::size_t rank, std::vector<SidePair>& pairs) const {
    const tavix::TTransaction& t = candidates[line].transaction;
    if (IsTransfer(t)) {
        if (t.splitId != 0) return; // a split part stays whole, as its split books it
        // Its withdraw side against stored lines leaving that account on its day or before, its
        // target side against stored lines entering the other on its day or after.
        for (const bool leaves : {true, false}) {
            tavix::TTransaction side = t;
            (leaves ? side.targetAccount : side.sourceAccount) = 0;
            const uint64_t other = leaves ? t.targetAccount : t.sourceAccount;
            for (int32_t apart = 0; apart <= kTransferDays; ++apart) {
                side.date.count = t.date.count + (leaves ? -apart : apart);
                const auto key = KeyOf(side);
                for (auto at = FirstOfKey(side); at != stored_.end() && at->key == key; ++at)
                    if (!at->claimed && MatchesBankFigures(side, *at->row))
                        pairs.push_back({Resemblance(t, *at, other, false), apart, rank, line, leaves,
                                         static_cast<std::size_t>(at - stored_.begin())});
            }
        }
        return;
    }
    if ((t.sourceAccount == 0) == (t.targetAccount == 0) || transferSides_.empty()) return;
    // Against stored transfers leaving its account on its day or after, or entering it on its day
    // or before.
    const bool leaves = t.sourceAccount != 0;
    const uint64_t account = leaves ? t.sourceAccount : t.targetAccount;
    const double amount = leaves ? t.amountOut : t.amountIn;
    for (int32_t apart = 0; apart <= kTransferDays; ++apart) {
        const int32_t day = t.date.count + (leaves ? apart : -apart);
        for (auto [at, end] = TransferSides(day, account, !leaves); at != end; ++at) {
            const Stored& stored = stored_[at->second];
            if (stored.claimed || (stored.sidesTaken & (leaves ? 1 : 2)) != 0 ||
                !SameAmount(amount, leaves ? stored.row->amountOut : stored.row->amountIn))
                continue;
            const uint64_t other = leaves ? stored.row->targetAccount : stored.row->sourceAccount;
            pairs.push_back({Resemblance(t, stored, other, true), apart, rank, line, leaves, at->second});
        }
    }
}

void TDuplicateIndex::ClaimTransferSides(std::vector<TImportCandidate>& candidates,
                                         const std::vector<std::size_t>& order) {
    std::vector<SidePair> pairs;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const TImportCandidate& candidate = candidates[order[rank]];
        if (!candidate.duplicate && !candidate.Guessed()) AddSidePairs(candidates, order[rank], rank, pairs);
    }
    if (pairs.empty()) return;
    // How many pairs each side of a line and each stored side is in: a pair days apart that
    // nothing makes alike is taken only where it is the one pair of both.
    std::unordered_map<std::size_t, int> lineSides, storedSides;
    for (const SidePair& pair : pairs) {
        ++lineSides[pair.LineSide()];
        ++storedSides[pair.StoredSide()];
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const SidePair& x, const SidePair& y) {
        if (x.score != y.score) return x.score > y.score;
        if (x.apart != y.apart) return x.apart < y.apart;
        return x.rank < y.rank;
    });
    std::unordered_set<std::size_t> taken; // sides of lines
    for (const SidePair& pair : pairs) {
        Stored& stored = stored_[pair.stored];
        const uint8_t side = pair.leaves ? 1 : 2;
        if (taken.count(pair.LineSide()) != 0 || stored.claimed || (stored.sidesTaken & side) != 0) continue;
        if (pair.apart != 0 && pair.score == 0 &&
            (lineSides[pair.LineSide()] > 1 || storedSides[pair.StoredSide()] > 1))
            continue;
        taken.insert(pair.LineSide());
        if (IsTransfer(*stored.row))
            stored.sidesTaken |= side;
        else
            stored.claimed = true;
    }
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        tavix::TTransaction& t = candidate.transaction;
        const bool withdraw = taken.count(at * 2) != 0;
        const bool target = taken.count(at * 2 + 1) != 0;
        if (!withdraw && !target) continue;
        if (!IsTransfer(t) || (withdraw && target)) {
            candidate.duplicate = true;
            candidate.selected = false;
        } else if (withdraw) {
            candidate.sideStoredIn = std::exchange(t.sourceAccount, 0);
            t.amountOut = 0;
        } else {
            candidate.sideStoredIn = std::exchange(t.targetAccount, 0);
            t.amountIn = 0;
        }
    }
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
        candidate.bookedAmount.reset();
        // A pending line stands aside for the line its statement's successor posted: that one
        // takes what the data base holds of the payment.
        if (candidate.postedLater) {
            candidate.duplicate = true;
            candidate.selected = false;
            continue;
        }
        candidate.duplicate = index.Claim(candidate.transaction, candidate.bankId, candidate.payeeIn);
        candidate.selected = !candidate.Guessed() && !candidate.duplicate;
    }
    // A transfer of which the statement gives one account's amount alone finds the stored transfer
    // by that side once every line took what it matches whole: its other amount is the rate's.
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        if (candidate.duplicate || candidate.Guessed() || candidate.amountReadIn == 0) continue;
        candidate.duplicate = index.ClaimTransferByItsSide(candidate.transaction, candidate.amountReadIn);
        candidate.selected = !candidate.duplicate;
    }
    // A line with the bank's id that found nothing on its day looks for its id on the days around,
    // once every line had its own day: a stored line of its day is never taken from another line.
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        if (candidate.duplicate || candidate.Guessed()) continue;
        candidate.duplicate = index.ClaimOnAnotherDay(candidate.transaction, candidate.bankId);
        candidate.selected = !candidate.duplicate;
    }
    // A line the bank re-sent under its id with the amount or references changed: held for the
    // user, not booked twice unasked. On its own day first; on the days around only where the
    // account's ids are the bank's own for each line, as one that numbers each download's lines
    // from 1 gives other lines of other days the same id, while two downloads that list a day
    // list its lines alike.
    const std::unordered_set<uint64_t> withoutOwnIds = AccountsWithoutOwnIds(candidates);
    for (const bool otherDays : {false, true})
        for (const std::size_t at : order) {
            TImportCandidate& candidate = candidates[at];
            if (candidate.duplicate || candidate.Guessed()) continue;
            const tavix::TTransaction& t = candidate.transaction;
            if (otherDays && withoutOwnIds.count(LineAccount(t)) != 0) continue;
            double booked = 0;
            if (!index.ClaimSameIdOtherFigures(t, candidate.bankId, booked, otherDays)) continue;
            candidate.duplicate = true;
            candidate.selected = false;
            if (!SameAmount(t.sourceAccount != 0 ? t.amountOut : t.amountIn, booked))
                candidate.bookedAmount = booked;
        }
    // What a line whose bank gave it a new id when it posted it needs, known before the sides of
    // transfers take lines by their figures: the ids the statement lists, the first day it lists a
    // line with an id of each account, and the accounts whose stored ids it repeats (it speaks the
    // ids of the store, so that an id it leaves out is gone).
    std::unordered_set<std::u16string> ids;
    std::unordered_map<uint64_t, int32_t> firstDay;
    std::unordered_set<uint64_t> sharesIds;
    for (const TImportCandidate& candidate : candidates) {
        const std::u16string_view id = BankIdOf(candidate);
        if (id.empty()) continue;
        ids.emplace(id);
        const tavix::TTransaction& t = candidate.transaction;
        const uint64_t account = LineAccount(t);
        const auto [known, added] = firstDay.emplace(account, t.date.count);
        if (!added) known->second = std::min(known->second, t.date.count);
        if (candidate.duplicate) sharesIds.insert(account);
    }
    // Then a line read from another format of the bank, or with the payee in another field: the
    // stored line of its day and figures that names its payee anywhere.
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        if (candidate.duplicate || candidate.Guessed()) continue;
        candidate.duplicate =
            index.ClaimByPayeeText(candidate.transaction, candidate.payeeText, candidate.bankId);
        candidate.selected = !candidate.duplicate;
    }
    // Then the sides of transfers, whose statements bring them as lines of their own: those went
    // first to the lines alike them.
    index.ClaimTransferSides(candidates, order);
    // Last, a line whose bank gave it a new id when it posted it: the stored line under the old
    // id, which the statement no longer lists though it covers its day.
    const auto listed = [&](std::u16string_view id) { return ids.count(std::u16string(id)) != 0; };
    for (const std::size_t at : order) {
        TImportCandidate& candidate = candidates[at];
        const tavix::TTransaction& t = candidate.transaction;
        if (candidate.duplicate || candidate.Guessed() || candidate.bankId == TCompared::None ||
            IsTransfer(t))
            continue;
        const uint64_t account = LineAccount(t);
        const auto covered = firstDay.find(account);
        if (covered == firstDay.end() || sharesIds.count(account) == 0) continue;
        candidate.duplicate = index.ClaimReplacedId(t, candidate.bankId, listed, covered->second);
        candidate.selected = !candidate.duplicate;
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
