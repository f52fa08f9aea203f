#pragma once
// The preview's rows: a model over the statement's candidates, so that a statement of ten
// thousand lines opens at once. It says what each cell shows (pictures, text, figures) for the
// delegate to paint, and keeps the check marks the user sets.
#include <QAbstractTableModel>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CategoryPaths.h"
#include "ImageList.h"
#include "StatementConversion.h"
#include "VTRow.h"

class TDataBase;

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
