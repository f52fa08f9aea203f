#pragma once
// The preview every statement import shows before it adds anything: one row per candidate with a
// check column, likely duplicates and guessed rows unchecked and marked, the paths that would be
// created named, and the counts under the list. The rows are a model over the candidates, so a
// statement of ten thousand lines opens at once.
#include <QAbstractTableModel>
#include <QDialog>

#include <cstdint>
#include <map>
#include <vector>

#include "CategoryPaths.h"
#include "StatementConversion.h"

class QLabel;
class QPushButton;
class QTableView;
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
        kCustom2,
        kCleared,
        kMark,
        kColumnCount
    };

    TPreviewModel(TDataBase& db, const ExportUtils::TPendingPaths& paths, QObject* parent);
    void SetRows(std::vector<ExportUtils::TImportCandidate> rows);
    std::vector<ExportUtils::TImportCandidate>& Rows() { return rows_; }
    void SetAll(bool selected);
    // Whether any row shows something in the column.
    bool ColumnUsed(int column) const;
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    void MarksChanged();

private:
    QString Name(uint64_t id, bool account) const;

    TDataBase& db_;
    const ExportUtils::TPendingPaths& paths_;
    std::vector<ExportUtils::TImportCandidate> rows_;
    std::vector<QString> titles_;
    mutable std::map<uint64_t, QString> names_; // looked up once per entry, not per cell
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

private:
    bool MarkDuplicates(std::vector<ExportUtils::TImportCandidate>& rows);
    void UpdateSummary();

    TDataBase* db_ = nullptr;
    TPreviewModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
