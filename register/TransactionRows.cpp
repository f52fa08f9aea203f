#include "TransactionRows.h"

#include "Account.h"
#include "Currency.h"
#include "DataBase.h"
#include "EntryIds.h"
#include "Settingsstorage.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

using namespace VTUtils;

namespace {

// Icons of the register's rows.
enum RowIcon : std::int32_t {
    kIconExpense = 0,
    kIconIncome = 1,
    kIconTransfer = 2,
    kIconLoans = 3,
    kIconDescription = 4,
    kIconSplit = 5,
    kIconIncomeExpense = 8,
    kIconOccurrence = 16,
    kIconDay = 17,
    kIconAwaiting = 18,
    kIconScheduled = 19,
    kIconNoNextDate = 20,
};

const tavix::TAccount* StoredAccount(TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* entry = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    return entry != nullptr && entry->header.typeCode == tavix::kTypeAccount
               ? static_cast<const tavix::TAccount*>(entry)
               : nullptr;
}

const tavix::TSplit* StoredSplit(TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* entry = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    return entry != nullptr && entry->header.typeCode == tavix::kTypeSplit
               ? static_cast<const tavix::TSplit*>(entry)
               : nullptr;
}

std::u16string QuantityText(double value) {
    return GetSettings()->FormatFloat(value, Settings::ffGeneral, 10, 10);
}

// The transactions of a query lie scattered over the data base, in the order they were stored, not
// by date: asking for one a few rows ahead hides most of the wait for memory. Its header, fields
// and references take the first cache lines.
constexpr std::size_t kPrefetchAhead = 8;
void PrefetchEntry(const tavix::TTransaction* entry) {
    const char* bytes = reinterpret_cast<const char*>(entry);
    for (std::size_t offset = 0; offset < sizeof(tavix::TTransaction) && offset < 320; offset += 64)
        __builtin_prefetch(bytes + offset);
}

// As the data base formats amounts: at most five decimals.
constexpr int kMostDecimals = 5;

} // namespace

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

TTransactionRows::TTransactionRows() {
    for (int month = 0; month < 12; ++month)
        MonthNames[static_cast<std::size_t>(month)] =
            QLocale().standaloneMonthName(month + 1, QLocale::LongFormat).toStdU16String();
}

bool TTransactionRows::HasSections() const {
    return Content.DateRows || Content.IncomeExpenseSections || Content.TransfersSection ||
           Content.LoansSection;
}

bool TTransactionRows::ShowRootButtons() const {
    return !HasSections();
}

VTRow& TTransactionRows::DateRow(TVTNodeTree& tree, tavix::ADate day) {
    VTRow& row = FindOrAddRow(tree, tree.Root(),
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(day.count)), kRowSection);
    const QString caption = QString::fromStdU16String(MonthNames[day.Month() % 12]) + QStringLiteral(", ") +
                            QString::number(day.Day());
    SetRowIcon(row, TransactionIcons, kIconDay, caption.toStdU16String());
    row.GroupType = kGroupDate;
    row.Order = day.count;
    return row;
}

VTRow& TTransactionRows::SectionRow(TVTNodeTree& tree, std::uint64_t key, std::int32_t icon,
                                    const std::u16string& caption, std::int32_t groupType) {
    VTRow& row = FindOrAddRow(tree, tree.Root(), key, kRowSection);
    // The Total row has no picture.
    SetRowIcon(row, key == kKeyTotal ? nullptr : TransactionIcons, icon, caption);
    if (key == kKeyTotal)
        for (VTColumn& cell : row.Cells)
            if (cell.Valid) {
                cell.Icons.clear();
                break;
            }
    row.GroupType = groupType;
    row.Order = 0;
    return row;
}

void TTransactionRows::AddSectionRows(TVTNodeTree& tree) {
    if (Content.DateRows && AllDays && DateFrom <= DateTo)
        for (std::int32_t day = DateFrom.count; day <= DateTo.count; ++day)
            DateRow(tree, tavix::MakeDate(day));
    IncomeNode = ExpensesNode = TransfersNode = LoansNode = TotalNode = nullptr;
    if (!Content.DateRows) {
        if (Content.IncomeExpenseSections) {
            IncomeNode = SectionRow(tree, kKeyIncome, kIconIncome, IncomeText, kGroupIncome).Node;
            ExpensesNode = SectionRow(tree, kKeyExpenses, kIconExpense, ExpensesText, kGroupExpenses).Node;
        } else if (Content.TransfersSection || Content.LoansSection) {
            IncomeNode = ExpensesNode =
                SectionRow(tree, kKeyIncome, kIconIncomeExpense, IncomeExpenseText, kGroupNone).Node;
        }
        if (Content.TransfersSection)
            TransfersNode =
                SectionRow(tree, kKeyTransfers, kIconTransfer, TransfersText, kGroupTransfers).Node;
        if (Content.LoansSection)
            LoansNode = SectionRow(tree, kKeyLoans, kIconLoans, LoansText, kGroupLoans).Node;
    }
    if (Content.TotalRow) TotalNode = SectionRow(tree, kKeyTotal, 0, TotalText, kGroupTotal).Node;
}

