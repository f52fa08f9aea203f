/*
 * Carries the steps the import dialogs share, from offering accounts to reporting what was booked.
 * A dialog gathers the seen accounts, narrows them to the bookable ones and fills its box from
 * that list; the box index is later turned back into an account id, so both calls need the same
 * list in the same order. Parsed candidates then go through the preview and, once confirmed, into
 * the commit, whose result is put into one closing report. Texts come through the translation
 * table, and choices persist through the global settings object.
 */
#include "ImportCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "DataBase.h"
#include "DatePatterns.h"
#include "DialogService.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "StatementValues.h"
#include "UnitImportPreview.h"

namespace importwindows {

std::vector<tavix::TAccount> SeenAccounts(TDataBase& db) {
    std::vector<tavix::TAccount> accounts;
    db.QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    return accounts;
}

// Filters a copy, so the caller's seen list keeps the read-only accounts for looking up names. The
// order of the remaining accounts is unchanged.
std::vector<tavix::TAccount> LoadAccounts(const std::vector<tavix::TAccount>& seen, TDataBase& db) {
    std::vector<tavix::TAccount> accounts = seen;
    // An account the user may only read, by its own mark or its group's, takes no imported
    // transactions.
    std::erase_if(accounts,
                  [&db](const tavix::TAccount& account) { return db.IsAccountReadOnly(account.header.id); });
    return accounts;
}

// The two lists tell three cases apart: something bookable gives false, accounts seen but none
// bookable gives the error box and true, and no accounts at all gives true in silence.
bool NoAccountToBookInto(QWidget* owner, const std::vector<tavix::TAccount>& seen,
                         const std::vector<tavix::TAccount>& bookable) {
    if (!bookable.empty()) return false;
    if (!seen.empty())
        ShowImportFailed(owner, ToQString(Translate(19160, u"Every account you see is one you may only read: "
                                                           u"no statement can be imported into it.")));
    return true;
}

// Item i of the box stands for accounts[i], and no id is stored in the item itself. Sorting the
// box or adding an extra item would make ChosenAccount return the wrong account.
void FillAccounts(QComboBox& box, const std::vector<tavix::TAccount>& accounts, uint64_t preselect) {
    box.clear();
    const auto* icons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    // Starting at the first item means that a preselect of 0, or an id no longer in the list,
    // falls back to the first account.
    int chosen = 0;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const tavix::TAccount& account = accounts[i];
        // An icon number outside the image list, or a missing list, still gives the account its
        // item, only without a picture; leaving the item out would shift the indices after it.
        if (icons != nullptr && account.icon >= 0 && account.icon < icons->Count())
            box.addItem(icons->Icon(account.icon), ToQString(account.name));
        else
            box.addItem(ToQString(account.name));
        if (account.header.id == preselect) chosen = static_cast<int>(i);
    }
    // With no accounts the index is -1, which ChosenAccount turns into the id 0.
    box.setCurrentIndex(accounts.empty() ? -1 : chosen);
}

namespace {

// "Account_" and a hash of the statement's name: an account number stays out of the settings
// file, and no name can break its line.
std::string RememberedAccountKey(std::u16string_view statement) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the UTF-16 code units
    for (const char16_t c : statement) {
        // The low byte goes in before the high byte by arithmetic, so the hash is the same on
        // every machine. The product wraps at 64 bits, as the algorithm expects. Changing the byte
        // order or the constants would make the keys already in the settings file unfindable.
        hash = (hash ^ (c & 0xFF)) * 1099511628211ull;
        hash = (hash ^ (c >> 8)) * 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string key = "Account_";
    // Takes four bits at a time from the top, leading zeros included, so a key always has 8 + 16 =
    // 24 characters.
    for (int shift = 60; shift >= 0; shift -= 4)
        key.push_back(kHex[(hash >> shift) & 15]);
    return key;
}

} // namespace

uint64_t RememberedAccount(const char* section, std::u16string_view statement,
                           const std::vector<tavix::TAccount>& accounts) {
    // Statements without a name would all share one key, so they neither read nor write a
    // remembered account.
    if (statement.empty()) return 0;
    bool read = false;
    const uint64_t account =
        ReadSetting(section, RememberedAccountKey(statement), QString()).toULongLong(&read);
    // A key never written reads as the empty fallback, which is no number, so it ends here just as
    // damaged text does.
    if (!read || account == 0) return 0;
    // The stored id may belong to an account that has since left the list; handing it on would
    // preselect something the box does not hold.
    const bool known = std::any_of(accounts.begin(), accounts.end(), [account](const tavix::TAccount& one) {
        return one.header.id == account;
    });
    return known ? account : 0;
}

