#include "UnitImportPreview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "DataBase.h"
#include "DialogService.h"
#include "DuplicateRule.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

using ExportUtils::TImportCandidate;
using ExportUtils::TPendingPaths;

namespace {

constexpr const char* kSection = "ImportPreview";

// A path that the import would create: named with its whole path, so the user sees where.
QString NewPathName(const TPendingPaths& paths, uint64_t id) {
    const auto pending = paths.PendingPaths();
    const uint64_t index = id - TPendingPaths::kFirstStandIn;
    if (index >= pending.size()) return {};
    return ToQString(pending[index].second) + QLatin1Char(' ') + ToQString(Translate(19043, u"(new)"));
}

} // namespace

TPreviewModel::TPreviewModel(TDataBase& db, const TPendingPaths& paths, QObject* parent)
    : QAbstractTableModel(parent), db_(db), paths_(paths) {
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

QString TPreviewModel::Name(uint64_t id, bool account) const {
    if (id == 0) return {};
    if (TPendingPaths::IsStandIn(id)) return NewPathName(paths_, id);
    const auto known = names_.find(id);
    if (known != names_.end()) return known->second;
    const QString name = ToQString(account ? db_.GetAccountName(id) : db_.GetCategoryName(id));
    names_.emplace(id, name);
    return name;
}

QString TPreviewModel::Text(int row, int column) const {
    const TImportCandidate& c = rows_[static_cast<std::size_t>(row)];
    const tavix::TTransaction& t = c.transaction;
    switch (column) {
    case kDescription:
        return ToQString(t.description);
    case kDate:
        return c.dateUnreadable ? QString() : ToQString(GetSettings()->DateToText(t.date.count));
    case kWithdrawAccount:
        return Name(t.sourceAccount, true);
    case kWithdrawAmount:
        return t.sourceAccount == 0 || c.amountUnreadable
                   ? QString()
                   : ToQString(db_.FormatAccountAmount(t.amountOut, t.sourceAccount, true));
    case kTargetAccount:
        return Name(t.targetAccount, true);
    case kTargetAmount:
        return t.targetAccount == 0 || c.amountUnreadable
                   ? QString()
                   : ToQString(db_.FormatAccountAmount(t.amountIn, t.targetAccount, true));
    case kNotes:
        return ToQString(t.comment);
    case kCategory:
        return Name(t.category, false);
    case kFamilyMember:
        return Name(t.familyMember, false);
    case kPayee:
        return Name(t.payee, false);
    case kProject:
        return Name(t.project, false);
    case kCustom1:
        return ToQString(t.customText1);
    case kCustom2:
        return ToQString(t.customText2);
    case kCleared:
        return t.status == 1   ? QString()
               : t.status == 2 ? ToQString(Translate(19045, u"Reconciled"))
                               : ToQString(Translate(19046, u"Uncleared"));
    case kMark: {
        QStringList marks;
        if (c.duplicate) marks << ToQString(Translate(19047, u"Likely duplicate"));
        if (c.dateUnreadable) marks << ToQString(Translate(19048, u"Date not readable"));
        if (c.amountUnreadable) marks << ToQString(Translate(19049, u"Amount not readable"));
        if (t.splitId != 0)
            marks << ToQString(Translate(19050, u"Split")) + QStringLiteral(" #") +
                         QString::number(t.splitId);
        return marks.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

bool TPreviewModel::ColumnUsed(int column) const {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
        if (!Text(row, column).isEmpty()) return true;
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
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole &&
        (index.column() == kWithdrawAmount || index.column() == kTargetAmount))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && index.column() == kMark) return QColor(180, 0, 0);
    return {};
}

QVariant TPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < static_cast<int>(titles_.size()) ? titles_[section] : QVariant();
}

Qt::ItemFlags TPreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kCheck) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kCheck || role != Qt::CheckStateRole) return false;
    rows_[static_cast<std::size_t>(index.row())].selected = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index);
    Q_EMIT MarksChanged();
    return true;
}

TFormImportPreview::TFormImportPreview(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormImportPreview"));
    setMinimumSize(500, 200);
    resize(900, 520);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("PreviewGrid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->horizontalHeader()->setResizeContentsPrecision(200);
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

    model_ = new TPreviewModel(*db_, paths, this);
    model_->SetRows(std::move(rows));
    grid_->setModel(model_);
    connect(model_, &TPreviewModel::MarksChanged, this, &TFormImportPreview::UpdateSummary);
    QHeaderView* header = grid_->horizontalHeader();
    for (int column = 0; column < TPreviewModel::kColumnCount; ++column) {
        const bool always = column == TPreviewModel::kCheck || column == TPreviewModel::kDescription ||
                            column == TPreviewModel::kDate;
        grid_->setColumnHidden(column, !always && !model_->ColumnUsed(column));
    }
    grid_->resizeColumnsToContents();
    for (int column = 1; column < TPreviewModel::kColumnCount; ++column)
        header->resizeSection(column, std::min(header->sectionSize(column), 300));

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
