/*
 * Turns the records read from CSV, QIF and OFX statements into import candidates: a transaction
 * together with the flags that decide whether it starts out checked. Each converter begins with
 * StartCandidate for the fields the formats share, then resolves the named paths through the
 * caller's TPendingPaths and books the amount to a source account, a target account or both. The
 * CSV and QIF builders clear the candidate list and walk the records in file order, while an OFX
 * record is converted on its own. That order counts: a CSV line can set the account for the lines
 * after it, and the second side of a QIF transfer is merged into the candidate its first side left
 * in the list.
 */
#include "StatementConversion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "StatementSummary.h"
#include "StatementText.h"

namespace ExportUtils {

namespace {

// The calendar day of a record's date-time value.
tavix::ADate DayOf(double dateTime) {
    tavix::ADate date;
    date.AssignDateTime(dateTime);
    return date;
}

// Guessed() is asked of the candidate itself, so the flags have to be copied before `selected` is
// worked out from them.
TImportCandidate StartCandidate(const ImportTransactionInfo& record) {
    TImportCandidate candidate;
    candidate.transaction.description = record.Name;
    candidate.transaction.comment = record.Comment;
    candidate.transaction.date = DayOf(record.Date);
    candidate.transaction.status = record.Status;
    candidate.dateUnreadable = record.DateUnreadable;
    candidate.amountUnreadable = record.AmountUnreadable;
    candidate.fieldsShifted = record.FieldsShifted;
    candidate.dateMissing = record.DateMissing;
    candidate.balanceLine = record.BalanceLine;
    candidate.balanceNamed = record.BalanceNamed;
    candidate.totalLine = record.TotalLine;
    candidate.postedLater = record.PostedLater;
    // A record with a PostedLater value counts as a duplicate from the start and so begins
    // unchecked.
    candidate.duplicate = record.PostedLater.has_value();
    candidate.selected = !candidate.Guessed() && !candidate.duplicate;
    return candidate;
}

// The value replaces what the field held. When two choices name the same field, the later call
// wins, so the order of the calls in the converters matters.
void PutChoice(tavix::TTransaction& transaction, int32_t choice, const std::u16string& value) {
    switch (choice) {
    case kChoiceCustomText1:
        transaction.customText1 = value;
        break;
    case kChoiceCustomText2:
        transaction.customText2 = value;
        break;
    case kChoiceDescription:
        transaction.description = value;
        break;
    case kChoiceNotes:
        transaction.comment = value;
        break;
    default:
        break;
    }
}

// Mirrors the cases of PutChoice: a choice that writes a text field there must map to the same
// field here, and a choice that writes nothing gives None.
TCompared ComparedText(int32_t choice) {
    switch (choice) {
    case kChoiceCustomText1:
        return TCompared::CustomText1;
    case kChoiceCustomText2:
        return TCompared::CustomText2;
    case kChoiceDescription:
        return TCompared::Description;
    case kChoiceNotes:
        return TCompared::Notes;
    default:
        return TCompared::None;
    }
}

} // namespace

// Names are upper-cased once here, so that Find folds only the name it looks for. The order of the
// accounts is kept, which makes the first one win when two names differ only in case.
TAccountNames::TAccountNames(const std::vector<tavix::TAccount>& accounts) {
    names_.reserve(accounts.size());
    for (const tavix::TAccount& account : accounts)
        names_.emplace_back(UpperCaseName(account.name), account.header.id);
}

// Returns 0 for an empty or unknown name; the converters read 0 as "no account on this side".
uint64_t TAccountNames::Find(std::u16string_view name) const {
    if (name.empty()) return 0;
    const std::u16string wanted = UpperCaseName(name);
    for (const auto& [upper, id] : names_)
        if (upper == wanted) return id;
    return 0;
}

// Looks for a withdraw and a target account first, then books by which of them were found: one
// side, both as a transfer, or neither, in which case the default account is used and the sign or
// the column picks the side. `defaultAccount` is a reference because a line that names an account
// changes it for the lines that follow.
void AddCsvCandidate(const ImportTransactionInfo& record, uint64_t& defaultAccount,
                     const TAccountNames& accounts, const tavix::TTavixDB& db, TPendingPaths& paths,
                     std::vector<TImportCandidate>& candidates) {
    TImportCandidate candidate = StartCandidate(record);
    // A bank's CSV has no payee column of its own: the payee stands in the text the user read it
    // into, most often the description. As such it finds the line another format of the bank
    // booked with the payee in another field.
    candidate.payeeText = !record.Payee.empty()  ? record.Payee
                          : !record.Name.empty() ? record.Name
                                                 : record.Comment;
    // Local copies, since the steps below derive an amount or drop an unused debit while the
    // record stays as it was read.
    double amount = record.Amount;
    bool hasAmount = record.HasAmount;
    bool hasDebit = record.HasDebit;
    tavix::TTransaction& t = candidate.transaction;
    t.category = paths.Resolve(tavix::kRootTransactions, record.Category);
    t.familyMember = paths.Resolve(tavix::kRootFamilyMembers, record.FamilyMember);
    t.payee = paths.Resolve(tavix::kRootPayees, record.Payee);
    t.project = paths.Resolve(tavix::kRootProjects, record.Project);
    for (const std::u16string& tag : record.Tags)
        if (const uint64_t id = paths.Resolve(tavix::kRootTags, tag)) t.tags.push_back(id);

    // Without any amount, debit or credit the figure comes from price and quantity: 12.50 times 4
    // is booked as 50. The test asks the record's own flags, so a debit that is dropped just below
    // does not bring this rule into play.
    if (!hasAmount && !hasDebit && !record.HasCredit) {
        amount = record.Price * record.Quantity;
        hasAmount = true;
    }
    // A debit column holds money out however the bank signs it; an empty-valued debit beside
    // a credit is the unused column of a credit line, not an expense of nothing.
    if (!BooksDebit(record)) hasDebit = false;
    // A debit of -30 and one of 30 both mean 30 out.
    const double debit = std::fabs(record.Debit);

    uint64_t withdraw = accounts.Find(record.WithdrawAccount);
    uint64_t target = accounts.Find(record.TargetAccount);
    // Only when neither account column gave a known account is the Account text tried as
    // "withdraw:target", cut at its first colon. If one half is known, the default account stands
    // in for the other. If neither is, both stay 0 and the line is booked to the default account
    // below.
    if (withdraw == 0 && target == 0) {
        if (const auto colon = record.Account.find(u':'); colon != std::u16string::npos) {
            withdraw = accounts.Find(std::u16string_view(record.Account).substr(0, colon));
            target = accounts.Find(std::u16string_view(record.Account).substr(colon + 1));
            if (withdraw != 0 && target == 0)
                target = defaultAccount;
            else if (withdraw == 0 && target != 0)
                withdraw = defaultAccount;
        }
    }

    // A line whose only figure stands on the other side than its one account column (a credit
    // beside a withdraw account, a debit beside a target account) has no amount for that side:
    // it is left unchecked rather than booked as 0.
    const auto noAmountForTheSide = [&candidate] {
        candidate.amountUnreadable = true;
        candidate.selected = false;
    };
    // Only the withdraw account is known. An amount keeps its sign here, whereas the debit has
    // already lost its own.
    if (withdraw != 0 && target == 0) {
        t.sourceAccount = withdraw;
        t.amountOut = hasAmount ? amount : debit;
        if (!hasAmount && !hasDebit && record.HasCredit && record.Credit != 0) noAmountForTheSide();
    } else if (withdraw == 0 && target != 0) {
        t.targetAccount = target;
        t.amountIn = hasAmount ? amount : record.Credit;
        if (!hasAmount && !record.HasCredit && hasDebit && record.Debit != 0) noAmountForTheSide();
    } else if (withdraw == 0 && target == 0) {
        // A known name in the Account column becomes the default for this line and the later ones;
        // an empty or unknown name leaves the previous default in force.
        if (const uint64_t named = accounts.Find(record.Account)) defaultAccount = named;
        if (hasAmount) {
            // The sign chooses the side: -42.10 becomes 42.10 out of the default account, 42.10
            // becomes 42.10 into it, and 0 goes to the target side.
            if (amount < 0) {
                t.sourceAccount = defaultAccount;
                t.amountOut = std::fabs(amount);
            } else {
                t.targetAccount = defaultAccount;
                t.amountIn = std::fabs(amount);
            }
        } else if (hasDebit) {
            t.sourceAccount = defaultAccount;
            t.amountOut = debit;
        } else if (record.HasCredit) {
            t.targetAccount = defaultAccount;
            t.amountIn = record.Credit;
        }
    } else {
        t.sourceAccount = withdraw;
        t.targetAccount = target;
        // With both figures given, each account gets its own and no exchange rate is applied.
        if (hasDebit && record.HasCredit) {
            t.amountOut = debit;
            t.amountIn = std::fabs(record.Credit);
        } else {
            // A lone debit is made negative and a lone credit positive, so that the sign tells
            // below which account the figure belongs to.
            if (!hasAmount) {
                if (hasDebit)
                    amount = -debit;
                else if (record.HasCredit)
                    amount = std::fabs(record.Credit);
            }
            const double size = std::fabs(amount);
            // Remembers whose currency the figure is in; the other side is only calculated. For
            // -100 and a rate of 0.9 from withdraw to target, 100 goes out as read and 90 comes
            // in. A positive figure belongs to the target account, and the amount out is converted
            // from it.
            candidate.amountReadIn = amount < 0 ? withdraw : target;
            if (amount < 0) {
                t.amountOut = size;
                t.amountIn = static_cast<double>(size * db.GetAccountsExRate(withdraw, target));
            } else {
                t.amountIn = size;
                t.amountOut = static_cast<double>(size * db.GetAccountsExRate(target, withdraw));
            }
        }
    }
    // Within one account both sides must carry the same amount, even if the debit and credit
    // columns gave two figures.
    if (t.sourceAccount != 0 && t.sourceAccount == t.targetAccount) t.amountIn = t.amountOut;

    // True when exactly one side has an account; a transfer gets no quantity here.
    if ((t.sourceAccount != 0) != (t.targetAccount != 0)) {
        if (record.HasQuantity) {
            t.quantity = std::fabs(record.Quantity);
            // The quantity is stored without its sign, which moves to the amount instead: quantity
            // -3 with 60 out becomes quantity 3 with -60 out.
            if (record.Quantity < 0) {
                if (t.sourceAccount != 0)
                    t.amountOut = -std::fabs(t.amountOut);
                else
                    t.amountIn = -std::fabs(t.amountIn);
            }
        } else {
            // The test for a price above 0 also keeps the division away from a zero price; without
            // a price the quantity is 1.
            t.quantity = record.Price > 0 ? std::fabs(amount) / record.Price : 1.0;
        }
    }
    candidates.push_back(std::move(candidate));
}

// Gives one candidate per record, unchecked ones included, so both lists share their indexes.
// `defaultAccount` is a copy here: a change made by one line reaches the later lines but not the
// caller.
void BuildCsvCandidates(const ImportRecords& records, uint64_t defaultAccount, const TAccountNames& accounts,
                        const tavix::TTavixDB& db, TPendingPaths& paths,
                        std::vector<TImportCandidate>& candidates) {
    candidates.clear();
    candidates.reserve(records.size());
    for (const ImportTransactionInfo& record : records)
        AddCsvCandidate(record, defaultAccount, accounts, db, paths, candidates);
}

namespace {

// A QIF record booked to the chosen account, a transfer to `other` (0: not found).
std::optional<TImportCandidate> ConvertQifRecordTo(const ImportTransactionInfo& record,
                                                   uint64_t chosenAccount, uint64_t other,
                                                   const TQifChoices& choices, const tavix::TTavixDB& db,
                                                   TPendingPaths& paths) {
    const bool openingBalance = record.Name == kOpeningBalanceMarker;
    // Returns before any path is resolved, so a skipped opening balance leaves nothing behind in
    // `paths`.
    if (openingBalance && choices.skipOpeningBalance) return std::nullopt;
    TImportCandidate candidate = StartCandidate(record);
    tavix::TTransaction& t = candidate.transaction;
    // Parts of one split share this number and 0 means no split; CommitCandidates gathers the
    // parts by it.
    t.splitId = record.SplitGroup;
    if (record.SplitGroup != 0 && record.Comment != kOpeningBalanceMarker)
        candidate.splitMemo = record.Comment;
    // Replaces the marker that StartCandidate copied from the record's Name. It comes before the
    // choices below, which may still overwrite the description.
    if (openingBalance) t.description = choices.openingBalanceText;
    t.quantity = 1.0;

    PutChoice(t, choices.checkNumber, record.CheckNumber);
    candidate.payeeText = record.Payee;
    // The payee becomes either an entry under the payee root or plain text in the chosen field.
    // Only in the second case, and only when there is a payee, does payeeIn name that field.
    if (choices.payee == kChoicePayee)
        t.payee = paths.Resolve(tavix::kRootPayees, record.Payee);
    else {
        PutChoice(t, choices.payee, record.Payee);
        if (!record.Payee.empty()) candidate.payeeIn = ComparedText(choices.payee);
    }

    const double amount = std::fabs(record.Amount);
    // Kind 0 is money out, 1 is money in, and any other value is handled as a transfer. For the
    // first two the sign of the amount plays no part; for a transfer it gives the direction.
    if (record.Kind == 0) {
        t.category = paths.Resolve(tavix::kRootExpense, record.Category);
        t.sourceAccount = chosenAccount;
        t.amountOut = amount;
    } else if (record.Kind == 1) {
        t.category = paths.Resolve(tavix::kRootIncome, record.Category);
        t.targetAccount = chosenAccount;
        t.amountIn = amount;
    } else {
        t.category = paths.Resolve(tavix::kRootTransactions, record.Category);
        // An account the data base does not hold has no currency to convert into.
        const double rate =
            other != 0 ? static_cast<double>(db.GetAccountsExRate(chosenAccount, other)) : 1.0;
        // The figure is in the currency of the account whose statement this is, and the other side
        // is converted from it. With a rate of 1.1, an amount of 50 books 50 into the chosen
        // account and 55 out of the other; -50 books 50 out of the chosen account and 55 into the
        // other.
        candidate.amountReadIn = chosenAccount;
        if (record.Amount >= 0) {
            t.sourceAccount = other;
            t.amountOut = amount * rate;
            t.targetAccount = chosenAccount;
            t.amountIn = amount;
        } else {
            t.sourceAccount = chosenAccount;
            t.amountOut = amount;
            t.targetAccount = other;
            t.amountIn = amount * rate;
        }
    }
    return candidate;
}

} // namespace

// Converts one record by itself: the transfer account is looked up among the data base's accounts
// only, and the two sides of a transfer are not paired as BuildQifCandidates does.
std::optional<TImportCandidate> ConvertQifRecord(const ImportTransactionInfo& record, uint64_t chosenAccount,
                                                 const TQifChoices& choices, const TAccountNames& accounts,
                                                 const tavix::TTavixDB& db, TPendingPaths& paths) {
    return ConvertQifRecordTo(record, chosenAccount, accounts.Find(record.Account), choices, db, paths);
}

// Compares the block name exactly and falls back to the default account, so that each record has
// an account to be booked to.
uint64_t TQifBooking::AccountOf(std::u16string_view block) const {
    for (const auto& [name, account] : blocks)
        if (name == block) return account;
    return defaultAccount;
}

// Finds the account a block is booked to when a transfer names that block. Unlike AccountOf it
// ignores case and returns 0 when nothing matches, so that the caller can go on to the data base's
// names.
uint64_t TQifBooking::BlockAccount(std::u16string_view name) const {
    if (name.empty()) return 0;
    const std::u16string wanted = UpperCaseName(name);
    for (const auto& [block, account] : blocks)
        if (UpperCaseName(block) == wanted) return account;
    return 0;
}

// A transfer between two accounts of the same file is listed in both blocks. The side read first
// becomes the candidate and waits; the matching side read later only adds its amount and split to
// it and is then dropped, so the transfer is not booked twice.
void BuildQifCandidates(const ImportRecords& records, const TQifBooking& booking, const TQifChoices& choices,
                        const TAccountNames& accounts, const tavix::TTavixDB& db, TPendingPaths& paths,
                        std::vector<TImportCandidate>& candidates) {
    candidates.clear();
    candidates.reserve(records.size());
    // Only a transfer to one of these accounts can expect its other side in this file.
    std::set<uint64_t> fileAccounts;
    for (const auto& [name, account] : booking.blocks)
        fileAccounts.insert(account);
    // Transfer sides waiting for the other side, by date, withdraw and target account.
    struct Half {
        // An index into `candidates`, which stays valid while the list grows.
        std::size_t candidate;
        uint64_t readIn; // the account whose block gave the amount
    };
    // A multimap, since several transfers may share day and accounts. Equal keys keep their order
    // of insertion, so the side that has waited longest is tried first.
    std::multimap<std::tuple<int32_t, uint64_t, uint64_t>, Half> waiting;

    for (const ImportTransactionInfo& record : records) {
        const uint64_t chosen = booking.AccountOf(record.StatementAccount);
        uint64_t other = 0;
        if (record.Kind == 2) {
            // The file's own blocks come before the data base's names, as a block may be booked to
            // an account with a different name.
            other = booking.BlockAccount(record.Account);
            if (other == 0) other = accounts.Find(record.Account);
        }
        std::optional<TImportCandidate> made = ConvertQifRecordTo(record, chosen, other, choices, db, paths);
        if (!made) continue;
        TImportCandidate& candidate = *made;
        if (record.Kind == 2 && (other == 0 || other == chosen)) {
            // The "[]" keeps missingAccount from being empty when the record names no account; the
            // pairing below takes only candidates where it is empty.
            candidate.missingAccount = record.Account.empty() ? u"[]" : record.Account;
            candidate.transferToItself = other != 0;
            candidate.selected = false;
            // Shown, and imported only if the user checks it, as money in or out of the account.
            tavix::TTransaction& shown = candidate.transaction;
            // Clears the side that ConvertQifRecordTo gave to `other`, the source for an amount of
            // 0 or more and the target otherwise.
            if (record.Amount >= 0) {
                shown.sourceAccount = 0;
                shown.amountOut = 0;
            } else {
                shown.targetAccount = 0;
                shown.amountIn = 0;
            }
        }
        const tavix::TTransaction& t = candidate.transaction;
        if (record.Kind == 2 && candidate.missingAccount.empty() && fileAccounts.contains(other) &&
            !candidate.amountUnreadable) {
            // Both sides of a transfer yield the same key: -100 in the block of A naming B, and
            // 100 in the block of B naming A, each have A as source and B as target.
            const auto key = std::make_tuple(t.date.count, t.sourceAccount, t.targetAccount);
            // Between accounts of one currency both sides name the same amount; across currencies
            // each names its own, and the sides pair up in the order the file lists them.
            const bool sameCurrency = db.GetAccountsExRate(t.sourceAccount, t.targetAccount) == 1;
            bool paired = false;
            for (auto [at, end] = waiting.equal_range(key); at != end; ++at) {
                tavix::TTransaction& first = candidates[at->second.candidate].transaction;
                // The waiting side must come from the other account's block. Two equal transfers
                // listed in one block are therefore two transfers and do not cancel each other.
                if (at->second.readIn != other) continue;
                // Allows for rounding below half a cent: 100.00 pairs with 100.004 but not with
                // 100.01.
                if (sameCurrency && std::fabs(first.amountOut - t.amountOut) > 0.005) continue;
                // Each side keeps the amount its own account's block gave.
                if (chosen == t.sourceAccount)
                    first.amountOut = t.amountOut;
                else
                    first.amountIn = t.amountIn;
                // Both amounts are the file's now.
                candidates[at->second.candidate].amountReadIn = 0;
                // A split part seen alone from the other account joins the split it is a part of.
                if (t.splitId != 0 &&
                    (first.splitId == 0 ||
                     std::count_if(candidates.begin(), candidates.end(), [&](const TImportCandidate& part) {
                         // Counts the candidates in the first side's split group; a count of 1
                         // means that it stands there alone. A side that shares its group with
                         // other parts keeps that group.
                         return part.transaction.splitId == first.splitId;
                     }) == 1)) {
                    // The first side is the candidate that remains, so it has to take over the
                    // group and memo of the side about to be dropped, or the split would lose this
                    // part.
                    first.splitId = t.splitId;
                    candidates[at->second.candidate].splitMemo = candidate.splitMemo;
                }
                // Each side pairs only once. The erase ends the life of the iterator, so the loop
                // must be left right after it.
                waiting.erase(at);
                paired = true;
                break;
            }
            if (paired) continue;
            // The current size is the index the candidate gets from the push_back below, so
            // nothing may be added to the list in between.
            waiting.emplace(key, Half{candidates.size(), chosen});
        }
        candidates.push_back(std::move(candidate));
    }
}

std::u16string AccountCurrencyCode(const tavix::TTavixDB& db, uint64_t account) {
    const auto* currency = dynamic_cast<const tavix::TCurrency*>(
        db.FindEntry(db.GetAccountCurrency(account), tavix::kTableGeneral));
    // An entry that is not a currency gives an empty code, which StatementFitsAccount takes as
    // unknown.
    if (currency == nullptr) return {};
    return UpperAscii(currency->GetCode());
}

// Says no only when both currencies are known and differ. A missing code on either side counts as
// a fit, and case is ignored, so "eur" fits "EUR".
bool StatementFitsAccount(std::u16string_view statementCurrency, const tavix::TTavixDB& db,
                          uint64_t account) {
    if (statementCurrency.empty()) return true;
    const std::u16string code = AccountCurrencyCode(db, account);
    if (code.empty()) return true;
    return UpperAscii(statementCurrency) == code;
}

// Books to the chosen account only, never as a transfer: kind 0 is money out and any other kind is
// money in, with the sign of the amount dropped.
TImportCandidate ConvertOfxRecord(const ImportTransactionInfo& record, uint64_t chosenAccount,
                                  int32_t transactionIdChoice, int32_t checkNumberChoice,
                                  TPendingPaths& paths) {
    TImportCandidate candidate = StartCandidate(record);
    tavix::TTransaction& t = candidate.transaction;
    t.quantity = 1.0;
    PutChoice(t, transactionIdChoice, record.TransactionId);
    PutChoice(t, checkNumberChoice, record.CheckNumber);
    candidate.payeeText = record.Name; // OFX names the payee in NAME, which the description holds
    // If both choices name one field, the check number written second has replaced the transaction
    // id there, so the field cannot be given as the place of the bank's id.
    if (!record.TransactionId.empty() && checkNumberChoice != transactionIdChoice)
        candidate.bankId = ComparedText(transactionIdChoice);
    const double amount = std::fabs(record.Amount);
    if (record.Kind == 0) {
        t.category = paths.Resolve(tavix::kRootExpense, record.Category);
        t.sourceAccount = chosenAccount;
        t.amountOut = amount;
    } else {
        t.category = paths.Resolve(tavix::kRootIncome, record.Category);
        t.targetAccount = chosenAccount;
        t.amountIn = amount;
    }
    return candidate;
}

} // namespace ExportUtils