void RememberAccount(const char* section, std::u16string_view statement, uint64_t account) {
    // An account of 0 means nothing was chosen, and returning here leaves an earlier remembered
    // account in place.
    if (statement.empty() || account == 0) return;
    WriteSetting(section, RememberedAccountKey(statement), QString::number(account));
}

uint64_t ChosenAccount(const QComboBox& box, const std::vector<tavix::TAccount>& accounts) {
    const int index = box.currentIndex();
    // Returns 0 for no choice: an empty box has the index -1. The list must be the one
    // FillAccounts was given.
    return index >= 0 && static_cast<std::size_t>(index) < accounts.size() ? accounts[index].header.id : 0;
}

void FillEncodings(QComboBox& box) {
    box.clear();
    box.addItems({ToQString(Translate(19015, u"Auto")), QStringLiteral("ANSI"), QStringLiteral("Unicode"),
                  QStringLiteral("Big Endian Unicode"), QStringLiteral("UTF-8")});
}

void FillFieldChoices(QComboBox& box, TDataBase& db, bool withPayee) {
    box.clear();
    box.addItems({ToQString(Translate(19022, u"<none>")), ToQString(db.GetCustomFieldName(0)),
                  ToQString(db.GetCustomFieldName(2)), ToQString(Translate(401, u"Description")),
                  ToQString(Translate(405, u"Notes"))});
    // Payee is appended last so that the indices 0 to 4 mean the same with or without it; callers
    // that tell the choices apart by index can rely on that.
    if (withPayee) box.addItem(ToQString(Translate(419, u"Payee")));
}

char16_t FirstCharacter(const QComboBox& box, char16_t fallback) {
    const QString text = box.currentText();
    // Takes one UTF-16 code unit and drops the rest: ",;" gives a comma. A blank counts as a
    // character, so the fallback is used only when the box is empty.
    return text.isEmpty() ? fallback : static_cast<char16_t>(text.at(0).unicode());
}

// Each control is a child of the dialog, which deletes it; the returned struct only borrows the
// pointers and must not be used after the dialog is gone. Captions and positions come later, from
// LayOutStatementDialog.
TStatementControls MakeStatementControls(QDialog& dialog) {
    // Generic so that it returns the widget with its own type, which lets creation, naming and
    // assignment to the typed members stand in one expression.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    TStatementControls controls;
    controls.decimal = named(new QComboBox(&dialog), "CBDecimalSeparator");
    controls.decimal->setEditable(true);
    controls.decimal->addItems({QStringLiteral("."), QStringLiteral(",")});
    controls.checkNumber = named(new QComboBox(&dialog), "CBCheckNum");
    controls.encoding = named(new QComboBox(&dialog), "CBEncoding");
    controls.duplicates = named(new QCheckBox(&dialog), "CBDuplicates");
    controls.ok = named(new QPushButton(&dialog), "BtOK");
    controls.ok->setDefault(true);
    controls.cancel = named(new QPushButton(&dialog), "BtCancel");
    return controls;
}

void LayOutStatementDialog(QDialog& dialog, QFormLayout* form, const TStatementControls& controls) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(controls.ok);
    buttons->addWidget(controls.cancel);
    // Passing the dialog to the constructor installs this as its layout, so the dialog must not
    // have one yet. The form and the button row added to it pass into its ownership.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    // The stretch takes up any spare height, which keeps the buttons at the bottom when the dialog
    // grows.
    layout->addStretch();
    layout->addLayout(buttons);
    controls.duplicates->setText(ToQString(Translate(19024, u"Detect duplicates")));
    controls.ok->setText(ToQString(Translate(1, u"OK")));
    controls.cancel->setText(ToQString(Translate(2, u"Cancel")));
    // Only Cancel is connected here; the dialog itself has to connect OK.
    QObject::connect(controls.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    TabThroughForm(form, controls);
}

void TabThroughForm(QFormLayout* form, const TStatementControls& controls) {
    std::vector<QWidget*> chain;
    // A row may have no field, or a nested layout instead of a widget as its field. Both are
    // passed over, so widgets inside such a layout are not placed in the chain.
    for (int row = 0; row < form->rowCount(); ++row)
        if (QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole); field && field->widget())
            chain.push_back(field->widget());
    // The two buttons are appended even for an empty form, so the chain is never empty and taking
    // its front below is valid.
    chain.push_back(controls.ok);
    chain.push_back(controls.cancel);
    // Each call puts one widget right after its predecessor, so the pairs have to be set from
    // first to last to form one continuous chain.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The keys start in the top field, the account, not in the first box that happened to be made.
    chain.front()->setFocus();
}

