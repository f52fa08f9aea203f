#include "UnitImportPreview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ColorConversion.h"
#include "DataBase.h"
#include "DialogService.h"
#include "DuplicateRule.h"
#include "ListItemDrawing.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"

using ExportUtils::TImportCandidate;
using ExportUtils::TPendingPaths;
using VTUtils::VTColumn;

namespace {

constexpr const char* kSection = "ImportPreview";
constexpr int kRowHeight = 28;
// A column is measured no wider than this; a column with pictures gets their room besides.
constexpr int kMostMeasured = 300;
constexpr int kPictureRoom = 30;
constexpr int kAccountPictureRoom = 34;
constexpr int kCheckWidth = 30;
constexpr int kLeastText = 40;
constexpr int kLeastDescription = 120;

// A coloured disc with a white sign, as the register's row pictures are drawn.
QPixmap Disc(QColor colour, const QString& sign) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    return pixmap;
}

// A picture drawn by `draw` on a clear 16 by 16 square.
template <typename Draw> QPixmap Drawn(Draw draw) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

void CheckStroke(QPainter& painter, QColor colour, qreal width, const QPolygonF& stroke) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(stroke);
}

// The preview's own pictures, in the order of TPreviewModel::Icon; drawn, so that every desktop
// theme shows the same.
std::unique_ptr<ImageList> MakeTransactionIcons() {
    auto icons = std::make_unique<ImageList>(QSize(16, 16));
    const QColor green(0x2E, 0x7D, 0x32), amber(0xF9, 0xA8, 0x25), slate(0x54, 0x6E, 0x7A);
    icons->Add(QIcon(Disc(QColor(0xC6, 0x28, 0x28), QStringLiteral("\u2212"))));
    icons->Add(QIcon(Disc(green, QStringLiteral("+"))));
    icons->Add(QIcon(Disc(QColor(0x15, 0x65, 0xC0), QStringLiteral("\u21C4"))));
    icons->Add(QIcon(Drawn([&](QPainter& p) {
        CheckStroke(p, green, 2.6, QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    })));
    icons->Add(QIcon(Disc(QColor(0x6A, 0x1B, 0x9A), QStringLiteral("\u00F7"))));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // an hourglass
        p.setPen(QPen(slate, 1.2));
        p.setBrush(amber);
        p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(12.5, 1.5), QPointF(8, 8), QPointF(12.5, 14.5),
                                 QPointF(3.5, 14.5), QPointF(8, 8)}));
    })));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // a checked box
        p.setPen(QPen(slate, 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        CheckStroke(p, green, 2.0, QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    })));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // scales
        p.setPen(QPen(slate, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
        p.drawLine(QPointF(4.5, 14), QPointF(11.5, 14));
        p.setBrush(QColor(0x15, 0x65, 0xC0));
        p.setPen(Qt::NoPen);
        p.drawChord(QRectF(0.5, 5, 6, 6), 180 * 16, 180 * 16);
        p.drawChord(QRectF(9.5, 5, 6, 6), 180 * 16, 180 * 16);
    })));
    icons->Add(QIcon(Drawn([&](QPainter& p) { // a star: something the import creates
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const double angle = -M_PI / 2 + k * M_PI / 5;
            const double radius = k % 2 == 0 ? 7.5 : 3.2;
            star << QPointF(8 + radius * std::cos(angle), 8.3 + radius * std::sin(angle));
        }
        p.setPen(QPen(QColor(0xC1, 0x7D, 0x00), 0.8));
        p.setBrush(amber);
        p.drawPolygon(star);
    })));
    icons->Add(QIcon(Disc(QColor(0xEF, 0x6C, 0x00), QStringLiteral("="))));
    icons->Add(QIcon(Disc(QColor(0xC6, 0x28, 0x28), QStringLiteral("!"))));
    return icons;
}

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
      transactionIcons_(MakeTransactionIcons()) {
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

void TPreviewModel::SetRows(std::vector<TImportCandidate> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TPreviewModel::SetAll(bool selected) {
    for (TImportCandidate& row : rows_)
        row.selected = selected;
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, kCheck), index(static_cast<int>(rows_.size()) - 1, kCheck));
    Q_EMIT MarksChanged();
}