TVTNode* TTransactionRows::EntryParent(TVTNodeTree& tree, const TEntryLook& look) {
    const tavix::TTransaction& entry = look.entry;
    const bool confirmed = entry.status != tavix::kTransactionUncleared;
    if (Content.DateRows) {
        if (entry.date > Today || confirmed) {
            VTRow& row = DateRow(tree, entry.date);
            // Each entry of the day refreshes it: the row ends with the last entry's balance.
            row.SetCellAmount(kColBalance, look.runningBalance);
            row.SetCellText(kColBalance, AmountText(look.runningBalance, DisplayCurrencyId, true));
            return row.Node;
        }
        VTRow& row = FindOrAddRow(tree, tree.Root(), kKeyAwaitingApproval, kRowSection);
        SetRowIcon(row, TransactionIcons, kIconAwaiting, AwaitingApprovalText);
        row.GroupType = kGroupNone;
        row.Order = 0;
        return row.Node;
    }
    TVTNode* parent = nullptr;
    if (entry.IsTransfer())
        parent = TransfersNode != nullptr ? TransfersNode : (look.netAmount < 0 ? ExpensesNode : IncomeNode);
    else if (entry.loanId != 0 && LoansNode != nullptr)
        parent = LoansNode;
    else if (entry.sourceAccount != 0 && ExpensesNode != nullptr)
        parent = ExpensesNode;
    else if (entry.targetAccount != 0 && IncomeNode != nullptr)
        parent = IncomeNode;
    return parent != nullptr ? parent : tree.Root();
}

void TTransactionRows::AddEntryRow(TVTNodeTree& tree, const tavix::TTransactionRef& ref, std::size_t index) {
    const TEntryLook look = Look(ref, true, index);
    const tavix::TTransaction& entry = look.entry;
    TVTNode* parent = EntryParent(tree, look);

    if (Grouping.BySplit) {
        if (entry.splitId != 0) {
            tavix::TSplit split;
            if (const tavix::TSplit* stored = StoredSplit(*db_, entry.splitId)) {
                split.date = stored->date;
                split.status = stored->status;
                split.description = db_->GetText(stored->descriptionId);
                split.comment = db_->GetText(stored->commentId);
            } else {
                // A split that is gone leaves its parts a row of their own, without texts or date.
                split.status = tavix::kTransactionUncleared;
                split.date = tavix::ADate{0};
            }
            VTRow& row = FindOrAddRow(tree, parent, entry.splitId, kRowSplit);
            const bool splitConfirmed = split.status != tavix::kTransactionUncleared;
            if (CheckBoxes)
                row.Node->Check = splitConfirmed ? TVTCheckState::Checked : TVTCheckState::Unchecked;
            SetRowIcon(row, TransactionIcons, kIconSplit, SplitText);
            if (!split.description.empty()) row.SetCellText(kColName, split.description);
            row.SetCellText(kColComment, split.comment);
            if (split.date.count > 0) row.SetCellText(kColDate, DateText(split.date));
            row.SetCellDate(kColDate, split.date.count);
            if (splitConfirmed || split.date > Today) {
                row.SetCellAmount(kColBalance, look.runningBalance);
                row.SetCellText(kColBalance, AmountText(look.runningBalance, DisplayCurrencyId, false));
            }
            parent = row.Node;
        }
    } else {
        const std::pair<bool, std::uint64_t> references[] = {
            {Grouping.ByCategory, entry.category},
            {Grouping.ByFamilyMember, entry.familyMember},
            {Grouping.ByPayee, entry.payee},
            {Grouping.ByProject, entry.project},
        };
        for (std::size_t i = 0; i < 4; ++i)
            if (references[i].first && references[i].second != 0)
                parent = GroupNode(tree, parent, references[i].second,
                                   kGroupCategory + static_cast<std::int32_t>(i));
    }

    TCellText upper;
    if (Grouping.ByDescription && !look.description.empty()) {
        upper = DescriptionLook(look).upper;
        if (VTRow* found = FindChildByText(tree, parent, upper)) {
            if (found->Kind == kRowValueGroup) {
                parent = found->Node;
            } else if (found->Kind == kRowEntry) {
                TVTNode* entryNode = found->Node;
                VTRow& group = FindOrAddRow(tree, parent, tavix::NewEntryId(), kRowValueGroup);
                SetRowIcon(group, TransactionIcons, kIconDescription, u"");
                group.SetCellText(kColName, look.description);
                group.MatchText = upper;
                tree.MoveNode(entryNode, group.Node);
                parent = group.Node;
            }
        }
    }

    // A row filled from the same stamp would come out as it is: it is only marked again.
    const std::uint64_t stamp = EntryStamp(ref);
    TVTNode* kept = nullptr;
    if (!freshDistinct_) {
        kept = refill_.NodeOf(parent, entry.header.id);
        if (kept == nullptr) kept = tree.FindChildByKey(parent, entry.header.id);
    }
    const bool firstTouch = kept == nullptr || !kept->Row.Present;
    const bool unchanged = keepUnchangedRows_ && kept != nullptr && !kept->Row.Present &&
                           kept->Row.Kind == kRowEntry && kept->Row.FillStamp == stamp;
    // The row found above is refilled, or a new one added: one look-up per entry.
    VTRow& row = unchanged ? kept->Row : RefillOrAddRow(tree, parent, kept, entry.header.id, kRowEntry);
    if (unchanged) row.Present = true;
    SetEntryRow(row, look, !unchanged, upper, stamp);
    if (recording_) {
        NoteReferences(entry);
        refill_.Record(entry.header.id, PlacementStamp(entry, look.netAmount), stamp, row.Node, firstTouch);
    }
}

