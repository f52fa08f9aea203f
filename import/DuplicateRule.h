#pragma once
// Whether the data base already holds a candidate of a statement import: the same day, accounts
// and amounts, and every reference and text the candidate carries.
#include <cstddef>
#include <functional>
#include <tuple>
#include <vector>

#include "StatementConversion.h"
#include "TavixDB.h"
#include "Transaction.h"

namespace ExportUtils {

// Amounts closer than this (or exactly this far apart) are the same amount.
inline constexpr double kDuplicateAmountTolerance = 0.0001;

// How many days after the money left one account another bank may book its arrival: a transfer
// to savings is credited on the next working day, a weekend and a holiday between at most.
inline constexpr int32_t kTransferDays = 3;

// A reference or text the candidate leaves empty matches anything; texts compare exactly. A
// transfer between two accounts is matched by its day, accounts and amounts alone, as the other
// account's statement words it its own way; so is a line that names no other account against a
// stored transfer of its account on its day and amount (that transfer's other side). The
// notes of a candidate split part also match the memo of a stored part's split, where the data
// base is at hand (TDuplicateIndex given it).
bool MatchesStored(const tavix::TTransaction& candidate, const tavix::TTransaction& stored);

// True when any transaction of the comparison list matches; the other side of a transfer on its
// own day only, as one days apart needs the other lines to be told from a payment (MarkDuplicates).
bool IsDuplicate(const tavix::TTransaction& candidate, const std::vector<tavix::TTransaction>& comparison);

// The stored transactions of a span ordered by day and accounts, so that each candidate is
// compared only with the stored transactions of its day and accounts: a statement of n lines
// against m stored transactions costs (n + m) log m, not n times m.
class TDuplicateIndex {
public:
    // Over copies that hold their texts (borrowed). splitsIn is the data base the copies came
    // from, where a stored part's split keeps its memo; null for copies made without one, whose
    // parts' own notes alone are compared.
    TDuplicateIndex(const std::vector<tavix::TTransaction>& comparison, const tavix::TTavixDB* splitsIn);
    // Over the rows of a query where the data base keeps them: a stored row's texts are read in
    // place, and only for a candidate of its day and accounts. Valid while the data base is
    // unchanged; the rows are taken over.
    TDuplicateIndex(tavix::TTransactionRefs rows, const tavix::TTavixDB& db);

    // Takes in the stored transactions of the span that are hidden from a user who is not the
    // administrator (by their own marks, their accounts or their references): his statement may
    // hold lines the administrator booked as such, and booking them again would double them in
    // the account. They are matched by the figures a bank gives (day, accounts, amounts) and, for a
    // line that carries the bank's id, by that id days apart, never by their references or other
    // texts, and nothing of them is shown, so that no line of a file can find out what they hold
    // beyond the bank's own id; on the same figures a transaction he sees is taken first. Nothing
    // for the administrator.
    void TakeInHiddenFromUser(tavix::TTavixDB& db, tavix::ADate first, tavix::ADate last);

    // Whether any stored transaction matches, whether or not a candidate already stands for it.
    bool IsDuplicate(const tavix::TTransaction& candidate) const;
    // Takes the first stored transaction that matches and that no candidate has taken yet: a
    // stored transaction stands for one statement line only. False when none is left.
    bool Claim(const tavix::TTransaction& candidate);
    // The same for a line that carries the bank's id in that text: of the texts only the id is
    // compared. A line whose payeeIn text holds the statement's payee also matches a stored line
    // whose payee has that name (letter case aside, as a payee is looked up).
    bool Claim(const tavix::TTransaction& candidate, TCompared bankId, TCompared payeeIn = TCompared::None);
    // For a line with the bank's id that took nothing on its own day: the nearest stored
    // transaction up to kBankIdDays away with the same id, accounts and amounts that no line has
    // taken. Never one hidden from the user, whose texts are not compared.
    bool ClaimOnAnotherDay(const tavix::TTransaction& candidate, TCompared bankId);

