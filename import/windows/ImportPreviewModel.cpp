/*
 * Turns import candidates into table cells and keeps their check marks. The view's text and the
 * delegate's painting both come from Cell, which builds a cell afresh from its row at each call;
 * only the names and pictures of accounts and categories are kept between calls, in a map filled
 * by Look. Marks change through setData for one row or SetAll for the whole list, and both refuse
 * to select a row that is a named balance and then emit MarksChanged. Column positions tie
 * together the titles, the switch in Cell and the list in HasIcon, so a new column has to be added
 * to each.
 */
#include "ImportPreviewModel.h"

#include <algorithm>
#include <cmath>

#include "DataBase.h"
#include "ImportPreviewPictures.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

using ExportUtils::TImportCandidate;
using ExportUtils::TPendingPaths;
using VTUtils::VTColumn;

namespace {

// Returns null for id 0, for an id that is not found and for an entry of another type. The callers
// cast the result to an account or a category on the strength of this type check.
const tavix::TBaseEntry* StoredEntry(TDataBase& db, uint64_t id, int32_t type) {
    const tavix::TBaseEntry* entry = id != 0 ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
    return entry != nullptr && entry->header.typeCode == type ? entry : nullptr;
}

VTColumn TextCell(std::u16string_view text) {
    VTColumn cell;
    cell.Valid = true;
    cell.Text = text;
    return cell;
}

// A text over several lines (a memo a statement quoted across a line break) on the one line of a
// cell: each break a blank, so that the words stay apart.
VTColumn OneLineCell(std::u16string_view text) {
    if (text.find_first_of(u"\r\n") == std::u16string_view::npos) return TextCell(text);
    std::u16string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            // A carriage return followed by a line feed counts as one break, so "a\r\nb" becomes
            // "a b", while two line feeds in a row give two blanks.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            line.push_back(u' ');
        } else {
            line.push_back(text[i]);
        }
    }
    return TextCell(line);
}

// A cell has one picture list for all its icons, and this call replaces it. All icons added to the
// same cell must therefore come from the same list, or the earlier numbers would be looked up in
// the wrong one.
void AddIcon(VTColumn& cell, const ImageList* images, std::uint32_t icon) {
    cell.Images = images;
    std::vector<std::uint32_t> icons(cell.Icons.begin(), cell.Icons.end());
    icons.push_back(icon);
    cell.Icons = icons;
}

} // namespace

TPreviewModel::TPreviewModel(TDataBase& db, const TPendingPaths& paths, const ImageList* entryIcons,
                             QObject* parent)
    : QAbstractTableModel(parent), db_(db), paths_(paths), entryIcons_(entryIcons),
      transactionIcons_(MakePreviewIcons()) {
    // The titles stand in the order of the Column enum, because headerData uses the section number
    // as the index. The second custom field names the favourite column, which lies between the two
    // custom text columns.
    titles_ = {QString(),
               ToQString(Translate(401, u"Description")),
               ToQString(Translate(400, u"Date")),
               ToQString(Translate(423, u"Withdraw account")),
               ToQString(Translate(403, u"Amount")),
               ToQString(Translate(424, u"Target account")),
               ToQString(Translate(403, u"Amount")),
               ToQString(Translate(405, u"Notes")),
               ToQString(Translate(406, u"Category")),
               ToQString(Translate(407, u"Family member")),
               ToQString(Translate(419, u"Payee")),
               ToQString(Translate(427, u"Project")),
               ToQString(db.GetCustomFieldName(0)),
               ToQString(db.GetCustomFieldName(1)),
               ToQString(db.GetCustomFieldName(2)),
               ToQString(Translate(414, u"Cleared")),
               ToQString(Translate(19044, u"Remarks"))};
}

// The rows are replaced between the begin and end of a model reset, so that attached views drop
// their old indexes and ask for the new row count.
void TPreviewModel::SetRows(std::vector<TImportCandidate> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Writes the marks directly and reports them with one dataChanged over the check column, where a
// setData call per row would emit two signals for each. Rows with balanceNamed end up unselected
// whichever way the call goes.
void TPreviewModel::SetAll(bool selected) {
    for (TImportCandidate& row : rows_)
        row.selected = selected && !row.balanceNamed;
    // With no rows the last index would be row -1, which is no valid cell, so the change of cells
    // is not reported. MarksChanged is still emitted.
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, kCheck), index(static_cast<int>(rows_.size()) - 1, kCheck));
    Q_EMIT MarksChanged();
}