TVTNode* TTransactionRows::GroupNode(TVTNodeTree& tree, TVTNode* parent, std::uint64_t id,
                                     std::int32_t groupType) {
    if (!freshTree_) return AddCategoryGroupNode(tree, parent, db_, id, CategoryIcons, groupType);
    // While a rebuild only adds nodes, the group a parent and a reference led to stays the one
    // its key would find, and a parent with many entry rows needs no key index for it.
    const auto [slot, added] = freshGroups_.try_emplace(TGroupKey{parent, id, groupType}, nullptr);
    if (added) {
        slot->second = AddCategoryGroupNode(tree, parent, db_, id, CategoryIcons, groupType);
        return slot->second;
    }
    // The rows on the way down take the group type again, as a look-up from the parent would set.
    for (TVTNode* node = slot->second; node != nullptr && node != parent; node = node->Parent)
        node->Row.GroupType = groupType;
    return slot->second;
}

bool TTransactionRows::DistinctIds(const tavix::TTransactionRefs& entries) const {
    // One pass into an open-addressing set at most half full: cheaper than sorting the ids.
    const std::vector<tavix::TTransactionRef>& list = entries.rows;
    std::size_t size = 64;
    while (size < list.size() * 2)
        size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::uint64_t> slots(size, 0);
    bool zeroSeen = false;
    for (const tavix::TTransactionRef& ref : list) {
        if (!Included(*ref.entry)) continue;
        const std::uint64_t id = ref.entry->header.id;
        if (id == 0) {
            if (zeroSeen) return false;
            zeroSeen = true;
            continue;
        }
        for (std::size_t slot = static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask;;
             slot = (slot + 1) & mask) {
            if (slots[slot] == id) return false;
            if (slots[slot] == 0) {
                slots[slot] = id;
                break;
            }
        }
    }
    return true;
}

void TTransactionRows::SetEntryRow(VTRow& row, const TEntryLook& look, bool refill, const TCellText& upper,
                                   std::uint64_t stamp) {
    const tavix::TTransaction& entry = look.entry;
    const bool confirmed = entry.status != tavix::kTransactionUncleared;
    if (CheckBoxes && !(entry.splitId != 0 && Grouping.BySplit))
        row.Node->Check = confirmed ? TVTCheckState::Checked : TVTCheckState::Unchecked;
    else
        row.Node->Check = TVTCheckState::None;
    row.OwnerFlag = entry.isOccurrence != 0;
    row.OwnerId = entry.isOccurrence != 0 ? entry.scheduleId : 0;
    row.Order = entry.date.count;
    if (ScheduledMode) {
        row.Excluded = false;
        row.Dimmed = false;
    } else {
        row.Excluded = !confirmed && !(entry.date > Today);
        row.Dimmed = entry.isOccurrence != 0 || row.Excluded || entry.date > Today;
    }
    if (!refill) return;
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
    if (!SearchText.empty()) row.Present = RowMatchesText(row, SearchText);
    row.FillStamp = stamp;
}

