#pragma once
// The preview every statement import shows before it adds anything: one row per candidate with a
// check column, likely duplicates and guessed rows unchecked and marked, the paths that would be
// created named, and the counts under the list. The rows are a model over the candidates, so a
// statement of ten thousand lines opens at once; each cell is painted by the lists' own cell
// drawing from what the model says it shows.
#include <QAbstractTableModel>
#include <QDialog>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "CategoryPaths.h"
#include "ImageList.h"
#include "StatementConversion.h"
#include "VTRow.h"

class QLabel;
class QPushButton;
class QTableView;
class TDataBase;

// Default widths that fit `room` pixels: when the columns want more, the widest give way first,
// down to a common width but never below their least widths; the last shown column (width above
// 0) takes what the others leave. Hidden columns (0) stay hidden.
std::vector<int> FitPreviewColumns(const std::vector<int>& wanted, const std::vector<int>& least, int room);

class TPreviewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kCheck,
        kDescription,
        kDate,
        kWithdrawAccount,
        kWithdrawAmount,
        kTargetAccount,
        kTargetAmount,
        kNotes,
        kCategory,
        kFamilyMember,
        kPayee,
        kProject,
        kCustom1,
        kFavourite,
        kCustom2,
        kCleared,
        kMark,
        kColumnCount
    };

    // The pictures of TransactionIcons, by index.
    enum Icon : std::uint32_t {
        kIconExpense,
        kIconIncome,
        kIconTransfer,
        kIconCheck,
        kIconSplit,
        kIconUncleared,
        kIconCleared,
        kIconReconciled,
        kIconNew,
        kIconDuplicate,
        kIconUnreadable,
        kIconCount
    };

    // `entryIcons` are the account and category pictures (borrowed; may be null).
    TPreviewModel(TDataBase& db, const ExportUtils::TPendingPaths& paths, const ImageList* entryIcons,
                  QObject* parent);
    void SetRows(std::vector<ExportUtils::TImportCandidate> rows);
    std::vector<ExportUtils::TImportCandidate>& Rows() { return rows_; }
    const std::vector<ExportUtils::TImportCandidate>& Rows() const { return rows_; }
    void SetAll(bool selected);
    // Flips the mark of a row.
    void Toggle(int row);
    // Whether any row has something to measure in the column.
    bool ColumnUsed(int column) const;
    // What a cell draws: its pictures (from TransactionIcons or the account and category list),
    // its text, and, for amounts, whether it is a figure below zero.
    VTUtils::VTColumn Cell(int row, int column) const;
    QString Text(int row, int column) const;
    // The text a column is made wide enough for; the status and favourite columns measure "X".
    QString MeasuredText(int row, int column) const;
    // The columns whose cells begin with a picture.
    static bool HasIcon(int column);
    static bool IsAccountColumn(int column) { return column == kWithdrawAccount || column == kTargetAccount; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    void MarksChanged();

private:
    struct Entry {
        QString name;
        std::uint32_t icon = 0;
        bool known = false;
        bool created = false; // a path the import would create
    };
    const Entry& Look(uint64_t id, bool account) const;
    void EntryCell(VTUtils::VTColumn& cell, uint64_t id, bool account) const;
    void AmountCell(VTUtils::VTColumn& cell, double amount, uint64_t account, bool unreadable) const;

    TDataBase& db_;
    const ExportUtils::TPendingPaths& paths_;
    const ImageList* entryIcons_ = nullptr;
    std::unique_ptr<ImageList> transactionIcons_;
    std::vector<ExportUtils::TImportCandidate> rows_;
    std::vector<QString> titles_;
    mutable std::map<uint64_t, Entry> entries_; // looked up once per entry, not per cell
};

class TFormImportPreview final : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportPreview(QWidget* owner);
    ~TFormImportPreview() override;

    // Shows the candidates; with detectDuplicates the data base's transactions of their date span
    // uncheck the likely duplicates first (work of more than a second shows a progress box that
    // can cancel the preview). On OK the candidates take the marks the user left and the result is
    // true; on Cancel they stay as they were. The note is shown under the counts.
    bool Execute(std::vector<ExportUtils::TImportCandidate>& candidates, bool detectDuplicates,
                 const ExportUtils::TPendingPaths& paths, const QString& note = {});

    TPreviewModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }

    // The widths the columns want for their texts and titles, before they are fitted to the grid.
    const std::vector<int>& WantedWidths() const { return wanted_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MarkDuplicates(std::vector<ExportUtils::TImportCandidate>& rows);
    void UpdateSummary();
    void MeasureColumns();
    void FitColumns();

    TDataBase* db_ = nullptr;
    TPreviewModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<int> wanted_;
    std::vector<int> least_;
    bool fitted_ = false;
};