    // For a line with the bank's id that took nothing: a stored line of its accounts under the same
    // id that no line has taken, whatever its amount and references, on its day or, with
    // otherDays, on the nearest day around it up to kBankIdDays away; bookedAmount is that line's amount on
    // the candidate's side. The bank re-sent its line corrected, or posted a pending line at its final amount
    // days later: neither booked a second time unasked nor dropped unseen. One hidden from the user is
    // taken by the id too, its amount given back as the candidate's own, so that nothing of it shows.
    bool ClaimSameIdOtherFigures(const tavix::TTransaction& candidate, TCompared bankId, double& bookedAmount,
                                 bool otherDays = false);
    // For a line that took nothing: a stored line of its day, accounts and amount, the same where
    // both name a category, family member, payee or project, whose payee's name, description or notes
    // is the line's payeeText, or whose payee's name is the line's description or notes (letter
    // case and blanks aside), that no line has taken, unless a description or notes that both fill
    // differ with neither the payee's name. The same payment read from another format of the bank,
    // or with the payee put into another field. Never a split's part, a stored line that
    // holds an id where the line carries the bank's id (bankId), nor one hidden from the user.
    bool ClaimByPayeeText(const tavix::TTransaction& candidate, std::u16string_view payeeText,
                          TCompared bankId);
    // For a line with the bank's id that took nothing: a stored line of its accounts and amount up
    // to kBankIdDays earlier, under another id that the statement no longer lists (listed says
    // which it lists) although it covers that day (from firstDay on), that no line has taken. The
    // bank gave a pending line a new id when it posted it. One hidden from the user as well: of it
    // only the id is read, to tell that the statement no longer lists it.
    bool ClaimReplacedId(const tavix::TTransaction& candidate, TCompared bankId,
                         const std::function<bool(std::u16string_view id)>& listed, int32_t firstDay);

    // The lines that took nothing, in the order given, matched as the other side of a transfer:
    // a line that names no other account against a side of a stored transfer of its account, and
    // a transfer line (not a split part) against stored lines of its accounts that name no other
    // account. Compared by the figures a bank gives, each bank wording the movement its own way;
    // the credit may lie up to kTransferDays after the debit. Of the pairs that may be, those that
    // resemble each other more go first (the line names the other account, or shares the payee or
    // a text), then the nearer days; a pair days apart that nothing makes alike is taken only
    // where neither has another pair, so that a payment of the same amount is not taken for the
    // transfer's side; one hidden from the user takes part by its figures alone, nothing it holds
    // making it alike. Each side of a stored transfer and each stored line stands for one line.
    // A plain line that took a side is a duplicate; a transfer both of whose sides are stored is
    // one, and a transfer one of whose sides is stored is cut down to the other (sideStoredIn).
    void ClaimTransferSides(std::vector<TImportCandidate>& candidates, const std::vector<std::size_t>& order);

    // A transfer line whose statement gives the amount of one account alone (amountReadIn) against
    // the stored transfers of its day and accounts: the first whose side in that account has the
    // line's amount, whatever the other side was booked at (the day's rate, the bank's own figure).
    bool ClaimTransferByItsSide(const tavix::TTransaction& candidate, uint64_t account);

private:
    struct Stored {
        // The row's day and accounts kept beside it, so that sorting and searching read no row.
        std::tuple<int32_t, uint64_t, uint64_t> key;
        const tavix::TTransaction* row;
        bool textsHeld; // the row holds its texts; otherwise the data base has them
        bool claimed;
        bool hidden = false; // hidden from the user: compared by its figures alone
        // The sides of a stored transfer that a line of one account took (1 withdraw, 2 target).
        uint8_t sidesTaken = 0;
    };
    struct SidePair;
    void AddSidePairs(const std::vector<TImportCandidate>& candidates, std::size_t line, std::size_t rank,
                      std::vector<SidePair>& pairs) const;
    int Resemblance(const tavix::TTransaction& line, const Stored& stored, uint64_t otherAccount,
                    bool lineNames) const;
    std::u16string_view TextOf(const Stored& stored, int slot) const;
    std::u16string AccountName(uint64_t account) const;
    bool Matches(const tavix::TTransaction& candidate, const Stored& stored, TCompared bankId,
                 TCompared payeeIn = TCompared::None) const;
    std::vector<Stored>::const_iterator FirstOfKey(const tavix::TTransaction& candidate) const;
    // Claims the first unclaimed stored row of the line's day and accounts that `takes`.
    template <typename Takes> bool ClaimFirstOfKey(const tavix::TTransaction& line, Takes&& takes);
    // The first unclaimed line that `takes` on the days around the line's, the nearest first, up to
    // kBankIdDays away; `takes` sees the line moved to that day.
    template <typename Takes> bool ClaimOnDaysAround(const tavix::TTransaction& line, Takes&& takes);
    // The stored transfers of a line's day and account, on the side the line names (by place
    // in stored_): where a line that names no other account finds a transfer's other side.
    using TransferSide = std::pair<std::tuple<int32_t, uint64_t, bool>, std::size_t>;
    std::pair<std::vector<TransferSide>::const_iterator, std::vector<TransferSide>::const_iterator>
    TransferSides(const tavix::TTransaction& candidate) const;
    std::pair<std::vector<TransferSide>::const_iterator, std::vector<TransferSide>::const_iterator>
    TransferSides(int32_t day, uint64_t account, bool entering) const;
    void Sort();