void TTransactionRows::FillEntryCells(VTRow& row, const TEntryLook& look, bool confirmed) {
    const tavix::TTransaction& entry = look.entry;
    TDataBase& db = *db_;
    if (look.description.empty())
        row.SetCellText(kColName, u"");
    else
        row.SetCellText(kColName, DescriptionLook(look).text);
    row.SetCellText(kColComment, look.comment);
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
            const double price = quantity > 0 ? std::fabs(look.netAmount / quantity) : 0.0;
            row.SetCellAmount(kColPrice, price);
            row.SetCellText(kColPrice, AmountText(price, DisplayCurrencyId, false));
        }
        if (row.HasCell(kColQuantity)) {
            row.SetCellAmount(kColQuantity, entry.GetQuantity());
            row.SetCellText(kColQuantity, QuantityText(entry.GetQuantity()));
        }
    }
    row.Quantity = entry.GetQuantity();
    row.Amount = look.netAmount;
    row.Base = std::fabs(look.netAmount);
    row.Debit = 0;
    row.Credit = 0;

    row.SetCellAmount(kColAmount, look.netAmount);
    if (row.HasCell(kColAmount)) {
        row.SetCellText(kColAmount, AmountText(look.netAmount, DisplayCurrencyId, false));
        if (transfer) {
            std::u16string upper;
            if (AccountIds.contains(entry.targetAccount))
                upper = u"-" + AccountAmountText(entry.amountOut, entry.sourceAccount, true);
            if (AccountIds.contains(entry.sourceAccount)) {
                if (!upper.empty()) upper += u" / ";
                upper += u"+" + AccountAmountText(entry.amountIn, entry.targetAccount, true);
            }
            row.SetCellSubTexts(kColAmount, upper, u"");
        }
    }
    if (confirmed || entry.date > Today) {
        row.SetCellAmount(kColBalance, look.runningBalance);
        if (row.HasCell(kColBalance))
            row.SetCellText(kColBalance, AmountText(look.runningBalance, DisplayCurrencyId, false));
    }
    const auto enteredText = [&](double accountAmount, std::uint64_t account) -> const std::u16string& {
        if (entry.secondCurrency == 0) return AccountAmountText(accountAmount, account, true);
        return AmountText(entry.secondAmount, entry.secondCurrency, true);
    };
    if (row.HasCell(kColDebit) && AccountIds.contains(entry.sourceAccount)) {
        row.Debit =
            entry.amountOut *
            static_cast<double>(db.GetExRate(db.GetAccountCurrency(entry.sourceAccount), DisplayCurrencyId));
        row.SetCellAmount(kColDebit, row.Debit);
        row.SetCellText(kColDebit, enteredText(entry.amountOut, entry.sourceAccount));
    }
    if (row.HasCell(kColCredit) && AccountIds.contains(entry.targetAccount)) {
        row.Credit =
            entry.amountIn *
            static_cast<double>(db.GetExRate(db.GetAccountCurrency(entry.targetAccount), DisplayCurrencyId));
        row.SetCellAmount(kColCredit, row.Credit);
        row.SetCellText(kColCredit, enteredText(entry.amountIn, entry.targetAccount));
    }
    if (row.HasCell(kColWithdrawAccount) || row.HasCell(kColAccount) || row.HasCell(kColTargetAccount)) {
        std::u16string withdrawName;
        if (row.HasCell(kColWithdrawAccount) || row.HasCell(kColAccount)) {
            if (const tavix::TAccount* account = StoredAccount(db, entry.sourceAccount)) {
                withdrawName = db.GetText(account->nameTextId);
                row.SetCellIcon(kColWithdrawAccount, CategoryIcons,
                                static_cast<std::uint32_t>(account->icon));
                row.SetCellText(kColWithdrawAccount, withdrawName);
                row.SetCellText(kColAccount, withdrawName);
            }
        }
        if (row.HasCell(kColTargetAccount) || row.HasCell(kColAccount)) {
            if (const tavix::TAccount* account = StoredAccount(db, entry.targetAccount)) {
                const std::u16string name = db.GetText(account->nameTextId);
                row.SetCellIcon(kColTargetAccount, CategoryIcons, static_cast<std::uint32_t>(account->icon));
                row.SetCellText(kColTargetAccount, name);
                row.SetCellText(kColAccount, withdrawName.empty() ? name : withdrawName + u" > " + name);
            }
        }
    }
    if (entry.category != 0 && row.HasCell(kColCategory)) {
        const auto& [icon, name] = GetCachedCategory(db_, entry.category, categoryCache_);
        row.SetCellText(kColCategory, name);
        row.SetCellIcon(kColCategory, CategoryIcons, icon);
    }
    if (entry.familyMember != 0 && row.HasCell(kColFamilyMember)) {
        const auto& [icon, name] = GetCachedCategory(db_, entry.familyMember, familyMemberCache_);
        row.SetCellText(kColFamilyMember, name);
        row.SetCellIcon(kColFamilyMember, CategoryIcons, icon);
    }
}

