#pragma once
// The CSV and text import: the file as a grid whose column captions say what each column holds
// (a click on a caption chooses it), the reading options, and the profiles that keep options and
// columns under a name; OK builds the candidates and shows the preview.
#include <QAbstractTableModel>
#include <QDialog>

#include <set>
#include <string>
#include <vector>

#include "Account.h"
#include "CsvReader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;
class TDataBase;

// The rows of the file from the first row on, with the column roles as captions.
class TCsvGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Set(const ExportUtils::CsvRows* rows, uint32_t firstRow, uint32_t fieldCount);
    void SetRoles(const std::vector<int32_t>* roles);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ExportUtils::CsvRows* rows_ = nullptr;
    const std::vector<int32_t>* roles_ = nullptr;
    uint32_t first_ = 0; // index of the first row shown
    uint32_t fields_ = 0;
};

// The caption of a column role.
QString ColumnTypeName(int32_t role);

class TFormImportFromCSV final : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportFromCSV(QWidget* owner);
    // 1 when the import was confirmed and carried out, 0 otherwise. Mode 0 CSV, 1 text.
    int Execute(const QString& fileName, int mode, uint64_t accountId);

    // For the tests: the menu a caption click opens, and the roles of the columns.
    QMenu* TypeMenu() const { return typeMenu_; }
    const std::vector<int32_t>& Roles() const { return roles_; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPreviewGrid();
    void SuggestMarks();
    QString StrayQuoteNote() const;
    // Columns left without a type that change what the amounts mean, and dates that the date
    // format reads the other way round, as a note for the preview.
    QString UnreadColumnsNote(uint64_t account) const;
    void UpdateColumnCaptions();
    void CBProfileChange();
    void BtSaveProfileClick();
    void PreviewGridCaptionClick(int column);
    // The caption menu of the grid's current column, under its caption, its role highlighted.
    void OpenTypeMenuByKeyboard();
    void BtOKClick();

    TDataBase* db_ = nullptr;
    bool ready_ = false;
    bool suggest_ = false; // the file's own marks are suggested once, when the dialog opens
    QString suggested_;    // what was suggested, for the status line
    ExportUtils::StatementResult readResult_ = ExportUtils::StatementResult::Ok;
    std::size_t tooWideRow_ = 0; // the row of too many fields, when the reading stopped at one
    QString fileName_;
    std::vector<tavix::TAccount> seen_; // every account the user sees, for the names of the file
    std::vector<tavix::TAccount> accounts_;
    std::set<QString> profileNames_;
    std::string profileSection_;
    std::vector<int32_t> roles_;
    ExportUtils::CsvRows rows_;
    int menuColumn_ = -1;

    QComboBox* profile_ = nullptr;
    QPushButton* saveProfile_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QComboBox* dateFormat_ = nullptr;
    QComboBox* accountsBox_ = nullptr;
    QSpinBox* firstRow_ = nullptr;
    QComboBox* delimiter_ = nullptr;
    QComboBox* decimal_ = nullptr;
    QCheckBox* duplicates_ = nullptr;
    QLabel* status_ = nullptr;
    QTableView* grid_ = nullptr;
    TCsvGridModel* model_ = nullptr;
    QMenu* typeMenu_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
