// What an entry row of the register shows: its marks, pictures and the cells of every column.

#include "TransactionRows.h"

#include "TransactionRowParts.h"

#include <cmath>
#include <string>

using namespace VTUtils;
using namespace transactionrows;

// The check state, owner, order and the excluded and dimmed marks are written on every call; the
// icons, cells, match text and stamp only with refill, so a row whose stamp still holds keeps its
// cells. The upper text comes filled only when AddEntryRow already needed it to group by
// description.
void TTransactionRows::SetEntryRow(VTRow& row, const TEntryLook& look, bool refill, const TCellText& upper,
                                   std::uint64_t stamp) {
    const tavix::TTransaction& entry = look.entry;
    const bool confirmed = entry.status != tavix::kTransactionUncleared;
    // A part of a split gets no check box while the rows are grouped by split: AddEntryRow puts
    // one on the split's own row instead.
    if (CheckBoxes && !(entry.splitId != 0 && Grouping.BySplit))
        row.Node->Check = confirmed ? TVTCheckState::Checked : TVTCheckState::Unchecked;
    else
        row.Node->Check = TVTCheckState::None;
    row.OwnerFlag = entry.isOccurrence != 0;
    // Zero for an entry that is no occurrence, so that a row used again does not keep the schedule
    // of an earlier fill.
    row.OwnerId = entry.isOccurrence != 0 ? entry.scheduleId : 0;
    row.Order = entry.date.count;
    if (ScheduledMode) {
        row.Excluded = false;
        row.Dimmed = false;
    } else {
        // With Today at day 100, an uncleared entry of day 100 is excluded and dimmed, an
        // uncleared one of day 101 is only dimmed, and a confirmed one of day 100 is neither,
        // unless it is an occurrence, which is dimmed on any day.
        row.Excluded = !confirmed && !(entry.date > Today);
        row.Dimmed = entry.isOccurrence != 0 || row.Excluded || entry.date > Today;
    }
    if (!refill) return;
    // An empty upper text beside a description means the caller had no use for it, and it is
    // looked up here. Without a description the empty text is already the right one.
    if (!upper.empty() || look.description.empty())
        row.MatchText = upper;
    else
        row.MatchText = DescriptionLook(look).upper;
    SetRowIcon(row, TransactionIcons,
               entry.IsTransfer() ? kIconTransfer : (entry.sourceAccount == 0 ? kIconIncome : kIconExpense),
               u"");
    // The favourite mark shows beside the row picture, so that Check and Uncheck are seen.
    if (entry.favourite != 0)
        SetRowIcon(row, TransactionIcons, static_cast<std::int32_t>(kIconFavourite), u"");
    FillEntryCells(row, look, confirmed);
    // The search is given the row itself, so it has to wait until the cells are filled. Without a
    // search text Present stays as it was.
    if (!SearchText.empty()) row.Present = RowMatchesText(row, SearchText);
    // AddEntryRow compares this stamp the next time the entry comes up, to tell whether the row
    // needs filling again.
    row.FillStamp = stamp;
}