QString ReadFailure(ExportUtils::StatementResult result, std::size_t row) {
    using ExportUtils::StatementResult;
    // There is no default branch, so a compiler that checks enum switches can point at a result
    // added later without a text here.
    switch (result) {
    case StatementResult::Ok:
        return {};
    case StatementResult::FileNotFound:
        return ToQString(Translate(19036, u"The file does not exist."));
    case StatementResult::Unreadable:
        return ToQString(Translate(19037, u"The file cannot be read."));
    case StatementResult::TooLarge:
        return ToQString(Translate(19038, u"The file is too large for a bank statement."));
    case StatementResult::BadEncoding:
        return ToQString(Translate(19039, u"The file's code page is unknown to the system."));
    case StatementResult::ErrorResponse:
        return ToQString(Translate(19040, u"The bank's reply is an error and holds no transactions."));
    case StatementResult::NotStatement:
        return ToQString(Translate(19041, u"The file holds no statement of this kind."));
    case StatementResult::TooManyFields:
        if (row > 0)
            return ToQString(Translate(19157, u"Row %1 has more fields than any statement. Is the delimiter "
                                              u"right?"))
                .arg(row);
        return ToQString(
            Translate(19042, u"A line has more fields than any statement. Is the delimiter right?"));
    case StatementResult::Cancelled:
        return ToQString(Translate(19101, u"The reading was stopped."));
    }
    // Reached only by a value that none of the cases names; the empty text makes ShowImportFailed
    // show its headline alone.
    return {};
}

TFileProgress::TFileProgress(QWidget* owner, const QString& text, const QString& name)
    : dialog_(new QProgressDialog(text, ToQString(Translate(2, u"Cancel")), 0, 1000, owner)) {
    dialog_->setObjectName(name);
    dialog_->setWindowModality(Qt::WindowModal);
    // With closing and resetting switched off, the window does not vanish by itself at the end of
    // the bar; it lasts until this object is destroyed.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Half a second: a file that is read faster shows no window at all.
    dialog_->setMinimumDuration(500);
    dialog_->setValue(0);
}

TFileProgress::~TFileProgress() {
    // The dialog is also a child of the owner. Deleting it here takes it off the owner's list, so
    // it is not deleted twice; this object must therefore end before its owner does.
    delete dialog_;
}

