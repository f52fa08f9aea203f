#pragma once
// What the three import dialogs share: the account list, the encoding and choice lists, the
// summary box, and the road from candidates through the preview into the data base.
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Account.h"
#include "CategoryPaths.h"
#include "CsvReader.h"
#include "QifReader.h"
#include "StatementCommit.h"
#include "StatementConversion.h"
#include "StatementRecord.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFormLayout;
class QProgressDialog;
class QPushButton;
class QWidget;
class TDataBase;

namespace importwindows {

// The accounts the user may see, in the order of the account list: a statement's names are
// looked up among these, so that a line naming an account he may only read is left out, not
// booked to another.
std::vector<tavix::TAccount> SeenAccounts(TDataBase& db);
// Of those, the ones he may change: the accounts an import may book to.
std::vector<tavix::TAccount> LoadAccounts(const std::vector<tavix::TAccount>& seen, TDataBase& db);
// True when the user may book into none of the accounts: the import cannot go on. Where he sees
// accounts, all of them only his to read, he is told so in an error box; a data base without any
// account says nothing.
bool NoAccountToBookInto(QWidget* owner, const std::vector<tavix::TAccount>& seen,
                         const std::vector<tavix::TAccount>& bookable);
// One item per account; the preselected id, else the first.
void FillAccounts(QComboBox& box, const std::vector<tavix::TAccount>& accounts, uint64_t preselect);
uint64_t ChosenAccount(const QComboBox& box, const std::vector<tavix::TAccount>& accounts);

// The account a file's own account (a QIF block's name, an OFX statement's account number) was
// last imported into, so that importing the same file again books each part where it went before;
// 0 when none was kept or that account is no longer among the accounts. Kept in the importer's
// settings section, under a hash of the name, when an import is confirmed.
uint64_t RememberedAccount(const char* section, std::u16string_view statement,
                           const std::vector<tavix::TAccount>& accounts);
void RememberAccount(const char* section, std::u16string_view statement, uint64_t account);

// "Auto", "ANSI", "Unicode", "Big Endian Unicode", "UTF-8": the index is the encoding code.
void FillEncodings(QComboBox& box);
// "<none>", custom field 1, custom field 3, "Description", "Notes" (and "Payee" when asked).
void FillFieldChoices(QComboBox& box, TDataBase& db, bool withPayee);
// The first character of an editable one-character box, else the fallback.
char16_t FirstCharacter(const QComboBox& box, char16_t fallback);

// The controls the QIF and the OFX dialog share, named as their forms name them: the decimal
// separator (".", ","), where the check number goes, the encoding, "Detect duplicates", OK and
// Cancel.
struct TStatementControls {
    QComboBox* decimal = nullptr;
    QComboBox* checkNumber = nullptr;
    QComboBox* encoding = nullptr;
    QCheckBox* duplicates = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
TStatementControls MakeStatementControls(QDialog& dialog);
// The dialog's form above its OK and Cancel buttons, with the shared controls' captions; Cancel
// rejects the dialog.
void LayOutStatementDialog(QDialog& dialog, QFormLayout* form, const TStatementControls& controls);
// Tab goes down the form's fields, then to OK and Cancel, whatever order they were made in; again
// after rows were added.
void TabThroughForm(QFormLayout* form, const TStatementControls& controls);

// Why a statement could not be read, in the user's words; a CSV row of too many fields is named by
// its number where it is known (above 0).
QString ReadFailure(ExportUtils::StatementResult result, std::size_t row = 0);

// A progress window with Cancel over a step that reads a whole file; it shows itself when the step
// lasts beyond a moment. Callback() hands the readers a progress that says stop once Cancel was
// pressed.
class TFileProgress {
public:
    TFileProgress(QWidget* owner, const QString& text, const QString& name);
    ~TFileProgress();
    TFileProgress(const TFileProgress&) = delete;
    TFileProgress& operator=(const TFileProgress&) = delete;
    ExportUtils::StatementProgress Callback();
    // Reports done of total; false once the user pressed Cancel.
    bool Step(std::size_t done, std::size_t total);

private:
    QProgressDialog* dialog_ = nullptr;
};

// Why a QIF file that reads brings no transaction to the preview, by what it holds.
QString QifNothingToImport(const ExportUtils::QifContent& content);

// Where no date of a statement tells whether it writes the day or the month first and one reads
// as another day the other way round: that date, and the day the pattern reads it as, for the
// preview to say. Empty otherwise.
QString UndecidedDateOrderNote(const ExportUtils::TDateOrder& dates, const QString& pattern);

// "Import failed", a blank line and why, in an error box.
void ShowImportFailed(QWidget* owner, const QString& reason);

// Shows the preview; when the user confirms it, adds the checked candidates and the paths they
// name in one undo step and reports the counts, followed by what afterCommit says of the data
// base then. False when the preview was cancelled.
bool PreviewAndCommit(QWidget* owner, TDataBase& db, ExportUtils::TPendingPaths& paths,
                      std::vector<ExportUtils::TImportCandidate>& candidates, bool detectDuplicates,
                      const QString& note,
                      const std::vector<std::pair<uint64_t, std::u16string>>& alwaysCreate = {},
                      const std::function<QString()>& afterCommit = {});

// A statement's closing balance on a day beside the account's balance at the end of that day, as
// its register shows it once the import is in; a second sentence says by how much they differ, if
// they do: a line the bank lists twice or one a download left out shows so.
QString StatementBalanceText(TDataBase& db, uint64_t account, DayCount day, double statementBalance);

// The settings store's text of a key, and back.
QString ReadSetting(const char* section, const std::string& key, const QString& fallback);
void WriteSetting(const char* section, const std::string& key, const QString& value);
int ReadSettingNumber(const char* section, const std::string& key, int fallback);
void WriteSettingNumber(const char* section, const std::string& key, int value);

} // namespace importwindows