std::uint64_t TTransactionRows::ReferenceStamp(std::uint64_t id) {
    const auto found = referenceStamps_.find(id);
    if (found != referenceStamps_.end()) return found->second;
    TRowStamp stamp(id);
    const tavix::TBaseEntry* entry = id != 0 ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
    if (entry == nullptr) {
        stamp.AddWord(0);
    } else if (entry->header.typeCode == tavix::kTypeAccount) {
        const auto& account = static_cast<const tavix::TAccount&>(*entry);
        const std::uint64_t currency = db_->GetAccountCurrency(id);
        stamp.AddText(db_->GetText(account.nameTextId));
        stamp.AddWord(static_cast<std::uint64_t>(account.icon));
        stamp.AddWord(ReferenceStamp(currency));
        stamp.AddReal(static_cast<double>(db_->GetExRate(currency, DisplayCurrencyId)));
    } else if (entry->header.typeCode == tavix::kTypeCategory) {
        const auto& [icon, name] = GetCachedCategory(db_, id, categoryCache_);
        stamp.AddText(name);
        stamp.AddWord(icon);
    } else if (entry->header.typeCode == tavix::kTypeCurrency) {
        const TCurrencyLook& look = CurrencyLook(id);
        stamp.AddWord(static_cast<std::uint64_t>(look.decimals));
        stamp.AddText(look.symbol);
        stamp.AddWord(look.symbolAfter ? 1 : 0);
    } else {
        stamp.AddWord(static_cast<std::uint64_t>(entry->header.typeCode));
    }
    return referenceStamps_.emplace(id, stamp.Value()).first->second;
}

std::uint64_t TTransactionRows::ContextStamp(const TVTNodeTree& tree) const {
    TRowStamp stamp(reinterpret_cast<std::uintptr_t>(db_));
    // A merge changes texts without the stamps of their entries, and may change an entry whose
    // stamp stays: rows known unchanged by their entries' stamps are filled again after one.
    stamp.AddWord(db_->MergeCount());
    stamp.AddWord(CheckBoxes ? 1 : 0);
    stamp.AddWord(ScheduledMode ? 1 : 0);
    for (const bool flag :
         {Content.DateRows, Content.IncomeExpenseSections, Content.TransfersSection, Content.LoansSection,
          Content.TotalRow, Content.FutureEntries, Grouping.ByCategory, Grouping.ByFamilyMember,
          Grouping.ByPayee, Grouping.ByProject, Grouping.BySplit, Grouping.ByDescription, AllDays,
          DatesAscending})
        stamp.AddWord(flag ? 1 : 0);
    stamp.AddWord(static_cast<std::uint32_t>(DateFrom.count));
    stamp.AddWord(static_cast<std::uint32_t>(DateTo.count));
    for (const std::u16string* text : {&IncomeExpenseText, &IncomeText, &ExpensesText, &TransfersText,
                                       &LoansText, &TotalText, &SplitText, &AwaitingApprovalText})
        stamp.AddText(*text);
    stamp.AddWord(static_cast<std::uint32_t>(Today.count));
    stamp.AddText(SearchText);
    stamp.AddWord(DisplayCurrencyId);
    stamp.AddWord(reinterpret_cast<std::uintptr_t>(CategoryIcons));
    stamp.AddWord(reinterpret_cast<std::uintptr_t>(TransactionIcons));
    stamp.AddWord(AccountIds.size());
    for (const std::uint64_t id : AccountIds)
        stamp.AddWord(id);
    stamp.AddWord(tree.Columns().size());
    for (const TVTHeaderColumn& column : tree.Columns()) {
        stamp.AddWord(static_cast<std::uint32_t>(column.Tag));
        stamp.AddWord((column.Visible ? 2u : 0u) | (column.RightAligned ? 1u : 0u));
    }
    // The user's number and date formats, as the texts of the cells show them.
    const auto* settings = GetSettings();
    stamp.AddText(settings->FormatNumber(-1234567.125, kMostDecimals));
    stamp.AddText(settings->FormatFloat(-1234.5, Settings::ffGeneral, 10, 10));
    stamp.AddText(settings->DateToText(37256));
    return stamp.Value();
}

