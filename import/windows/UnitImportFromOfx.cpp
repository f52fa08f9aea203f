#include "UnitImportFromOfx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "CategoryPaths.h"
#include "DataBase.h"
#include "DialogService.h"
#include "ImportCommon.h"
#include "Localizationkit.h"
#include "OfxReader.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

using namespace importwindows;

namespace {

constexpr const char* kSection = "OFXImport";

// The statement a line or a closing balance comes from: the account number and kind the file gives
// it, and for a statement without a number its place in the file, as each is an account of its own:
// "4111 (CCard)", " (CCard 2)".
std::u16string StatementKey(const std::u16string& account, const std::u16string& type, uint32_t place) {
    return account + u" (" + type + (place > 0 ? u" " + ToU16(QString::number(place)) : u"") + u")";
}

std::u16string StatementOf(const ExportUtils::ImportTransactionInfo& record) {
    return StatementKey(record.StatementAccount, record.AccountType, record.StatementPlace);
}

ExportUtils::StatementOptions OptionsOf(int encoding) {
    ExportUtils::StatementOptions options;
    options.encoding = encoding;
    options.ansiCodePage = GetSettings()->GetAnsiCodePage();
    options.today = tavix::ADate::Today().count;
    return options;
}

// Why a file that reads brings no transaction, by what it holds.
// A statement cut short (a download broken off) lacks the transactions after the last one read.
QString OfxCutShort(const ExportUtils::OfxContent& content) {
    if (!content.truncated) return {};
    return ToQString(Translate(19130, u"The file ends inside its list of transactions: it was cut short, "
                                      u"and the transactions after the last one shown are missing."));
}

// Each statement's closing balance beside its account's on that day, once the import is in: a line
// the bank lists twice or a download that left one out shows as a difference. A balance that does
// not read is named as the file writes it, not left out without a word.
QString LedgerBalances(TDataBase& db, const ExportUtils::OfxContent& content,
                       const std::vector<std::u16string>& statements, const std::vector<QComboBox*>& boxes,
                       const std::vector<tavix::TAccount>& accounts) {
    // The account chosen for a statement, 0 where the user sees none. A statement without
    // transactions has no choice of its own: its balance is not held against another's account.
    const auto accountOf = [&](const auto& balance) -> uint64_t {
        const auto statement =
            std::find(statements.begin(), statements.end(),
                      StatementKey(balance.statementAccount, balance.accountType, balance.statementPlace));
        if (statement == statements.end()) return 0;
        const uint64_t account = ChosenAccount(*boxes.at(statement - statements.begin()), accounts);
        const bool seen =
            std::any_of(accounts.begin(), accounts.end(),
                        [account](const tavix::TAccount& one) { return one.header.id == account; });
        return seen ? account : 0;
    };
    QStringList lines;
    for (const ExportUtils::OfxBalance& balance : content.ledgerBalances)
        if (const uint64_t account = accountOf(balance); account != 0)
            lines << StatementBalanceText(db, account, balance.date, balance.amount);
    for (const ExportUtils::OfxUnreadBalance& balance : content.unreadBalances)
        if (const uint64_t account = accountOf(balance); account != 0)
            lines << ToQString(Translate(19158,
                                         u"The statement's balance for the account %1 could not be read: "
                                         u"\"%2\" on \"%3\"."))
                         .arg(ToQString(db.GetAccountName(account)), ToQString(balance.amount),
                              ToQString(balance.date));
    return lines.join(QLatin1Char('\n'));
}

QString OfxNothingToImport(const ExportUtils::OfxContent& content) {
    if (content.truncated) return OfxCutShort(content);
    if (content.investmentStatements > 0 && content.bankStatements == 0)
        return ToQString(Translate(19092, u"The file holds an investment statement: its buys, sells and "
                                          u"holdings are no bank transactions and are not imported."));
    if (content.accountList && content.bankStatements == 0)
        return ToQString(Translate(19093, u"The file holds a list of accounts and no transactions."));
    if (content.bankStatements > 0)
        return ToQString(Translate(19094, u"The statement holds no transactions."));
    return ToQString(Translate(19095, u"The file holds no bank or credit-card statement."));
}

QString CurrencyMismatch(const std::u16string& statement, TDataBase& db, uint64_t account) {
    return ToQString(Translate(19121, u"The statement is in %1, the account %2 in %3. Its amounts would be "
                                      u"booked unconverted: choose an account in %1."))
        .arg(ToQString(statement), ToQString(db.GetAccountName(account)),
             ToQString(ExportUtils::AccountCurrencyCode(db, account)));
}

} // namespace