    tavix::TTransactionRefs rows_; // empty for the copies' constructor
    const tavix::TTavixDB* db_ = nullptr;
    std::vector<Stored> stored_;
    // Each stored transfer once by its day and withdraw account and once by its day and target
    // account (the flag set), with its place in stored_; kept in that order by Sort.
    std::vector<TransferSide> transferSides_;
};

// The stored transactions of the candidates' date span (today when there are none), fetched with
// one query of every account with their texts, in the display currency; kTransferDays wider on each
// side, for the other side of a transfer, or kBankIdDays when a line carries the bank's id.
void CollectComparisonList(tavix::TTavixDB& db, uint64_t displayCurrency,
                           const std::vector<TImportCandidate>& candidates,
                           std::vector<tavix::TTransaction>& comparison);

// Called every few hundred candidates with how many are done; false gives the marking up.
using DuplicateProgress = std::function<bool(std::size_t done)>;

// Checks the candidates the data base does not hold yet and unchecks the others; a candidate
// whose date or amount could not be read stays unchecked either way. A candidate that names a
// path still to be created cannot match, as nothing stored refers to it. Each stored transaction
// stands for one candidate only, so three equal lines against one stored line leave two checked.
// The readable lines take their stored transactions first, and of those the lines that name
// more (references and texts) before the lines that leave fields open, which would match
// either; then row order decides. A line that carries the bank's id (bankId) is matched by the id
// and its figures, whatever its other texts; then by the id alone on its accounts, on its day or,
// where the statement gives each line of the account an id of the bank's own (no count of the
// download's lines, none shared by two lines), up to kBankIdDays away, the amount the bank
// corrected kept in bookedAmount; then by its payee's name in whatever field either holds it
// (ClaimByPayeeText); a transfer line that gives one account's amount alone (amountReadIn) by
// that side of a stored transfer (ClaimTransferByItsSide); after the transfers' sides, by its
// figures against a line
// whose id the statement replaced. A line whose payeeIn text holds its payee also matches a stored
// line of that payee. A line and the other side of a transfer find each other as
// ClaimTransferSides says: a transfer line whose two sides are both stored as lines of their
// accounts is a duplicate; when only one is, the line keeps the other side alone and sideStoredIn
// names the account that holds the first, so that the money is neither booked twice in the one
// account nor lost in the other, and nothing stored is changed.
// False when progress gave up (the marks are then incomplete).
bool MarkDuplicates(std::vector<TImportCandidate>& candidates, TDuplicateIndex& index,
                    const DuplicateProgress& progress = {});
// Over a comparison list; db is the data base it was collected from (null for a list made without
// one): the memos of stored splits are read there, and what it hides from the user is taken in as
// TakeInHiddenFromUser does, so that the marks are those of the preview's marking.
void MarkDuplicates(std::vector<TImportCandidate>& candidates,
                    const std::vector<tavix::TTransaction>& comparison, tavix::TTavixDB* db);
// The preview's marking: one query of the candidates' span as above, compared where the data
// base keeps its rows, and the span's transactions hidden from the user (TakeInHiddenFromUser).
bool MarkDuplicates(tavix::TTavixDB& db, uint64_t displayCurrency, std::vector<TImportCandidate>& candidates,
                    const DuplicateProgress& progress = {});

} // namespace ExportUtils