// Writes the cells and the figures Quantity, Amount, Base, Debit and Credit of one row. Where
// HasCell guards a column, a row without that cell is spared the formatting and look-ups behind
// it. Amounts are rounded as shown before they are stored, while the running balance is formatted
// from its full value.
void TTransactionRows::FillEntryCells(VTRow& row, const TEntryLook& look, bool confirmed) {
    const tavix::TTransaction& entry = look.entry;
    TDataBase& db = *db_;
    if (look.description.empty())
        row.SetCellText(kColName, u"");
    else
        row.SetCellText(kColName, DescriptionLook(look).text);
    row.SetCellText(kColComment, look.comment);
    // A day count of 0 or less means the schedule has no next date: the date text is left out and
    // the picture says so instead.
    if (ScheduledMode) {
        if (entry.date.count > 0) row.SetCellText(kColDate, DateText(entry.date));
        row.SetCellIcon(kColDate, TransactionIcons, entry.date.count <= 0 ? kIconNoNextDate : kIconScheduled);
    } else {
        row.SetCellText(kColDate, DateText(entry.date));
        if (entry.isOccurrence != 0) row.SetCellIcon(kColDate, TransactionIcons, kIconOccurrence);
    }
    row.SetCellDate(kColDate, entry.date.count);

    const bool transfer = entry.IsTransfer();
    if (!transfer && entry.loanId == 0) {
        if (row.HasCell(kColPrice)) {
            // The unit price from the query's net amount; 0 without a positive quantity.
            const double quantity = entry.GetQuantity();
            // A net amount of -30 for a quantity of 4 gives 7.5, the sign being dropped. The test
            // on the quantity also keeps a zero from being divided by.
            const double price = quantity > 0 ? std::fabs(look.netAmount / quantity) : 0.0;
            row.SetCellAmount(kColPrice, price);
            row.SetCellText(kColPrice, AmountText(price, DisplayCurrencyId, false));
        }
        if (row.HasCell(kColQuantity)) {
            row.SetCellAmount(kColQuantity, entry.GetQuantity());
            row.SetCellText(kColQuantity, QuantityText(entry.GetQuantity()));
        }
    }
    // The groups and the Total add the figures as the rows show them: an amount converted at a
    // rate keeps parts of a cent, and the user checks a sum by adding what he reads.
    const double amount = AmountAsShown(look.netAmount, DisplayCurrencyId);
    row.Quantity = entry.GetQuantity();
    row.Amount = amount;
    row.Base = std::fabs(amount);
    // Debit and Credit are set further down only when the row has the column and the account is
    // one of AccountIds. Without the reset a refilled row would keep the figures of its earlier
    // fill.
    row.Debit = 0;
    row.Credit = 0;

    // The value is set without asking for the cell; only the formatted text below waits for
    // HasCell.
    row.SetCellAmount(kColAmount, amount);
    if (row.HasCell(kColAmount)) {
        row.SetCellText(kColAmount, AmountText(amount, DisplayCurrencyId, false));
        if (transfer) {
            // The other side's amount, unless its account is hidden from the user: with his own
            // amount it would tell what moved there.
            std::u16string upper;
            // Each side is shown when the opposite account is one of AccountIds: seen from the
            // target, the amount that left the source, and the other way round. With both accounts
            // in AccountIds and neither hidden, 100 out and 90 in read as -100 / +90, each
            // formatted for its own account.
            if (AccountIds.contains(entry.targetAccount) && !db.IsAccountHidden(entry.sourceAccount))
                upper.append(u"-").append(AccountAmountText(entry.amountOut, entry.sourceAccount, true));
            if (AccountIds.contains(entry.sourceAccount) && !db.IsAccountHidden(entry.targetAccount)) {
                if (!upper.empty()) upper += u" / ";
                upper.append(u"+").append(AccountAmountText(entry.amountIn, entry.targetAccount, true));
            }
            row.SetCellSubTexts(kColAmount, upper, u"");
        }
    }
    // The opposite of the test that excludes a row in SetEntryRow: an uncleared entry dated today
    // or earlier gets no balance.
    if (confirmed || entry.date > Today) {
        // As shown: a balance back at nothing holds a trace below zero, not a loss.
        row.SetCellAmount(kColBalance, AmountAsShown(look.runningBalance, DisplayCurrencyId));
        if (row.HasCell(kColBalance))
            row.SetCellText(kColBalance, AmountText(look.runningBalance, DisplayCurrencyId, false));
    }
    // An entry with a second currency shows its second amount in both the debit and the credit
    // cell, in place of the account's own amount. Only the texts follow this; the figures behind
    // them stay in the display currency.
    const auto enteredText = [&](double accountAmount, std::uint64_t account) -> std::u16string_view {
        if (entry.secondCurrency == 0) return AccountAmountText(accountAmount, account, true);
        return AmountText(entry.secondAmount, entry.secondCurrency, true);
    };
    if (row.HasCell(kColDebit) && AccountIds.contains(entry.sourceAccount)) {
        // The figure is converted while the text is not: 10 out at a rate of 1.25 stores 12.5 as
        // the debit, and the cell still reads 10 in the account's currency.
        row.Debit = AmountAsShown(
            entry.amountOut * static_cast<double>(db.GetExRate(db.GetAccountCurrency(entry.sourceAccount),
                                                               DisplayCurrencyId)),
            DisplayCurrencyId);
        row.SetCellAmount(kColDebit, row.Debit);
        row.SetCellText(kColDebit, enteredText(entry.amountOut, entry.sourceAccount));
    }
    // Tested apart from the debit, not as its alternative: a transfer between two accounts of
    // AccountIds fills both.
    if (row.HasCell(kColCredit) && AccountIds.contains(entry.targetAccount)) {
        row.Credit = AmountAsShown(
            entry.amountIn * static_cast<double>(
                                 db.GetExRate(db.GetAccountCurrency(entry.targetAccount), DisplayCurrencyId)),
            DisplayCurrencyId);
        row.SetCellAmount(kColCredit, row.Credit);
        row.SetCellText(kColCredit, enteredText(entry.amountIn, entry.targetAccount));
    }
    if (row.HasCell(kColWithdrawAccount) || row.HasCell(kColAccount) || row.HasCell(kColTargetAccount)) {
        // The other side of a transfer may lie in an account hidden from the user: its name and
        // picture stay blank, as the editor shows it, but the arrow still tells a transfer.
        std::u16string withdrawName;
        // Tells that there is a source side even when its name has to stay blank; the empty name
        // alone could not tell a hidden account from a missing one.
        bool withdrawShown = false;
        if (row.HasCell(kColWithdrawAccount) || row.HasCell(kColAccount)) {
            if (const tavix::TAccount* account = StoredAccount(db, entry.sourceAccount)) {
                if (db.IsAccountGroupHidden(*account)) {
                    withdrawShown = true;
                } else {
                    withdrawName = db.GetText(account->nameTextId);
                    row.SetCellIcon(kColWithdrawAccount, CategoryIcons,
                                    static_cast<std::uint32_t>(account->icon));
                    row.SetCellText(kColWithdrawAccount, withdrawName);
                    // Stands as it is for an entry without a stored target account; otherwise the
                    // combined text below replaces it.
                    row.SetCellText(kColAccount, withdrawName);
                }
            }
        }
        withdrawShown = withdrawShown || !withdrawName.empty();
        if (row.HasCell(kColTargetAccount) || row.HasCell(kColAccount)) {
            if (const tavix::TAccount* account = StoredAccount(db, entry.targetAccount)) {
                std::u16string name;
                if (!db.IsAccountGroupHidden(*account)) {
                    name = db.GetText(account->nameTextId);
                    row.SetCellIcon(kColTargetAccount, CategoryIcons,
                                    static_cast<std::uint32_t>(account->icon));
                    row.SetCellText(kColTargetAccount, name);
                }
                // Gives "Cash > Bank" with both sides visible, " > Bank" with the source hidden,
                // "Cash > " with the target hidden, and plain "Bank" when there is no source
                // account.
                row.SetCellText(kColAccount, withdrawShown ? withdrawName + u" > " + name : name);
            }
        }
    }
    if (entry.category != 0 && row.HasCell(kColCategory)) {
        const auto& [icon, name] = GetCachedCategory(db_, entry.category, categoryCache_);
        row.SetCellText(kColCategory, name);
        row.SetCellIcon(kColCategory, CategoryIcons, icon);
    }
    // Family members go through the same look-up as categories, but with a cache of their own.
    if (entry.familyMember != 0 && row.HasCell(kColFamilyMember)) {
        const auto& [icon, name] = GetCachedCategory(db_, entry.familyMember, familyMemberCache_);
        row.SetCellText(kColFamilyMember, name);
        row.SetCellIcon(kColFamilyMember, CategoryIcons, icon);
    }
}