std::uint64_t TTransactionRows::EntryStamp(const tavix::TTransactionRef& ref) const {
    const tavix::TTransaction& entry = *ref.entry;
    TRowStamp stamp(contextStamp_);
    if (TextsStored(entry)) {
        for (const std::uint64_t word : {entry.header.id, entry.header.stamp})
            stamp.AddWord(word);
        stamp.AddReal(ref.netAmount);
        stamp.AddReal(ref.runningBalance);
        return stamp.Value();
    }
    for (const std::uint64_t word :
         {entry.header.id, static_cast<std::uint64_t>(entry.status),
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.date.count)),
          static_cast<std::uint64_t>(entry.isOccurrence), entry.scheduleId, entry.splitId, entry.loanId,
          entry.sourceAccount, entry.targetAccount, entry.category, entry.familyMember, entry.payee,
          entry.project, entry.secondCurrency, static_cast<std::uint64_t>(entry.favourite)})
        stamp.AddWord(word);
    for (const double value : {ref.netAmount, ref.runningBalance, entry.amountOut, entry.amountIn,
                               entry.quantity, entry.secondAmount})
        stamp.AddReal(value);
    stamp.AddText(entry.description);
    stamp.AddText(entry.comment);
    return stamp.Value();
}

void TTransactionRows::NoteReferences(const tavix::TTransaction& entry) {
    if (showsAccounts_ || (showsTransferAmounts_ && entry.IsTransfer())) {
        ReferenceStamp(entry.sourceAccount);
        ReferenceStamp(entry.targetAccount);
        if (entry.secondCurrency != 0) ReferenceStamp(entry.secondCurrency);
    }
    if (showsCategory_ && entry.category != 0) ReferenceStamp(entry.category);
    if (showsFamilyMember_ && entry.familyMember != 0) ReferenceStamp(entry.familyMember);
}

std::uint64_t TTransactionRows::PlacementStamp(const tavix::TTransaction& entry, double netAmount) const {
    TRowStamp stamp(entry.header.id);
    for (const std::uint64_t word :
         {entry.category, entry.familyMember, entry.payee, entry.project, entry.splitId, entry.loanId,
          entry.sourceAccount, entry.targetAccount, static_cast<std::uint64_t>(entry.status),
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.date.count)),
          // The sign places a transfer only where no section takes the transfers.
          static_cast<std::uint64_t>(entry.IsTransfer() && !Content.TransfersSection && netAmount < 0 ? 1
                                                                                                      : 0)})
        stamp.AddWord(word);
    return stamp.Value();
}

std::uint64_t TTransactionRows::GroupStamp(std::uint64_t categoryId) const {
    TRowStamp stamp(categoryId);
    const tavix::TBaseEntry* entry = db_->FindEntry(categoryId, tavix::kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) return stamp.Value();
    const auto& category = static_cast<const tavix::TCategory&>(*entry);
    stamp.AddWord(category.parentId);
    stamp.AddWord(static_cast<std::uint64_t>(category.icon));
    stamp.AddText(db_->GetText(category.nameTextId));
    stamp.AddText(db_->GetText(category.commentTextId));
    return stamp.Value();
}

bool TTransactionRows::Included(const tavix::TTransaction& entry) const {
    return Content.FutureEntries || !(entry.date > Today);
}

bool TTransactionRows::Refillable() const {
    return !Content.DateRows && !Grouping.BySplit && !Grouping.ByDescription && SearchText.empty();
}

void TTransactionRows::RememberRebuild(TVTNodeTree& tree) {
    recording_ = false;
    refill_.EndRecording(
        tree, contextStamp_, Refillable(), [this](const TVTNode& group) { return GroupStamp(group.Row.Key); },
        [](const TVTNode& node) { return node.Row.Kind == kRowGroup; });
    refill_.References.assign(referenceStamps_.begin(), referenceStamps_.end());
}