TFormImportFromOFX::TFormImportFromOFX(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormImportFromOFX"));
    setMinimumWidth(440);
    controls_ = MakeStatementControls(*this);
    transactionId_ = new QComboBox(this);
    transactionId_->setObjectName(QStringLiteral("CBTransactionID"));

    form_ = new QFormLayout;
    form_->addRow(ToQString(Translate(18030, u"Decimal separator")), controls_.decimal);
    form_->addRow(ToQString(Translate(19033, u"Transaction ID")), transactionId_);
    form_->addRow(ToQString(Translate(18028, u"Check number")), controls_.checkNumber);
    form_->addRow(ToQString(Translate(18029, u"Encoding")), controls_.encoding);
    form_->addRow(QString(), controls_.duplicates);
    LayOutStatementDialog(*this, form_, controls_);

    setWindowTitle(ToQString(Translate(19032, u"Import from OFX")));
    connect(controls_.ok, &QPushButton::clicked, this, &TFormImportFromOFX::BtOKClick);
}

bool TFormImportFromOFX::Execute(const QString& fileName, uint64_t accountId) {
    fileName_ = fileName;
    db_ = GetDataBase();
    if (db_ == nullptr) return false;
    const std::vector<tavix::TAccount> seen = SeenAccounts(*db_);
    accounts_ = LoadAccounts(seen, *db_);
    if (NoAccountToBookInto(this, seen, accounts_)) return false;
    FillEncodings(*controls_.encoding);
    FillFieldChoices(*transactionId_, *db_, false);
    FillFieldChoices(*controls_.checkNumber, *db_, false);
    controls_.decimal->setCurrentText(ReadSetting(kSection, "DecimalSeparator", QStringLiteral(".")));
    controls_.duplicates->setChecked(ReadSettingNumber(kSection, "DetectDuplicates", 1) == 1);
    controls_.encoding->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "Encoding", 0), 0, 4));
    transactionId_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "TransactionID", 1), 0, 4));
    controls_.checkNumber->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "CheckNumType", 2), 0, 4));

    // One account choice per statement of the file; an account named like the statement's own is
    // chosen for it, else the preselected one.
    ExportUtils::OfxContent content;
    std::vector<ExportUtils::ImportTransactionInfo> firstLines; // of each statement, to name it
    content.onRecord = [&](ExportUtils::ImportTransactionInfo& record) {
        const std::u16string statement = StatementOf(record);
        if (std::find(statementKeys_.begin(), statementKeys_.end(), statement) != statementKeys_.end())
            return;
        statementKeys_.push_back(statement);
        firstLines.push_back(record);
    };
    {
        TFileProgress progress(this, ToQString(Translate(19085, u"Reading the file...")),
                               QStringLiteral("ReadProgress"));
        content.progress = progress.Callback();
        (void)ExportUtils::ParseOfxFile(QStringToPath(fileName_),
                                        OptionsOf(controls_.encoding->currentIndex()), content);
    }
    // A statement without an account number is named by its kind; where the file holds several of
    // one kind, by its place as well: "(CCard 1)", "(CCard 2)".
    for (const ExportUtils::ImportTransactionInfo& line : firstLines) {
        const auto unnumbered = [&](const ExportUtils::ImportTransactionInfo& other) {
            return other.StatementPlace > 0 && other.AccountType == line.AccountType;
        };
        const bool several =
            line.StatementPlace > 0 && std::count_if(firstLines.begin(), firstLines.end(), unnumbered) > 1;
        statements_.push_back(
            StatementKey(line.StatementAccount, line.AccountType, several ? line.StatementPlace : 0));
    }
    if (statements_.empty()) {
        statements_.emplace_back();
        statementKeys_.emplace_back();
    }
    // The decimal mark decides how every amount reads; where the file's amounts read only one way,
    // that way is offered, and the user may still change it.
    if (content.pointAmounts != content.commaAmounts)
        controls_.decimal->setCurrentText(content.pointAmounts > content.commaAmounts ? QStringLiteral(".")
                                                                                      : QStringLiteral(","));
    const ExportUtils::TAccountNames names(accounts_);
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        auto* box = new QComboBox(this);
        box->setObjectName(i == 0 ? QStringLiteral("CBAccounts") : QStringLiteral("CBAccounts_%1").arg(i));
        const std::u16string& statement = statements_[i];
        const std::u16string id = statement.substr(0, statement.rfind(u" ("));
        uint64_t preselect = RememberedAccount(kSection, statement, accounts_);
        if (preselect == 0) preselect = names.Find(id);
        FillAccounts(*box, accounts_, preselect != 0 ? preselect : accountId);
        QString label = ToQString(Translate(409, u"Account"));
        // A statement that gives no account number is named by its kind alone: "Account (CCard)".
        if (statements_.size() > 1) label += QLatin1Char(' ') + ToQString(statement).trimmed();
        form_->insertRow(static_cast<int>(i), label, box);
        accountBoxes_.push_back(box);
    }
    TabThroughForm(form_, controls_);

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    WriteSetting(kSection, "DecimalSeparator", controls_.decimal->currentText());
    WriteSettingNumber(kSection, "DetectDuplicates", controls_.duplicates->isChecked() ? 1 : 0);
    WriteSettingNumber(kSection, "Encoding", controls_.encoding->currentIndex());
    WriteSettingNumber(kSection, "TransactionID", transactionId_->currentIndex());
    WriteSettingNumber(kSection, "CheckNumType", controls_.checkNumber->currentIndex());
    for (std::size_t i = 0; i < statements_.size(); ++i)
        if (!statements_[i].empty() && !statements_[i].starts_with(u" ("))
            RememberAccount(kSection, statements_[i], ChosenAccount(*accountBoxes_[i], accounts_));
    return true;
}

