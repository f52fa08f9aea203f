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

std::u16string StatementOf(const ExportUtils::ImportTransactionInfo& record) {
    return record.StatementAccount + u" (" + record.AccountType + u")";
}

ExportUtils::StatementOptions OptionsOf(int encoding) {
    ExportUtils::StatementOptions options;
    options.encoding = encoding;
    options.today = tavix::ADate::Today().count;
    return options;
}

// Why a file that reads brings no transaction, by what it holds.
QString OfxNothingToImport(const ExportUtils::OfxContent& content) {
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
    decimal_ = new QComboBox(this);
    decimal_->setObjectName(QStringLiteral("CBDecimalSeparator"));
    decimal_->setEditable(true);
    decimal_->addItems({QStringLiteral("."), QStringLiteral(",")});
    transactionId_ = new QComboBox(this);
    transactionId_->setObjectName(QStringLiteral("CBTransactionID"));
    checkNumber_ = new QComboBox(this);
    checkNumber_->setObjectName(QStringLiteral("CBCheckNum"));
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("CBEncoding"));
    duplicates_ = new QCheckBox(this);
    duplicates_->setObjectName(QStringLiteral("CBDuplicates"));
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("BtOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("BtCancel"));

    form_ = new QFormLayout;
    form_->addRow(ToQString(Translate(18030, u"Decimal separator")), decimal_);
    form_->addRow(ToQString(Translate(19033, u"Transaction ID")), transactionId_);
    form_->addRow(ToQString(Translate(18028, u"Check number")), checkNumber_);
    form_->addRow(ToQString(Translate(18029, u"Encoding")), encoding_);
    form_->addRow(QString(), duplicates_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addStretch();
    layout->addLayout(buttons);

    setWindowTitle(ToQString(Translate(19032, u"Import from OFX")));
    duplicates_->setText(ToQString(Translate(19024, u"Detect duplicates")));
    ok_->setText(ToQString(Translate(1, u"OK")));
    cancel_->setText(ToQString(Translate(2, u"Cancel")));
    connect(ok_, &QPushButton::clicked, this, &TFormImportFromOFX::BtOKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormImportFromOFX::Execute(const QString& fileName, uint64_t accountId) {
    fileName_ = fileName;
    db_ = GetDataBase();
    if (db_ == nullptr) return false;
    accounts_ = LoadAccounts(SeenAccounts(*db_), *db_);
    if (accounts_.empty()) return false;
    FillEncodings(*encoding_);
    FillFieldChoices(*transactionId_, *db_, false);
    FillFieldChoices(*checkNumber_, *db_, false);
    decimal_->setCurrentText(ReadSetting(kSection, "DecimalSeparator", QStringLiteral(".")));
    duplicates_->setChecked(ReadSettingNumber(kSection, "DetectDuplicates", 1) == 1);
    encoding_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "Encoding", 0), 0, 4));
    transactionId_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "TransactionID", 1), 0, 4));
    checkNumber_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "CheckNumType", 2), 0, 4));

    // One account choice per statement of the file; an account named like the statement's own is
    // chosen for it, else the preselected one.
    ExportUtils::OfxContent content;
    content.onRecord = [this](ExportUtils::ImportTransactionInfo& record) {
        const std::u16string statement = StatementOf(record);
        if (std::find(statements_.begin(), statements_.end(), statement) == statements_.end())
            statements_.push_back(statement);
    };
    {
        TFileProgress progress(this, ToQString(Translate(19085, u"Reading the file...")),
                               QStringLiteral("ReadProgress"));
        content.progress = progress.Callback();
        (void)ExportUtils::ParseOfxFile(QStringToPath(fileName_), OptionsOf(encoding_->currentIndex()),
                                        content);
    }
    if (statements_.empty()) statements_.emplace_back();
    // The decimal mark decides how every amount reads; where the file's amounts read only one way,
    // that way is offered, and the user may still change it.
    if (content.pointAmounts != content.commaAmounts)
        decimal_->setCurrentText(content.pointAmounts > content.commaAmounts ? QStringLiteral(".")
                                                                             : QStringLiteral(","));
    const ExportUtils::TAccountNames names(accounts_);
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        auto* box = new QComboBox(this);
        box->setObjectName(i == 0 ? QStringLiteral("CBAccounts") : QStringLiteral("CBAccounts_%1").arg(i));
        const std::u16string& statement = statements_[i];
        const std::u16string id = statement.substr(0, statement.rfind(u" ("));
        const uint64_t named = names.Find(id);
        FillAccounts(*box, accounts_, named != 0 ? named : accountId);
        QString label = ToQString(Translate(409, u"Account"));
        if (statements_.size() > 1) label += QLatin1Char(' ') + ToQString(statement);
        form_->insertRow(static_cast<int>(i), label, box);
        accountBoxes_.push_back(box);
    }

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    WriteSetting(kSection, "DecimalSeparator", decimal_->currentText());
    WriteSettingNumber(kSection, "DetectDuplicates", duplicates_->isChecked() ? 1 : 0);
    WriteSettingNumber(kSection, "Encoding", encoding_->currentIndex());
    WriteSettingNumber(kSection, "TransactionID", transactionId_->currentIndex());
    WriteSettingNumber(kSection, "CheckNumType", checkNumber_->currentIndex());
    return true;
}

void TFormImportFromOFX::BtOKClick() {
    ExportUtils::StatementOptions options = OptionsOf(encoding_->currentIndex());
    options.decimal = FirstCharacter(*decimal_, u'.');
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
        ShowErrorBox(this, ToQString(Translate(19021, u"Import failed")) + QStringLiteral("\n\n") + reason);
        return;
    }
    ExportUtils::TPendingPaths paths(*db_);
    std::vector<ExportUtils::TImportCandidate> candidates;
    candidates.reserve(content.records.size());
    for (const ExportUtils::ImportTransactionInfo& record : content.records) {
        const auto statement = std::find(statements_.begin(), statements_.end(), StatementOf(record));
        const std::size_t box = statement == statements_.end() ? 0 : statement - statements_.begin();
        const uint64_t account = ChosenAccount(*accountBoxes_.at(box), accounts_);
        // Amounts are booked unconverted: dollars into a euro account would be wrong figures.
        if (!ExportUtils::StatementFitsAccount(record.StatementCurrency, *db_, account)) {
            ShowImportFailed(this, CurrencyMismatch(record.StatementCurrency, *db_, account));
            return;
        }
        candidates.push_back(ExportUtils::ConvertOfxRecord(record, account, transactionId_->currentIndex(),
                                                           checkNumber_->currentIndex(), paths));
    }
    if (candidates.empty()) {
        ShowImportFailed(this, OfxNothingToImport(content));
        return;
    }
    if (PreviewAndCommit(this, *db_, paths, candidates, duplicates_->isChecked(), QString())) accept();
}