void TPreviewModel::Toggle(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const bool selected = rows_[static_cast<std::size_t>(row)].selected;
    setData(index(row, kCheck), selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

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

const TPreviewModel::Entry& TPreviewModel::Look(uint64_t id, bool account) const {
    const auto known = entries_.find(id);
    if (known != entries_.end()) return known->second;
    Entry entry;
    if (TPendingPaths::IsStandIn(id)) {
        // A path that the import would create: named with its whole path, so the user sees where.
        const auto pending = paths_.PendingPaths();
        const uint64_t index = id - TPendingPaths::kFirstStandIn;
        if (index < pending.size()) {
            entry.name =
                ToQString(pending[index].second) + QLatin1Char(' ') + ToQString(Translate(19043, u"(new)"));
            entry.created = true;
        }
    } else if (account) {
        if (const auto* stored =
                static_cast<const tavix::TAccount*>(StoredEntry(db_, id, tavix::kTypeAccount))) {
            entry.name = ToQString(db_.GetAccountName(id));
            entry.icon = static_cast<std::uint32_t>(std::max(0, stored->icon));
            entry.known = true;
        }
    } else if (const auto* stored =
                   static_cast<const tavix::TCategory*>(StoredEntry(db_, id, tavix::kTypeCategory))) {
        entry.name = ToQString(db_.GetCategoryName(id));
        entry.icon = static_cast<std::uint32_t>(std::max(0, stored->icon));
        entry.known = true;
    }
    return entries_.emplace(id, std::move(entry)).first->second;
}

void TPreviewModel::EntryCell(VTColumn& cell, uint64_t id, bool account) const {
    if (id == 0) return;
    const Entry& entry = Look(id, account);
    cell.Text = entry.name.toStdU16String();
    if (entry.created)
        AddIcon(cell, transactionIcons_.get(), kIconNew);
    else if (entry.known || account) // an account the data base does not hold shows the first picture
        AddIcon(cell, entryIcons_, entry.icon);
}

void TPreviewModel::AmountCell(VTColumn& cell, double amount, uint64_t account, bool unreadable) const {
    if (account == 0 || unreadable) return;
    cell.Text = db_.FormatAccountAmount(amount, account, true);
    cell.Value = amount;
    cell.Kind = VTUtils::kCellAmount;
    cell.RightAligned = true;
    // As in the register: an amount below zero is drawn in its red.
    cell.Negative = amount < 0;
}

VTColumn TPreviewModel::Cell(int row, int column) const {
    VTColumn cell = TextCell(u"");
    if (row < 0 || row >= static_cast<int>(rows_.size())) return cell;
    const TImportCandidate& c = rows_[static_cast<std::size_t>(row)];
    const tavix::TTransaction& t = c.transaction;
    cell.Tag = column;
    switch (column) {
    case kCheck:
        if (c.selected) AddIcon(cell, transactionIcons_.get(), kIconCheck);
        break;
    case kDescription:
        cell.Text = std::u16string_view(t.description);
        if (t.sourceAccount != 0 && t.targetAccount != 0)
            AddIcon(cell, transactionIcons_.get(), kIconTransfer);
        else if (t.sourceAccount != 0)
            AddIcon(cell, transactionIcons_.get(), kIconExpense);
        else if (t.targetAccount != 0)
            AddIcon(cell, transactionIcons_.get(), kIconIncome);
        if (t.splitId != 0) AddIcon(cell, transactionIcons_.get(), kIconSplit);
        break;
    case kDate:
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
        cell.Text = std::u16string_view(t.comment);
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
        cell.Text = std::u16string_view(t.customText1);
        break;
    case kFavourite:
        if (t.favourite != 0) AddIcon(cell, transactionIcons_.get(), kIconCheck);
        break;
    case kCustom2:
        cell.Text = std::u16string_view(t.customText2);
        break;
    case kCleared:
        if (t.status <= 2)
            AddIcon(cell, transactionIcons_.get(),
                    t.status == 0   ? kIconUncleared
                    : t.status == 1 ? kIconCleared
                                    : kIconReconciled);
        break;
    case kMark: {
        QStringList marks;
        if (c.duplicate) marks << ToQString(Translate(19047, u"Likely duplicate"));
        if (c.dateUnreadable) marks << ToQString(Translate(19048, u"Date not readable"));
        if (c.amountUnreadable) marks << ToQString(Translate(19049, u"Amount not readable"));
        if (!c.missingAccount.empty())
            marks << ToQString(Translate(19070, u"No account named")) + QLatin1Char(' ') +
                         ToQString(c.missingAccount);
        if (t.splitId != 0)
            marks << ToQString(Translate(19050, u"Split")) + QStringLiteral(" #") +
                         QString::number(t.splitId);
        cell.Text = marks.join(QStringLiteral(", ")).toStdU16String();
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

QString TPreviewModel::MeasuredText(int row, int column) const {
    const TImportCandidate& c = rows_[static_cast<std::size_t>(row)];
    const tavix::TTransaction& t = c.transaction;
    switch (column) {
    case kCheck:
        return {};
    case kFavourite:
        return t.favourite != 0 ? QStringLiteral("X") : QString();
    case kCleared:
        return t.status != 1 ? QStringLiteral("X") : QString();
    default:
        return Text(row, column);
    }
}

bool TPreviewModel::ColumnUsed(int column) const {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
        if (!MeasuredText(row, column).isEmpty()) return true;
    return false;
}

int TPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TImportCandidate& c = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == kCheck) {
        if (role == Qt::CheckStateRole) return c.selected ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString text = Text(index.row(), index.column());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return {};
}

QVariant TPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return section >= 0 && section < static_cast<int>(titles_.size()) ? titles_[section] : QVariant();
}

Qt::ItemFlags TPreviewModel::flags(const QModelIndex&) const {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool TPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kCheck || role != Qt::CheckStateRole) return false;
    rows_[static_cast<std::size_t>(index.row())].selected = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index);
    Q_EMIT MarksChanged();
    return true;
}

namespace {

// Paints each cell from what the model says it shows, with the lists' own drawing: accounts as the
// account lists draw them, every other cell's pictures, text and figures as the register draws its
// cells; then the thin silver lines along the cell's top and right edge.
class TPreviewDelegate final : public QStyledItemDelegate {
public:
    TPreviewDelegate(const TPreviewModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        const int column = index.column();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QRect& r = option.rect;
        const VTColumn cell = model_.Cell(row, column);
        painter->save();
        painter->setFont(option.font);
        if (TPreviewModel::IsAccountColumn(column) && !cell.Icons.empty()) {
            ListItemState state;
            state.selected = selected;
            state.palette = option.palette;
            AccountListItem account;
            account.name = ToQString(cell.Text);
            account.iconIndex = static_cast<int>(cell.Icons[0]);
            DrawListItem(*painter, row, r, state, account, cell.Images, false);
        } else {
            painter->fillRect(r, selected ? SystemColorOf(SystemColor::MenuHighlight, option.palette)
                                          : QColor::fromRgb(row % 2 != 0 ? OddStripeRgb : 0xFFFFFF));
            painter->setPen(SystemColorOf(selected ? SystemColor::HighlightText : SystemColor::WindowText,
                                          option.palette));
            const int indent = column == TPreviewModel::kCheck ? 6 : 4;
            const QRect content = r.adjusted(indent, 0, cell.RightAligned ? 0 : -2, 0);
            VTUtils::DrawCellContent(cell, *painter, content, false, selected);
            if (column == TPreviewModel::kDescription) DrawSplitNumber(*painter, content, row, cell);
        }
        painter->setPen(QColor::fromRgb(SilverRgb));
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->restore();
    }

private:
    // The number of a split group in small type at the split picture's lower right.
    void DrawSplitNumber(QPainter& painter, const QRect& content, int row, const VTColumn& cell) const {
        const auto& t = model_.Rows()[static_cast<std::size_t>(row)].transaction;
        if (t.splitId == 0 || cell.Images == nullptr || cell.Icons.empty()) return;
        const int step = cell.Images->Width() + cell.Images->Width() / 4;
        const int pictureRight =
            content.left() + step * (static_cast<int>(cell.Icons.size()) - 1) + cell.Images->Width() + 1;
        QFont font = painter.font();
        font.setPointSizeF(6);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString number = QString::number(t.splitId);
        const int width = metrics.horizontalAdvance(number);
        painter.drawText(QPoint(pictureRight - width, content.bottom() - 1 - metrics.descent()), number);
    }

    const TPreviewModel& model_;
};

} // namespace

TFormImportPreview::TFormImportPreview(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormImportPreview"));
    setMinimumSize(500, 200);
    resize(900, 520);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("PreviewGrid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setShowGrid(false); // the cells draw their own lines
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide(); // the check column leads each row
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->installEventFilter(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LbSummary"));
    summary_->setWordWrap(true);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("LbNote"));
    note_->setWordWrap(true);
    selectAll_ = new QPushButton(this);
    selectAll_->setObjectName(QStringLiteral("BtSelectAll"));
    clearAll_ = new QPushButton(this);
    clearAll_->setObjectName(QStringLiteral("BtClearAll"));
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("BtOk"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("BtCancel"));
    for (QPushButton* button : {selectAll_, clearAll_})
        button->setFocusPolicy(Qt::NoFocus);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAll_);
    buttons->addWidget(clearAll_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(summary_);
    layout->addWidget(note_);
    layout->addLayout(buttons);

    setWindowTitle(ToQString(Translate(19008, u"Preview")));
    ok_->setText(ToQString(Translate(1, u"OK")));
    cancel_->setText(ToQString(Translate(2, u"Cancel")));
    selectAll_->setText(ToQString(Translate(25008, u"Select all")));
    clearAll_->setText(ToQString(Translate(25009, u"Clear all")));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(selectAll_, &QPushButton::clicked, this, [this] { model_->SetAll(true); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { model_->SetAll(false); });
}

TFormImportPreview::~TFormImportPreview() = default;

bool TFormImportPreview::MarkDuplicates(std::vector<TImportCandidate>& rows) {
    // Shown only when the work lasts beyond a second (the query of a long span included); Cancel
    // gives the preview up.
    QProgressDialog progress(ToQString(Translate(19051, u"Looking for duplicates...")),
                             ToQString(Translate(2, u"Cancel")), 0, static_cast<int>(rows.size()),
                             parentWidget());
    progress.setObjectName(QStringLiteral("DuplicatesProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setValue(0);
    std::vector<tavix::TTransaction> comparison;
    ExportUtils::CollectComparisonList(*db_, db_->defaultCurrency, rows, comparison);
    const ExportUtils::TDuplicateIndex index(comparison);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % 256 == 0) {
            progress.setValue(static_cast<int>(i));
            if (progress.wasCanceled()) return false;
        }
        TImportCandidate& row = rows[i];
        row.duplicate = index.IsDuplicate(row.transaction);
        row.selected = !row.Guessed() && !row.duplicate;
    }
    progress.setValue(static_cast<int>(rows.size()));
    return true;
}

void TFormImportPreview::UpdateSummary() {
    std::size_t checked = 0, duplicates = 0, guessed = 0;
    for (const TImportCandidate& row : model_->Rows()) {
        checked += row.selected;
        duplicates += row.duplicate;
        guessed += row.Guessed();
    }
    QString text = ToQString(Translate(19025, u"Transactions:")) + QLatin1Char(' ') +
                   QString::number(model_->Rows().size()) + QStringLiteral(", ") +
                   ToQString(Translate(19052, u"checked:")) + QLatin1Char(' ') + QString::number(checked) +
                   QStringLiteral(", ") + ToQString(Translate(19053, u"likely duplicates:")) +
                   QLatin1Char(' ') + QString::number(duplicates);
    if (guessed > 0)
        text += QStringLiteral(", ") + ToQString(Translate(19054, u"not readable:")) + QLatin1Char(' ') +
                QString::number(guessed);
    summary_->setText(text);
}

bool TFormImportPreview::Execute(std::vector<TImportCandidate>& candidates, bool detectDuplicates,
                                 const TPendingPaths& paths, const QString& note) {
    db_ = GetDataBase();
    if (db_ == nullptr) return false;
    std::vector<TImportCandidate> rows = candidates;
    if (detectDuplicates && !MarkDuplicates(rows)) return false;

    model_ =
        new TPreviewModel(*db_, paths, static_cast<const ImageList*>(GetSettings()->CategoriesIcons24), this);
    model_->SetRows(std::move(rows));
    grid_->setModel(model_);
    grid_->setItemDelegate(new TPreviewDelegate(*model_, grid_));
    connect(model_, &TPreviewModel::MarksChanged, this, &TFormImportPreview::UpdateSummary);
    // A click in the check column flips the row's mark at once.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == TPreviewModel::kCheck) model_->Toggle(index.row());
    });
    MeasureColumns();

    QStringList newPaths;
    for (const auto& [kind, path] : paths.PendingPaths())
        newPaths << ToQString(path);
    QString noteText = note;
    if (!newPaths.isEmpty()) {
        if (!noteText.isEmpty()) noteText += QLatin1Char('\n');
        noteText += ToQString(Translate(19055, u"Created when you confirm, if a checked row names them:")) +
                    QLatin1Char(' ') + newPaths.join(QStringLiteral(", "));
    }
    note_->setText(noteText);
    note_->setVisible(!noteText.isEmpty());
    UpdateSummary();

    const QSize screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize() : QSize(1920, 1080);
    resize(std::clamp(GetSettings()->ReadInteger(kSection, "WindowWidth", width()), minimumWidth(),
                      std::max(minimumWidth(), screen.width())),
           std::clamp(GetSettings()->ReadInteger(kSection, "WindowHeight", height()), minimumHeight(),
                      std::max(minimumHeight(), screen.height())));
    if (GetSettings()->ReadInteger(kSection, "WindowMaximized", 0) != 0) setWindowState(Qt::WindowMaximized);

    const bool confirmed = Dialogs().ExecModal(*this) == QDialog::Accepted;
    GetSettings()->WriteInteger(kSection, "WindowMaximized", isMaximized() ? 1 : 0);
    if (!isMaximized()) {
        GetSettings()->WriteInteger(kSection, "WindowHeight", height());
        GetSettings()->WriteInteger(kSection, "WindowWidth", width());
    }
    if (confirmed) candidates = model_->Rows();
    return confirmed;
}

void TFormImportPreview::MeasureColumns() {
    const QFontMetrics metrics(grid_->font());
    const QFontMetrics titleMetrics(grid_->horizontalHeader()->font());
    wanted_.assign(TPreviewModel::kColumnCount, 0);
    least_.assign(TPreviewModel::kColumnCount, 0);
    const int rows = static_cast<int>(model_->Rows().size());
    for (int column = 0; column < TPreviewModel::kColumnCount; ++column) {
        int width = 0;
        if (column == TPreviewModel::kCheck) {
            width = kCheckWidth;
        } else {
            for (int row = 0; row < rows; ++row) {
                const QString text = model_->MeasuredText(row, column);
                if (!text.isEmpty())
                    width = std::max(width, std::min(metrics.horizontalAdvance(text) + 10, kMostMeasured));
            }
            // Both amounts are shown whatever the rows hold, so that the two sides stay in place.
            const bool always = column == TPreviewModel::kDescription || column == TPreviewModel::kDate ||
                                column == TPreviewModel::kWithdrawAmount ||
                                column == TPreviewModel::kTargetAmount;
            if (width == 0 && always) width = 10;
            // An account's name begins further in, after the account lists' own picture room.
            if (width > 0 && TPreviewModel::HasIcon(column))
                width += TPreviewModel::IsAccountColumn(column) ? kAccountPictureRoom : kPictureRoom;
        }
        if (width > 0) {
            // A shown column is at least as wide as its title; a title wins up to the measured bound.
            const QString title = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            const int titleWidth = title.isEmpty() ? 0 : titleMetrics.horizontalAdvance(title) + 16;
            width = std::max(width, std::min(titleWidth, kMostMeasured));
            // Dates, amounts and the picture columns are figures, shown whole or not at all: they keep
            // their width. Texts give way, down to a few letters with their title cut.
            const bool figure = column == TPreviewModel::kCheck || column == TPreviewModel::kDate ||
                                column == TPreviewModel::kWithdrawAmount ||
                                column == TPreviewModel::kTargetAmount ||
                                column == TPreviewModel::kFavourite || column == TPreviewModel::kCleared;
            // The description tells the lines apart: it keeps room for a few words.
            const int leastText = column == TPreviewModel::kDescription    ? kLeastDescription
                                  : TPreviewModel::IsAccountColumn(column) ? kAccountPictureRoom + kLeastText
                                                                           : kLeastText;
            least_[static_cast<std::size_t>(column)] = figure ? width : std::min(width, leastText);
        }
        wanted_[static_cast<std::size_t>(column)] = width;
        grid_->setColumnHidden(column, width == 0);
        if (width > 0) grid_->horizontalHeader()->resizeSection(column, width);
    }
}

void TFormImportPreview::FitColumns() {
    // The room of the rows: the grid's inside less the scroll bar that its rows will need.
    int room = grid_->viewport()->width();
    const int rowsHeight = static_cast<int>(model_->Rows().size()) * kRowHeight;
    if (!grid_->verticalScrollBar()->isVisible() && rowsHeight > grid_->viewport()->height())
        room -= grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_->verticalScrollBar());
    const std::vector<int> widths = FitPreviewColumns(wanted_, least_, room);
    QHeaderView* header = grid_->horizontalHeader();
    for (int column = 0; column < TPreviewModel::kColumnCount; ++column)
        if (widths[static_cast<std::size_t>(column)] > 0)
            header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    // The last column keeps taking what the others leave when the window changes its size.
    header->setStretchLastSection(true);
}

void TFormImportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!fitted_ && model_ != nullptr) {
        fitted_ = true;
        if (layout() != nullptr) layout()->activate();
        FitColumns();
    }
}

bool TFormImportPreview::eventFilter(QObject* watched, QEvent* event) {
    // The space bar flips the mark of the current row, as a click in its check cell does.
    if (watched == grid_ && event->type() == QEvent::KeyPress && model_ != nullptr &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        model_->Toggle(grid_->currentIndex().row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::vector<int> FitPreviewColumns(const std::vector<int>& wanted, const std::vector<int>& least, int room) {
    std::vector<int> widths = wanted;
    int last = -1;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] > 0) last = static_cast<int>(i);
    if (last < 0) return widths;
    const std::size_t lastIndex = static_cast<std::size_t>(last);
    const auto leastOf = [&](std::size_t i) {
        return std::max(0, std::min(i < least.size() ? least[i] : 0, wanted[i]));
    };
    // The width of each column under a common cap: what it wants, but no more than the cap and
    // no less than its least width.
    const auto capped = [&](std::size_t i, int cap) {
        return std::max(leastOf(i), std::min(wanted[i], cap));
    };
    const auto sumUnder = [&](int cap) {
        long long sum = 0;
        for (std::size_t i = 0; i <= lastIndex; ++i)
            if (wanted[i] > 0) sum += capped(i, cap);
        return sum;
    };
    // The widest columns give way first: the largest cap under which all fit.
    int cap = *std::max_element(wanted.begin(), wanted.end());
    if (sumUnder(cap) > room) {
        int low = 0, high = cap;
        while (low < high) {
            const int middle = low + (high - low + 1) / 2;
            if (sumUnder(middle) <= room)
                low = middle;
            else
                high = middle - 1;
        }
        cap = low;
    }
    long long others = 0;
    for (std::size_t i = 0; i < lastIndex; ++i) {
        if (wanted[i] <= 0) continue;
        widths[i] = capped(i, cap);
        others += widths[i];
    }
    // The last takes what the others leave.
    widths[lastIndex] = static_cast<int>(std::max<long long>(capped(lastIndex, cap), room - others));
    return widths;
}