void TFormImportFromOFX::BtOKClick() {
    ExportUtils::StatementOptions options = OptionsOf(controls_.encoding->currentIndex());
    options.decimal = FirstCharacter(*controls_.decimal, u'.');
    ExportUtils::OfxContent content;
    ExportUtils::StatementResult read;
    {
        TFileProgress progress(this, ToQString(Translate(19085, u"Reading the file...")),
                               QStringLiteral("ReadProgress"));
        content.progress = progress.Callback();
        read = ExportUtils::ParseOfxFile(QStringToPath(fileName_), options, content);
    }
    if (read == ExportUtils::StatementResult::Cancelled) return;
    if (read != ExportUtils::StatementResult::Ok) {
        QString reason = ReadFailure(read);
        if (content.errorStatus)
            reason += QStringLiteral("\n%1 %2").arg(content.statusCode).arg(ToQString(content.statusMessage));
        ShowImportFailed(this, reason);
        return;
    }
    ExportUtils::TPendingPaths paths(*db_);
    std::vector<ExportUtils::TImportCandidate> candidates;
    candidates.reserve(content.records.size());
    for (const ExportUtils::ImportTransactionInfo& record : content.records) {
        const auto statement = std::find(statementKeys_.begin(), statementKeys_.end(), StatementOf(record));
        const std::size_t box = statement == statementKeys_.end() ? 0 : statement - statementKeys_.begin();
        const uint64_t account = ChosenAccount(*accountBoxes_.at(box), accounts_);
        // Amounts are booked unconverted: dollars into a euro account would be wrong figures.
        if (!ExportUtils::StatementFitsAccount(record.StatementCurrency, *db_, account)) {
            ShowImportFailed(this, CurrencyMismatch(record.StatementCurrency, *db_, account));
            return;
        }
        candidates.push_back(ExportUtils::ConvertOfxRecord(record, account, transactionId_->currentIndex(),
                                                           controls_.checkNumber->currentIndex(), paths));
    }
    if (candidates.empty()) {
        ShowImportFailed(this, OfxNothingToImport(content));
        return;
    }
    const auto balances = [&] {
        return LedgerBalances(*db_, content, statementKeys_, accountBoxes_, accounts_);
    };
    QString note = OfxCutShort(content);
    if (content.repeatedLines > 0) {
        if (!note.isEmpty()) note += QLatin1Char('\n');
        note +=
            ToQString(Translate(19152, u"Left out, as an earlier statement of the file lists them for the "
                                       u"same account: %1"))
                .arg(content.repeatedLines);
    }
    if (PreviewAndCommit(this, *db_, paths, candidates, controls_.duplicates->isChecked(), note, {},
                         balances))
        accept();
}
