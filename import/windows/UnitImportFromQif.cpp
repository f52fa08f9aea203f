#include "UnitImportFromQif.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "DataBase.h"
#include "DatePatterns.h"
#include "DialogService.h"
#include "ImportCommon.h"
#include "Localizationkit.h"
#include "QifReader.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

using namespace importwindows;

namespace {
constexpr const char* kSection = "QIFImport";
}

TFormImportFromQIF::TFormImportFromQIF(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormImportFromQIF"));
    setMinimumWidth(440);
    accountsBox_ = new QComboBox(this);
    accountsBox_->setObjectName(QStringLiteral("CBAccounts"));
    dateFormat_ = new QComboBox(this);
    dateFormat_->setObjectName(QStringLiteral("CBDateFormat"));
    dateFormat_->setEditable(true);
    dateFormat_->addItems(
        {QStringLiteral("dd/MM/yy"), QStringLiteral("MM/dd/yy"), QStringLiteral("dd.MM.yy")});
    dateExample_ = new QLabel(this);
    dateExample_->setObjectName(QStringLiteral("LbDateFormatExample"));
    decimal_ = new QComboBox(this);
    decimal_->setObjectName(QStringLiteral("CBDecimalSeparator"));
    decimal_->setEditable(true);
    decimal_->addItems({QStringLiteral("."), QStringLiteral(",")});
    checkNumber_ = new QComboBox(this);
    checkNumber_->setObjectName(QStringLiteral("CBCheckNum"));
    payee_ = new QComboBox(this);
    payee_->setObjectName(QStringLiteral("CBPayee"));
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("CBEncoding"));
    duplicates_ = new QCheckBox(this);
    duplicates_->setObjectName(QStringLiteral("CBDuplicates"));
    skipOpening_ = new QCheckBox(this);
    skipOpening_->setObjectName(QStringLiteral("CBSkipOpeningBalance"));
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("BtOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("BtCancel"));

    auto* form = form_ = new QFormLayout;
    form->addRow(ToQString(Translate(409, u"Account")), accountsBox_);
    form->addRow(ToQString(Translate(18026, u"Date format")), dateFormat_);
    form->addRow(QString(), dateExample_);
    form->addRow(ToQString(Translate(18030, u"Decimal separator")), decimal_);
    form->addRow(ToQString(Translate(18028, u"Check number")), checkNumber_);
    form->addRow(ToQString(Translate(419, u"Payee")), payee_);
    form->addRow(ToQString(Translate(18029, u"Encoding")), encoding_);
    form->addRow(QString(), duplicates_);
    form->addRow(QString(), skipOpening_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    setWindowTitle(ToQString(Translate(19023, u"Import from QIF")));
    duplicates_->setText(ToQString(Translate(19024, u"Detect duplicates")));
    skipOpening_->setText(ToQString(Translate(19030, u"Skip opening balance")));
    ok_->setText(ToQString(Translate(1, u"OK")));
    cancel_->setText(ToQString(Translate(2, u"Cancel")));
    connect(ok_, &QPushButton::clicked, this, &TFormImportFromQIF::BtOKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(dateFormat_, &QComboBox::currentTextChanged, this, &TFormImportFromQIF::CBDateFormatChange);
}

void TFormImportFromQIF::CBDateFormatChange() {
    dateExample_->setText(ToQString(FormatDateWith(
        tavix::ADate::Today().count, ToU16(dateFormat_->currentText()), GetSettings()->FormatSettings)));
}

bool TFormImportFromQIF::Execute(const QString& fileName, uint64_t accountId) {
    fileName_ = fileName;
    db_ = GetDataBase();
    if (db_ == nullptr) return false;
    seen_ = SeenAccounts(*db_);
    accounts_ = LoadAccounts(seen_, *db_);
    if (accounts_.empty()) return false;
    FillEncodings(*encoding_);
    FillFieldChoices(*checkNumber_, *db_, false);
    FillFieldChoices(*payee_, *db_, true);

    dateFormat_->setCurrentText(ReadSetting(kSection, "DateFormat", QStringLiteral("dd/MM/yy")));
    checkNumber_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "CheckNumType", 2), 0, 4));
    payee_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "PayeeType", 4), 0, 5));
    duplicates_->setChecked(ReadSettingNumber(kSection, "DetectDuplicates", 1) == 1);
    skipOpening_->setChecked(ReadSettingNumber(kSection, "SkipOpeningBalance", 1) == 1);
    decimal_->setCurrentText(ReadSetting(kSection, "DecimalSeparator", QStringLiteral(".")));
    encoding_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "Encoding", 0), 0, 4));
    CBDateFormatChange();

    // One account choice per account block of the file, as a file of several accounts holds them;
    // an account named like the block is chosen for it, else the preselected one.
    ExportUtils::StatementOptions options;
    options.encoding = encoding_->currentIndex();
    options.today = tavix::ADate::Today().count;
    ExportUtils::QifContent content;
    content.onRecord = [this](ExportUtils::ImportTransactionInfo& record) {
        if (std::find(blocks_.begin(), blocks_.end(), record.StatementAccount) == blocks_.end())
            blocks_.push_back(record.StatementAccount);
    };
    (void)ExportUtils::ParseQifFile(QStringToPath(fileName_), options, content);
    if (blocks_.empty()) blocks_.emplace_back();
    const ExportUtils::TAccountNames names(accounts_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        QString label = ToQString(Translate(409, u"Account"));
        if (!blocks_[i].empty()) label += QLatin1Char(' ') + ToQString(blocks_[i]);
        QComboBox* box = accountsBox_;
        if (i == 0) {
            if (auto* shown = qobject_cast<QLabel*>(form_->labelForField(box))) shown->setText(label);
        } else {
            box = new QComboBox(this);
            box->setObjectName(QStringLiteral("CBAccounts_%1").arg(i));
            form_->insertRow(static_cast<int>(i), label, box);
        }
        const uint64_t named = names.Find(blocks_[i]);
        FillAccounts(*box, accounts_, named != 0 ? named : accountId);
        accountBoxes_.push_back(box);
    }

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    WriteSetting(kSection, "DateFormat", dateFormat_->currentText());
    WriteSettingNumber(kSection, "CheckNumType", checkNumber_->currentIndex());
    WriteSettingNumber(kSection, "PayeeType", payee_->currentIndex());
    WriteSettingNumber(kSection, "DetectDuplicates", duplicates_->isChecked() ? 1 : 0);
    WriteSettingNumber(kSection, "SkipOpeningBalance", skipOpening_->isChecked() ? 1 : 0);
    WriteSetting(kSection, "DecimalSeparator", decimal_->currentText());
    WriteSettingNumber(kSection, "Encoding", encoding_->currentIndex());
    return true;
}

