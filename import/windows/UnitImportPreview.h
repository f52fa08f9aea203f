#pragma once
// The preview every statement import shows before it adds anything: one row per candidate with a
// check column, likely duplicates and guessed rows unchecked and marked, the paths that would be
// created named, and the counts under the list. The rows are a model over the candidates, so a
// statement of ten thousand lines opens at once; each cell is painted by the lists' own cell
// drawing from what the model says it shows.
#include <QDialog>

#include <vector>

#include "CategoryPaths.h"
#include "ImportPreviewColumns.h"
#include "ImportPreviewModel.h"
#include "StatementConversion.h"

class QLabel;
class QPushButton;
class QTableView;
class TDataBase;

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
    // The window's width at which every shown column has the width it wants.
    int WidthForColumns() const;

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