bool TTransactionRows::RefillChangedRows(TVTNodeTree& tree, const tavix::TTransactionRefs& entries) {
    if (!Refillable()) return false;
    std::vector<const tavix::TTransactionRef*> shown;
    shown.reserve(entries.rows.size());
    const std::vector<tavix::TTransactionRef>& list = entries.rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntry(list[i + kPrefetchAhead].entry);
        if (Included(*list[i].entry)) shown.push_back(&list[i]);
    }
    std::vector<TRowRefillCache::TChange> changes;
    if (!refill_.FindChanges(
            tree, contextStamp_, shown.size(), [&](std::size_t i) { return shown[i]->entry->header.id; },
            [&](std::size_t i) { return EntryStamp(*shown[i]); },
            [&](std::size_t i) { return PlacementStamp(*shown[i]->entry, shown[i]->netAmount); },
            [this](const TVTNode& group) { return GroupStamp(group.Row.Key); }, changes))
        return false;
    if (!keepUnchangedRows_) return false;

    tree.BeginUpdate();
    if (CheckBoxes)
        for (std::size_t i = 0; i < shown.size(); ++i)
            SetEntryRow(refill_.Node(i)->Row, Look(*shown[i], false), false, {}, 0);
    // Every row above a changed one is summed again, the lowest first, and its children sorted.
    std::vector<std::pair<int, TVTNode*>> above;
    for (const TRowRefillCache::TChange& change : changes) {
        TVTNode* node = refill_.Node(change.index);
        VTRow& row = node->Row;
        RefillRow(tree, row, kRowEntry);
        SetEntryRow(row, Look(*shown[change.index], true), true, {}, change.fill);
        NoteReferences(*shown[change.index]->entry);
        for (TVTNode* up = node->Parent; up != nullptr; up = up->Parent)
            above.emplace_back(up->Level(), up);
    }
    std::sort(above.begin(), above.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : std::less<TVTNode*>()(a.second, b.second);
    });
    above.erase(std::unique(above.begin(), above.end()), above.end());
    for (const auto& [level, node] : above)
        SumTransactionGroup(tree, node, DisplayCurrencyId, db_);
    FillTotalRow(tree);
    const bool datesAscending = DatesAscending;
    const TVTCompare compare = [datesAscending, &tree](const TVTNode& left, const TVTNode& right,
                                                       int column) {
        return CompareRows(&left.Row, &right.Row, column, tree.SortAscending(), datesAscending);
    };
    std::vector<TVTNode*> reordered;
    for (const auto& [level, node] : above)
        if (tree.SortChildren(node, compare, tree.SortColumn(), tree.SortAscending()))
            reordered.push_back(node);
    if (HasSections()) FillDayBalances(tree);
    for (TVTNode* node : reordered)
        SetStripeFlags(tree, node, node == tree.Root() ? true : node->Row.Stripe);
    tree.EndUpdate();
    refill_.Refilled(tree, changes);
    refill_.References.assign(referenceStamps_.begin(), referenceStamps_.end());
    return true;
}

void TTransactionRows::FillTotalRow(TVTNodeTree& tree) {
    if (TotalNode == nullptr) return;
    double amount = 0, quantity = 0, debit = 0, credit = 0;
    for (const auto& child : tree.Root()->Children) {
        const VTRow& row = child->Row;
        if (!row.Present || row.Excluded || child.get() == TotalNode) continue;
        amount += row.Amount;
        quantity += row.Quantity;
        debit += row.Debit;
        credit += row.Credit;
    }
    VTRow& total = TotalNode->Row;
    total.SetCellAmount(kColAmount, amount);
    total.SetCellText(kColAmount, AmountText(amount, DisplayCurrencyId, true));
    total.SetCellAmount(kColQuantity, quantity);
    total.SetCellText(kColQuantity, QuantityText(quantity));
    total.SetCellAmount(kColDebit, debit);
    total.SetCellText(kColDebit, AmountText(debit, DisplayCurrencyId, true));
    total.SetCellAmount(kColCredit, credit);
    total.SetCellText(kColCredit, AmountText(credit, DisplayCurrencyId, true));
}

void TTransactionRows::FillDayBalances(TVTNodeTree& tree) {
    tavix::TDayBalances balances;
    if (Content.DateRows) {
        tavix::TBalancesRequest request;
        request.accounts = AccountIds;
        request.useAccounts = 1;
        request.displayCurrency = &DisplayCurrencyId;
        request.periodStart = DateFrom;
        request.periodEnd = DateTo;
        request.result = &balances;
        db_->ComputeBalances(request);
    }
    for (const auto& child : tree.Root()->Children) {
        VTRow& row = child->Row;
        if (Content.DateRows && row.GroupType == kGroupDate) {
            if (child->Children.empty()) {
                const auto found = balances.find(row.Order);
                const double balance = found != balances.end() ? found->second.balance : 0.0;
                row.SetCellAmount(kColBalance, balance);
                row.SetCellText(kColBalance, AmountText(balance, DisplayCurrencyId, true));
                row.Dimmed = true;
            } else {
                row.Dimmed = false;
            }
        }
        if (!child->Children.empty()) child->Expanded = true;
    }
}