// Goes through setData, so that the balance rule and both signals apply here as well. A row
// outside the list is ignored.
void TPreviewModel::Toggle(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const bool selected = rows_[static_cast<std::size_t>(row)].selected;
    setData(index(row, kCheck), selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Answers for the column as a whole, not for a given row: a listed column may still have cells
// without a picture. The list must match the cases in Cell that add an icon.
bool TPreviewModel::HasIcon(int column) {
    switch (column) {
    case kCheck:
    case kDescription:
    case kWithdrawAccount:
    case kTargetAccount:
    case kCategory:
    case kFamilyMember:
    case kPayee:
    case kProject:
    case kFavourite:
    case kCleared:
    case kMark:
        return true;
    default:
        return false;
    }
}

// The first request for an id fills the map and later ones are answered from it. An id that leads
// to nothing is stored too, as an empty entry, so it is not searched for again. The returned
// reference stays valid while other entries are added, since a std::map does not move its
// elements.
const TPreviewModel::Entry& TPreviewModel::Look(uint64_t id, bool account) const {
    const auto known = entries_.find(id);
    if (known != entries_.end()) return known->second;
    Entry entry;
    if (TPendingPaths::IsStandIn(id)) {
        // A path that the import would create: named with its whole path, so the user sees where.
        const auto pending = paths_.PendingPaths();
        const uint64_t index = id - TPendingPaths::kFirstStandIn;
        if (index < pending.size()) {
            entry.name = ToQString(ExportUtils::ShownPath(pending[index].second)) + QLatin1Char(' ') +
                         ToQString(Translate(19043, u"(new)"));
            entry.created = true;
        }
    } else if (account) {
        if (const auto* stored =
                static_cast<const tavix::TAccount*>(StoredEntry(db_, id, tavix::kTypeAccount))) {
            entry.name = ToQString(db_.GetAccountName(id));
            // The stored icon is signed. Without the lower bound of 0, a value of -1 would become
            // 4294967295 in the unsigned picture number.
            entry.icon = static_cast<std::uint32_t>(std::max(0, stored->icon));
            entry.known = true;
        }
    } else if (const auto* stored =
                   static_cast<const tavix::TCategory*>(StoredEntry(db_, id, tavix::kTypeCategory))) {
        // Family members, payees and projects come through here as well as categories: Cell passes
        // account as false for all four, so their ids are looked up with the category type.
        entry.name = ToQString(db_.GetCategoryName(id));
        entry.icon = static_cast<std::uint32_t>(std::max(0, stored->icon));
        entry.known = true;
    }
    return entries_.emplace(id, std::move(entry)).first->second;
}

// Id 0 means that nothing is set and leaves the cell blank. The new-entry picture comes from the
// preview's own list and the others from the borrowed entry list. A category id that leads to no
// entry shows neither text nor picture.
void TPreviewModel::EntryCell(VTColumn& cell, uint64_t id, bool account) const {
    if (id == 0) return;
    const Entry& entry = Look(id, account);
    cell.Text = entry.name.toStdU16String();
    if (entry.created)
        AddIcon(cell, transactionIcons_.get(), kIconNew);
    else if (entry.known || account) // an account the data base does not hold shows the first picture
        AddIcon(cell, entryIcons_, entry.icon);
}

// The account decides both whether the amount is shown and how it is formatted. A row with only a
// source account therefore fills the withdraw amount and leaves the target amount blank.
void TPreviewModel::AmountCell(VTColumn& cell, double amount, uint64_t account, bool unreadable) const {
    if (account == 0 || unreadable) return;
    cell.Text = db_.FormatAccountAmount(amount, account, true);
    cell.Value = amount;
    cell.Kind = VTUtils::kCellAmount;
    cell.RightAligned = true;
    // As in the register: an amount below zero is drawn in its red.
    cell.Negative = amount < 0;
}

// Builds the complete content of one cell for painting, display text and measuring alike. A row
// outside the list gives an empty cell that is still marked valid.
VTColumn TPreviewModel::Cell(int row, int column) const {
    VTColumn cell = TextCell(u"");
    if (row < 0 || row >= static_cast<int>(rows_.size())) return cell;
    const TImportCandidate& c = rows_[static_cast<std::size_t>(row)];
    const tavix::TTransaction& t = c.transaction;
    cell.Tag = static_cast<std::int16_t>(column);
    switch (column) {
    case kCheck:
        if (c.selected) AddIcon(cell, transactionIcons_.get(), kIconCheck);
        break;
    case kDescription:
        cell.Text = OneLineCell(t.description).Text;
        // The kind of booking follows from which sides have an account: both make a transfer, only
        // the source an expense, only the target an income. With neither there is no picture.
        if (t.sourceAccount != 0 && t.targetAccount != 0)
            AddIcon(cell, transactionIcons_.get(), kIconTransfer);
        else if (t.sourceAccount != 0)
            AddIcon(cell, transactionIcons_.get(), kIconExpense);
        else if (t.targetAccount != 0)
            AddIcon(cell, transactionIcons_.get(), kIconIncome);
        // The split picture has to stay the last one added, because the delegate places the small
        // split number at the last picture of the cell.
        if (t.splitId != 0) AddIcon(cell, transactionIcons_.get(), kIconSplit);
        break;
    case kDate:
        // An unreadable date leaves this cell blank; the reason appears in the remarks column.
        if (!c.dateUnreadable) cell.Text = GetSettings()->DateToText(t.date.count);
        break;
    case kWithdrawAccount:
        EntryCell(cell, t.sourceAccount, true);
        break;
    case kWithdrawAmount:
        AmountCell(cell, t.amountOut, t.sourceAccount, c.amountUnreadable);
        break;
    case kTargetAccount:
        EntryCell(cell, t.targetAccount, true);
        break;
    case kTargetAmount:
        AmountCell(cell, t.amountIn, t.targetAccount, c.amountUnreadable);
        break;
    case kNotes:
        cell.Text = OneLineCell(t.comment).Text;
        break;
    case kCategory:
        EntryCell(cell, t.category, false);
        break;
    case kFamilyMember:
        EntryCell(cell, t.familyMember, false);
        break;
    case kPayee:
        EntryCell(cell, t.payee, false);
        break;
    case kProject:
        EntryCell(cell, t.project, false);
        break;
    case kCustom1:
        cell.Text = OneLineCell(t.customText1).Text;
        break;
    case kFavourite:
        if (t.favourite != 0) AddIcon(cell, transactionIcons_.get(), kIconCheck);
        break;
    case kCustom2:
        cell.Text = OneLineCell(t.customText2).Text;
        break;
    case kCleared:
        // Status 0, 1 and 2 each have a picture; a status above 2 leaves the cell empty.
        if (t.status <= 2)
            AddIcon(cell, transactionIcons_.get(),
                    t.status == 0   ? kIconUncleared
                    : t.status == 1 ? kIconCleared
                                    : kIconReconciled);
        break;
    // The remarks are independent of each other, so one row can collect several. Amounts named in
    // them are formatted for the source account, or for the target account when there is no
    // source.
    case kMark: {
        QStringList marks;
        if (c.duplicate) marks << ToQString(Translate(19047, u"Likely duplicate"));
        // The bank re-sent the line under its id with another amount: say what is booked.
        if (c.bookedAmount)
            marks << ToQString(Translate(19155, u"The bank's id is booked with %1"))
                         .arg(ToQString(db_.FormatAccountAmount(
                             *c.bookedAmount, t.sourceAccount != 0 ? t.sourceAccount : t.targetAccount,
                             true)));
        // A later statement of the file posts this pending line: say at what amount.
        if (c.postedLater)
            marks << ToQString(Translate(19156, u"Posted later in this file with %1"))
                         .arg(ToQString(db_.FormatAccountAmount(
                             std::fabs(*c.postedLater),
                             t.sourceAccount != 0 ? t.sourceAccount : t.targetAccount, true)));
        // The transfer was cut down to this side: say where its other side stands.
        if (c.sideStoredIn != 0)
            marks << ToQString(Translate(19154, u"Transfer already booked in %1: only this side is added"))
                         .arg(Look(c.sideStoredIn, true).name);
        if (c.dateUnreadable) marks << ToQString(Translate(19048, u"Date not readable"));
        if (c.dateMissing) marks << ToQString(Translate(19127, u"No date of its own"));
        if (c.amountUnreadable) marks << ToQString(Translate(19049, u"Amount not readable"));
        // A row flagged both as a total and as a balance gets only the remark about the total.
        if (c.totalLine)
            marks << ToQString(Translate(19144, u"Looks like a sum of the bookings, not a booking"));
        else if (c.balanceLine)
            marks << ToQString(Translate(19128, u"Looks like a balance, not a booking"));
        if (c.fieldsShifted)
            marks << ToQString(Translate(19126, u"More fields than the other rows: columns may be shifted"));
        // Both branches name missingAccount, so the transfer to itself is tested first; otherwise
        // the same name would also be reported as an account not found.
        if (c.transferToItself)
            marks << ToQString(Translate(19131, u"The other account, %1, is this account: no transfer"))
                         .arg(ToQString(c.missingAccount));
        else if (!c.missingAccount.empty())
            marks << ToQString(Translate(19070, u"No account named")) + QLatin1Char(' ') +
                         ToQString(c.missingAccount);
        if (t.splitId != 0)
            marks << ToQString(Translate(19050, u"Split")) + QStringLiteral(" #") +
                         QString::number(t.splitId);
        // In English, a likely duplicate in split group 3 reads "Likely duplicate, Split #3".
        cell.Text = marks.join(QStringLiteral(", ")).toStdU16String();
        // Only one picture is shown however many remarks there are. A guessed row takes precedence
        // over a duplicate, whose remark still stands in the text.
        if (c.Guessed())
            AddIcon(cell, transactionIcons_.get(), kIconUnreadable);
        else if (c.duplicate)
            AddIcon(cell, transactionIcons_.get(), kIconDuplicate);
        break;
    }
    default:
        break;
    }
    return cell;
}

QString TPreviewModel::Text(int row, int column) const {
    return ToQString(Cell(row, column).Text);
}

// The row must be within the list, as it is not checked here. The check column measures as empty
// because it has no text to make room for.
QString TPreviewModel::MeasuredText(int row, int column) const {
    const TImportCandidate& c = rows_[static_cast<std::size_t>(row)];
    const tavix::TTransaction& t = c.transaction;
    switch (column) {
    case kCheck:
        return {};
    case kFavourite:
        return t.favourite != 0 ? QStringLiteral("X") : QString();
    case kCleared:
        // Status 1 measures as nothing, so ColumnUsed reports the column as unused when every row
        // has that status, although Cell still gives those rows a picture.
        return t.status != 1 ? QStringLiteral("X") : QString();
    default:
        return Text(row, column);
    }
}

// Stops at the first row with something to measure; only an unused column costs a pass over all
// rows, each building its cell. The check column always counts as unused, since its measured text
// is empty.
bool TPreviewModel::ColumnUsed(int column) const {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
        if (!MeasuredText(row, column).isEmpty()) return true;
    return false;
}

int TPreviewModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// The check column answers only for its check state, the other columns only for text and tooltip.
// Pictures and alignment are not offered as roles; the delegate gets them from Cell.
QVariant TPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TImportCandidate& c = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == kCheck) {
        if (role == Qt::CheckStateRole) return c.selected ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString text = Text(index.row(), index.column());
        // An empty text is returned as no value at all, so a blank cell has no tooltip to show.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return {};
}

QVariant TPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return section >= 0 && section < static_cast<int>(titles_.size()) ? titles_[section] : QVariant();
}

Qt::ItemFlags TPreviewModel::flags(const QModelIndex& index) const {
    // The root of a table is no cell: it has no flags.
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are not flagged as user-checkable, so Qt's standard delegate does not flip a mark on a
    // click. The change has to come from a call such as Toggle.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool TPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kCheck || role != Qt::CheckStateRole) return false;
    TImportCandidate& row = rows_[static_cast<std::size_t>(index.row())];
    // The statement's own balance line books nothing: its mark cannot be set.
    if (row.balanceNamed && value.toInt() == Qt::Checked) return false;
    // Any value other than Qt::Checked clears the mark, a partial check included. The signals
    // below go out even if the mark was already in that state.
    row.selected = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index);
    Q_EMIT MarksChanged();
    return true;
}