bool TFileProgress::Step(std::size_t done, std::size_t total) {
    // Scales to thousandths: 3 of 8 gives 3 * 1000 / 8 = 375. A total of 0 would divide by zero
    // and counts as no progress; a done beyond the total is cut to it. The end, 1000, is shown as
    // 999.
    const int value = total == 0 ? 0 : static_cast<int>(std::min<std::size_t>(done, total) * 1000 / total);
    // A window-modal progress lets the events through here, Cancel among them; before it shows,
    // only the timers and the painting go on, no input reaches the window behind it.
    dialog_->setValue(std::min(value, 999));
    if (!dialog_->isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !dialog_->wasCanceled();
}

ExportUtils::StatementProgress TFileProgress::Callback() {
    // The callback holds a pointer to this object, so it must not be called after the object is
    // gone. Copying is forbidden, which keeps that pointer and the dialog's single owner valid.
    return [this](std::size_t done, std::size_t total) { return Step(done, total); };
}

// Meant for content that gave no transaction: it does not check that itself. Records that were
// left out explain the most and are tested first.
QString QifNothingToImport(const ExportUtils::QifContent& content) {
    if (content.LeftOutCount() > 0) {
        QString text =
            ToQString(Translate(19096, u"The file holds only records that are no bank transactions:"));
        for (const ExportUtils::QifLeftOut& section : content.leftOut)
            text += QLatin1Char(' ') + QString::number(section.records) + QStringLiteral(" (") +
                    ToQString(section.section) + QLatin1Char(')');
        return text;
    }
    // As the caller asks only when nothing can be imported, records still present here are taken
    // to be the opening balance.
    if (!content.records.empty())
        return ToQString(Translate(19097, u"The file holds only an opening balance, which is skipped."));
    return ToQString(Translate(19098, u"The file holds no QIF transactions: it is empty or no QIF file."));
}

void ShowImportFailed(QWidget* owner, const QString& reason) {
    QString text = ToQString(Translate(19021, u"Import failed"));
    if (!reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
    ShowErrorBox(owner, text);
}

namespace {

// What names a row without a description: a transfer's two accounts, else its category (the path
// still to be created for a new one); empty for a category closed to the user.
QString RowWithoutWords(TDataBase& db, const ExportUtils::TPendingPaths& paths,
                        const tavix::TTransaction& t) {
    // A transfer is tested first, as it has both accounts set and is best told apart by them,
    // whatever its category.
    if (t.sourceAccount != 0 && t.targetAccount != 0)
        return ToQString(db.GetAccountName(t.sourceAccount)) + QStringLiteral(" \u2192 ") +
               ToQString(db.GetAccountName(t.targetAccount));
    if (t.category == 0 || t.category == ExportUtils::TPendingPaths::kClosedPath) return {};
    if (!ExportUtils::TPendingPaths::IsStandIn(t.category)) return ToQString(db.GetCategoryName(t.category));
    const auto pending = paths.PendingPaths();
    const uint64_t index = t.category - ExportUtils::TPendingPaths::kFirstStandIn;
    return index < pending.size() ? ToQString(ExportUtils::ShownPath(pending[index].second)) : QString();
}

// The rows left out, one a line as the preview showed them: date, description and amount; a long
// list ends with how many more there are. A row without a description (a split part without a memo)
// is named by its category or accounts, so that the user can tell the parts apart.
QString RefusedRows(TDataBase& db, const ExportUtils::TPendingPaths& paths,
                    const std::vector<ExportUtils::TImportCandidate>& candidates,
                    const std::vector<std::size_t>& rows) {
    constexpr std::size_t kShown = 10;
    QString text;
    // The rows are positions in the candidates, so the vector must be the one that was committed,
    // with its order unchanged.
    for (std::size_t i = 0; i < rows.size() && i < kShown; ++i) {
        const tavix::TTransaction& t = candidates.at(rows[i]).transaction;
        // A set source account means money out. A transfer has both accounts and is therefore
        // shown from its source, with a minus and in that account's format.
        const bool out = t.sourceAccount != 0;
        const QString words =
            t.description.empty() ? RowWithoutWords(db, paths, t) : ToQString(t.description);
        text += QStringLiteral("\n") + ToQString(GetSettings()->DateToText(t.date.count)) +
                QStringLiteral("  ") + words + QStringLiteral("  ") +
                ToQString(db.FormatAccountAmount(out ? -t.amountOut : t.amountIn,
                                                 out ? t.sourceAccount : t.targetAccount, true));
    }
    // With 13 refused rows, 10 are listed and the last line speaks of 3 more.
    if (rows.size() > kShown)
        text += QLatin1Char('\n') + ToQString(Translate(19122, u"... and %1 more"))
                                        .arg(static_cast<qulonglong>(rows.size() - kShown));
    return text;
}

} // namespace

QString UndecidedDateOrderNote(const ExportUtils::TDateOrder& dates, const QString& pattern) {
    if (!dates.Undecided()) return {};
    const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    const DayCount today = tavix::ADate::Today().count;
    const auto day = ExportUtils::ReadStatementDate(dates.eitherWay, ToU16(pattern), formats, today);
    // When the pattern cannot read the date there is no reading to show the user, so no note is
    // made.
    if (!day) return {};
    // The month is spelled out so that the reading cannot be mistaken: "03/04/2026" appears as 3
    // April under a day-first pattern and as 4 March under a month-first one. All three values go
    // into one arg call, so a percent sign inside one is not taken for a placeholder.
    return ToQString(Translate(19159, u"No date of the file tells whether it writes the day or the month "
                                      u"first: \"%1\" is read in the date format %2 as %3. Cancel and "
                                      u"change the date format if the bank means another day."))
        .arg(ToQString(dates.eitherWay), pattern, ToQString(FormatDateWith(*day, u"d MMMM yyyy", formats)));
}

// True means the user confirmed, not that every row was booked: refused rows are only listed in
// the report. On false nothing has been committed and afterCommit has not run.
bool PreviewAndCommit(QWidget* owner, TDataBase& db, ExportUtils::TPendingPaths& paths,
                      std::vector<ExportUtils::TImportCandidate>& candidates, bool detectDuplicates,
                      const QString& note,
                      const std::vector<std::pair<uint64_t, std::u16string>>& alwaysCreate,
                      const std::function<QString()>& afterCommit) {
    {
        // The inner block destroys the preview window before the commit starts and before the
        // report box opens over the owner.
        TFormImportPreview preview(owner);
        if (!preview.Execute(candidates, detectDuplicates, paths, note)) return false;
    }
    const ExportUtils::TCommitResult result =
        ExportUtils::CommitCandidates(db, paths, candidates, alwaysCreate);
    QString report = ToQString(Translate(19020, u"Import complete")) + QStringLiteral("\n\n") +
                     ToQString(Translate(19025, u"Transactions:")) + QLatin1Char(' ') +
                     QString::number(result.candidates) + QLatin1Char('\n') +
                     ToQString(Translate(19026, u"Transactions imported:")) + QLatin1Char(' ') +
                     QString::number(result.added);
    if (result.refused > 0) {
        report +=
            QLatin1Char('\n') +
            ToQString(Translate(19081, u"Not imported, as their category or account is closed to you:")) +
            QLatin1Char(' ') + QString::number(result.refused);
        // Runs after the commit but still needs the candidates and the pending paths, since a
        // refused row may name a category that exists only as a pending path.
        report += RefusedRows(db, paths, candidates, result.refusedRows);
    }
    // Called only now so that it sees the data base with the new transactions in it; a balance
    // taken before the commit would lack them. An empty answer adds no blank lines.
    if (afterCommit)
        if (const QString after = afterCommit(); !after.isEmpty()) report += QStringLiteral("\n\n") + after;
    ShowInformationBox(owner, report);
    return true;
}

namespace {

// The account's balance at the end of a day as its register shows it: the running balance after
// the last row the user sees up to that day, the account's opening balance without one.
double BalanceOnDay(TDataBase& db, uint64_t account, DayCount day) {
    // Asks for the rows of this one account without their texts, since only the running balance of
    // the last row is used.
    tavix::TTransactionQuery query;
    query.firstDay = tavix::ADate{day - 36525}; // a hundred years: every row a statement could know of
    query.lastDay = tavix::ADate{day};
    query.accounts = {account};
    query.skipTexts = true;
    std::vector<tavix::TTransaction> rows;
    (void)db.QueryTransactions(rows, db.GetAccountCurrency(account), query);
    // Relies on the rows coming in register order, so that the last one carries the balance at the
    // end of the day.
    if (!rows.empty()) return rows.back().runningBalance;
    // Without a row the opening balance is the balance. An entry that is not found, or is no
    // account, gives 0.
    const auto* entry = dynamic_cast<const tavix::TAccount*>(db.FindEntry(account, tavix::kTableGeneral));
    return entry != nullptr ? entry->initialBalance : 0;
}

} // namespace

// Has to be called after the commit for the account's figure to include the imported rows, which
// is why it suits the afterCommit step of PreviewAndCommit.
QString StatementBalanceText(TDataBase& db, uint64_t account, DayCount day, double statementBalance) {
    const double held = BalanceOnDay(db, account, day);
    const QString date = ToQString(
        FormatDateWith(day, GetSettings()->FormatSettings.ShortDatePattern, GetSettings()->FormatSettings));
    // The four values are filled in by a single arg call; one call after another would also
    // replace a "%1" that happened to stand in the account's name.
    QString text =
        ToQString(Translate(19132, u"The statement's balance on %1: %2; the account %3 on that day: %4."))
            .arg(date, ToQString(db.FormatAccountAmount(statementBalance, account, true)),
                 ToQString(db.GetAccountName(account)),
                 ToQString(db.FormatAccountAmount(held, account, true)));
    // The difference as a figure without a sign, and which of the two holds more: a signed figure
    // would read as a debt, and its sign would stand after the currency's symbol.
    const double difference = held - statementBalance;
    // Half a cent separates a real difference from the rounding of doubles: 100.01 against 100.00
    // is reported, 100.004 against 100.00 is not.
    if (std::fabs(difference) >= 0.005)
        text += QLatin1Char(' ') +
                (difference > 0
                     ? ToQString(Translate(19133, u"They differ by %1: the account holds more than the "
                                                  u"statement; a line may be missing or booked twice."))
                     : ToQString(Translate(19153, u"They differ by %1: the account holds less than the "
                                                  u"statement; a line may be missing or booked twice.")))
                    .arg(ToQString(db.FormatAccountAmount(std::fabs(difference), account, true)));
    return text;
}

QString ReadSetting(const char* section, const std::string& key, const QString& fallback) {
    return ToQString(GetSettings()->ReadString(section, key, ToU16(fallback)));
}

void WriteSetting(const char* section, const std::string& key, const QString& value) {
    GetSettings()->WriteString(section, key, ToU16(value));
}

int ReadSettingNumber(const char* section, const std::string& key, int fallback) {
    return GetSettings()->ReadInteger(section, key, fallback);
}

void WriteSettingNumber(const char* section, const std::string& key, int value) {
    GetSettings()->WriteInteger(section, key, value);
}

} // namespace importwindows