void TFormImportFromQIF::BtOKClick() {
    ExportUtils::TQifBooking booking;
    booking.defaultAccount = ChosenAccount(*accountBoxes_.front(), accounts_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const uint64_t chosen = ChosenAccount(*accountBoxes_[i], accounts_);
        if (blocks_[i].empty())
            booking.defaultAccount = chosen;
        else
            booking.blocks.emplace_back(blocks_[i], chosen);
    }
    ExportUtils::StatementOptions options;
    options.encoding = encoding_->currentIndex();
    options.decimal = FirstCharacter(*decimal_, u'.');
    options.datePattern = ToU16(dateFormat_->currentText());
    options.formats = GetSettings()->FormatSettings;
    options.today = tavix::ADate::Today().count;
    ExportUtils::QifContent content;
    const ExportUtils::StatementResult read =
        ExportUtils::ParseQifFile(QStringToPath(fileName_), options, content);
    if (read != ExportUtils::StatementResult::Ok) {
        ShowErrorBox(this, ToQString(Translate(19021, u"Import failed")) + QStringLiteral("\n\n") +
                               ReadFailure(read));
        return;
    }

    ExportUtils::TQifChoices choices;
    choices.checkNumber = checkNumber_->currentIndex();
    choices.payee = payee_->currentIndex();
    choices.skipOpeningBalance = skipOpening_->isChecked();
    choices.openingBalanceText = Translate(19031, u"Opening balance");
    const ExportUtils::TAccountNames names(seen_);
    ExportUtils::TPendingPaths paths(*db_);
    std::vector<ExportUtils::TImportCandidate> candidates;
    ExportUtils::BuildQifCandidates(content.records, booking, choices, names, *db_, paths, candidates);

    // A category list alone still brings its categories.
    if (candidates.empty() && content.categoryPaths.empty()) {
        ShowImportFailed(this, QifNothingToImport(content));
        return;
    }
    QString note;
    for (const ExportUtils::QifLeftOut& section : content.leftOut)
        note += (note.isEmpty() ? QString() : QStringLiteral("\n")) +
                ToQString(Translate(19056, u"Left out, as they are no bank transactions:")) +
                QLatin1Char(' ') + QString::number(section.records) + QStringLiteral(" (") +
                ToQString(section.section) + QLatin1Char(')');
    std::vector<std::pair<uint64_t, std::u16string>> categoryList;
    for (const std::u16string& path : content.categoryPaths)
        categoryList.emplace_back(tavix::kRootTransactions, path);
    if (PreviewAndCommit(this, *db_, paths, candidates, duplicates_->isChecked(), note, categoryList))
        accept();
}