void TTransactionRows::SortTree(TVTNodeTree& tree) const {
    const bool datesAscending = DatesAscending;
    tree.Sort(
        [datesAscending, &tree](const TVTNode& left, const TVTNode& right, int column) {
            return CompareRows(&left.Row, &right.Row, column, tree.SortAscending(), datesAscending);
        },
        tree.SortColumn(), tree.SortAscending());
}

void TTransactionRows::RebuildTree(TVTNodeTree& tree, TDataBase& db,
                                   const std::vector<tavix::TTransaction>& entries) {
    RebuildTree(tree, db, tavix::TTransactionRefs::Of(entries));
}

void TTransactionRows::RebuildTree(TVTNodeTree& tree, TDataBase& db, const tavix::TTransactionRefs& entries) {
    db_ = &db;
    textsLoaded_ = entries.textsLoaded;
    Today = tavix::ADate::Today();
    categoryCache_.clear();
    familyMemberCache_.clear();
    // Currencies and formats may have changed since the last rebuild.
    currencies_.clear();
    dateTexts_.clear();
    if (descriptions_.size() > 100000) descriptions_.clear();
    referenceStamps_.clear();
    const auto shows = [&tree](int tag) {
        return std::any_of(
            tree.Columns().begin(), tree.Columns().end(),
            [tag](const TVTHeaderColumn& column) { return column.Visible && column.Tag == tag; });
    };
    showsAccounts_ = shows(kColDebit) || shows(kColCredit) || shows(kColAccount) ||
                     shows(kColWithdrawAccount) || shows(kColTargetAccount);
    showsTransferAmounts_ = shows(kColAmount);
    showsCategory_ = shows(kColCategory);
    showsFamilyMember_ = shows(kColFamilyMember);
    {
        TRowStamp context(ContextStamp(tree));
        context.AddWord(ReferenceStamp(DisplayCurrencyId));
        contextStamp_ = context.Value();
    }
    // Rows show names, icons and currencies of the entries they refer to: while those are as they
    // were, a row whose own stamp is unchanged needs no refill.
    keepUnchangedRows_ =
        std::all_of(refill_.References.begin(), refill_.References.end(), [this](const auto& reference) {
            return ReferenceStamp(reference.first) == reference.second;
        });
    if (RefillChangedRows(tree, entries)) return;
    recording_ = true;
    refill_.BeginRecording(tree, entries.rows.size());
    tree.BeginUpdate();
    const bool startedEmpty = tree.NodeCount() == 0;
    ClearRowMarks(tree, tree.Root());
    AddSectionRows(tree);
    // Into an empty tree every row is new: entries of distinct ids need no look-up of their key.
    freshTree_ = startedEmpty;
    freshDistinct_ = startedEmpty && DistinctIds(entries);
    freshGroups_.clear();
    ReadStoredTexts(entries);
    const std::vector<tavix::TTransactionRef>& list = entries.rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead < list.size()) PrefetchEntry(list[i + kPrefetchAhead].entry);
        if (Included(*list[i].entry)) AddEntryRow(tree, list[i], i);
    }
    storedTexts_.clear();
    storedDescriptions_.clear();
    freshTree_ = freshDistinct_ = false;
    freshGroups_.clear();
    // Sections and days that lost every entry count nothing: the Total must not add stale sums.
    for (const auto& child : tree.Root()->Children) {
        VTRow& row = child->Row;
        if (row.Kind == kRowSection && child->Children.empty() && child.get() != TotalNode) {
            row.Amount = row.Base = row.Quantity = row.Debit = row.Credit = 0;
            row.Count = 0;
        }
    }
    SumTransactionGroupTotals(tree, tree.Root(), DisplayCurrencyId, &db);
    FillTotalRow(tree);
    DeleteUnmarkedRows(tree, tree.Root());
    SortTree(tree);
    if (HasSections()) FillDayBalances(tree);
    SetStripeFlags(tree, tree.Root(), true);
    tree.EndUpdate();
    RememberRebuild(tree);
}
