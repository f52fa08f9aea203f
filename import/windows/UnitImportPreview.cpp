#include "UnitImportPreview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "DataBase.h"
#include "DialogService.h"
#include "DuplicateRule.h"
#include "ImportPreviewDelegate.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

using ExportUtils::TImportCandidate;
using ExportUtils::TPendingPaths;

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
    grid_->setTabKeyNavigation(false); // Tab leaves for the buttons; the arrows go from row to row
    grid_->verticalHeader()->hide();   // the check column leads each row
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
    // Reached by Tab and pressed by the space bar; Enter on them still books, as from the rows.
    for (QPushButton* button : {selectAll_, clearAll_}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }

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
    const bool done = ExportUtils::MarkDuplicates(*db_, db_->defaultCurrency, rows, [&](std::size_t count) {
        progress.setValue(static_cast<int>(count));
        return !progress.wasCanceled();
    });
    progress.setValue(static_cast<int>(rows.size()));
    return done;
}

void TFormImportPreview::UpdateSummary() {
    std::size_t checked = 0, duplicates = 0, guessed = 0, balances = 0;
    for (const TImportCandidate& row : model_->Rows()) {
        checked += row.selected;
        duplicates += row.duplicate;
        // A balance line was read right: it is a line of the statement that books nothing, and
        // counting it among the unreadable ones would tell the user his file was misread.
        if (row.balanceLine)
            ++balances;
        else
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
    if (balances > 0)
        text += QStringLiteral(", ") + ToQString(Translate(19129, u"balance lines:")) + QLatin1Char(' ') +
                QString::number(balances);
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
    // The keys start on the first row, so that the space bar marks it and the arrows go on from it.
    grid_->setFocus();
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, TPreviewModel::kCheck));

    QStringList newPaths;
    for (const auto& [kind, path] : paths.PendingPaths())
        newPaths << ToQString(ExportUtils::ShownPath(path));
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
    // The width it was left at last, but at least as wide as these rows' columns want, as far as the
    // screen allows: the width that fitted another statement would cut this one's names and remarks.
    const int stored = GetSettings()->ReadInteger(kSection, "WindowWidth", width());
    resize(std::clamp(std::max(stored, WidthForColumns()), minimumWidth(),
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

int TFormImportPreview::WidthForColumns() const {
    int columns = 0;
    for (const int width : wanted_)
        columns += width;
    const QMargins margins = layout() != nullptr ? layout()->contentsMargins() : QMargins();
    const int rowsHeight = static_cast<int>(model_->Rows().size()) * kRowHeight;
    const int scrollBar =
        rowsHeight > grid_->height()
            ? grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_->verticalScrollBar())
            : 0;
    return columns + scrollBar + 2 * grid_->frameWidth() + margins.left() + margins.right();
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
