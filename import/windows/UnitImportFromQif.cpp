/*
 * Books a QIF file into accounts through a dialog that reads the file twice. Execute reads it once
 * before the dialog shows, only to learn the account blocks and which way amounts and dates can be
 * read, then builds one account row per block. BtOKClick runs while the dialog is open, reads the
 * file again with the options now chosen, turns the records into candidates and hands them to the
 * preview. The two share blocks_ and accountBoxes_, which are paired by index and must keep the
 * same length and order.
 */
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
#include "StatementValues.h"

using namespace importwindows;

namespace {

// Settings section for the options and for the account remembered per block, so these keys stay
// apart from those of the other imports.
constexpr const char* kSection = "QIFImport";

// An account block's name, once, in the order the file first names the blocks.
void NoteBlock(std::vector<std::u16string>& blocks, const std::u16string& name) {
    // A linear search rather than a sorted set, as the position of a name is what ties it to its
    // account box.
    if (std::find(blocks.begin(), blocks.end(), name) == blocks.end()) blocks.push_back(name);
}

} // namespace

// Creates the widgets and their rows only. The choices and accounts are filled in by Execute,
// which needs the open data base and the file.
TFormImportFromQIF::TFormImportFromQIF(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormImportFromQIF"));
    setMinimumWidth(440);
    controls_ = MakeStatementControls(*this);
    accountsBox_ = new QComboBox(this);
    accountsBox_->setObjectName(QStringLiteral("CBAccounts"));
    dateFormat_ = new QComboBox(this);
    dateFormat_->setObjectName(QStringLiteral("CBDateFormat"));
    // Editable, so that a pattern outside the three offered can be typed, and a stored one is
    // shown by setCurrentText even when it is not in the list.
    dateFormat_->setEditable(true);
    dateFormat_->addItems(
        {QStringLiteral("dd/MM/yy"), QStringLiteral("MM/dd/yy"), QStringLiteral("dd.MM.yy")});
    dateExample_ = new QLabel(this);
    dateExample_->setObjectName(QStringLiteral("LbDateFormatExample"));
    payee_ = new QComboBox(this);
    payee_->setObjectName(QStringLiteral("CBPayee"));
    skipOpening_ = new QCheckBox(this);
    skipOpening_->setObjectName(QStringLiteral("CBSkipOpeningBalance"));

    form_ = new QFormLayout;
    form_->addRow(ToQString(Translate(409, u"Account")), accountsBox_);
    form_->addRow(ToQString(Translate(18026, u"Date format")), dateFormat_);
    form_->addRow(QString(), dateExample_);
    form_->addRow(ToQString(Translate(18030, u"Decimal separator")), controls_.decimal);
    form_->addRow(ToQString(Translate(18028, u"Check number")), controls_.checkNumber);
    form_->addRow(ToQString(Translate(419, u"Payee")), payee_);
    form_->addRow(ToQString(Translate(18029, u"Encoding")), controls_.encoding);
    form_->addRow(QString(), controls_.duplicates);
    form_->addRow(QString(), skipOpening_);
    LayOutStatementDialog(*this, form_, controls_);

    setWindowTitle(ToQString(Translate(19023, u"Import from QIF")));
    skipOpening_->setText(ToQString(Translate(19030, u"Skip opening balance")));
    connect(controls_.ok, &QPushButton::clicked, this, &TFormImportFromQIF::BtOKClick);
    connect(dateFormat_, &QComboBox::currentTextChanged, this, &TFormImportFromQIF::CBDateFormatChange);
}

// Shows today's date in the chosen pattern, so a swapped day and month can be seen before the
// import.
void TFormImportFromQIF::CBDateFormatChange() {
    dateExample_->setText(ToQString(FormatDateWith(
        tavix::ADate::Today().count, ToU16(dateFormat_->currentText()), GetSettings()->FormatSettings)));
}

// Meant to run once per dialog object: blocks_, accountBoxes_ and the inserted rows are added to
// and not cleared first.
bool TFormImportFromQIF::Execute(const QString& fileName, uint64_t accountId) {
    fileName_ = fileName;
    db_ = GetDataBase();
    if (db_ == nullptr) return false;
    seen_ = SeenAccounts(*db_);
    accounts_ = LoadAccounts(seen_, *db_);
    if (NoAccountToBookInto(this, seen_, accounts_)) return false;
    FillEncodings(*controls_.encoding);
    FillFieldChoices(*controls_.checkNumber, *db_, false);
    FillFieldChoices(*payee_, *db_, true);

    dateFormat_->setCurrentText(ReadSetting(kSection, "DateFormat", QStringLiteral("dd/MM/yy")));
    // The stored indices are clamped because the settings may hold anything: a stored 9 becomes 4
    // here. The payee's range ends at 5 instead, as its list is filled with a different flag.
    controls_.checkNumber->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "CheckNumType", 2), 0, 4));
    payee_->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "PayeeType", 4), 0, 5));
    controls_.duplicates->setChecked(ReadSettingNumber(kSection, "DetectDuplicates", 1) == 1);
    skipOpening_->setChecked(ReadSettingNumber(kSection, "SkipOpeningBalance", 1) == 1);
    controls_.decimal->setCurrentText(ReadSetting(kSection, "DecimalSeparator", QStringLiteral(".")));
    controls_.encoding->setCurrentIndex(std::clamp(ReadSettingNumber(kSection, "Encoding", 0), 0, 4));
    // Called directly because currentTextChanged is not emitted when the stored pattern equals the
    // one already shown, and the example would stay blank.
    CBDateFormatChange();

    // One account choice per account block of the file, as a file of several accounts holds them;
    // an account named like the block is chosen for it, else the preselected one.
    ExportUtils::StatementOptions options;
    // No decimal mark or date pattern is set for this first reading, as its records are not
    // booked. Its result is dropped too: a file that fails to read still opens the dialog, and
    // BtOKClick reports the failure.
    options.encoding = controls_.encoding->currentIndex();
    options.ansiCodePage = GetSettings()->GetAnsiCodePage();
    options.today = tavix::ADate::Today().count;
    ExportUtils::QifContent content;
    content.onRecord = [this](ExportUtils::ImportTransactionInfo& record) {
        NoteBlock(blocks_, record.StatementAccount);
    };
    (void)ExportUtils::ParseQifFile(QStringToPath(fileName_), options, content);
    // As in an OFX file: where the amounts read only one way, that way is offered.
    if (content.pointAmounts != content.commaAmounts)
        controls_.decimal->setCurrentText(content.pointAmounts > content.commaAmounts ? QStringLiteral(".")
                                                                                      : QStringLiteral(","));
    // So is the order of day and month: "03/04/2026" read the other way is another day.
    if (const auto pattern = ExportUtils::DatePatternForOrder(
            ToU16(dateFormat_->currentText()), content.dateOrder.dayFirst, content.dateOrder.monthFirst))
        dateFormat_->setCurrentText(ToQString(*pattern));
    // A file without records still gets one unnamed block, so there is an account row and
    // accountBoxes_.front() is valid in BtOKClick.
    if (blocks_.empty()) blocks_.emplace_back();
    const ExportUtils::TAccountNames names(accounts_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        QString label = ToQString(Translate(409, u"Account"));
        if (!blocks_[i].empty()) label += QLatin1Char(' ') + ToQString(blocks_[i]);
        QComboBox* box = accountsBox_;
        // The first block takes over the row built in the constructor; later ones are inserted at
        // their own index, pushing the option rows down. With three blocks the account boxes fill
        // rows 0 to 2 and the date format moves from row 1 to row 3.
        if (i == 0) {
            if (auto* shown = qobject_cast<QLabel*>(form_->labelForField(box))) shown->setText(label);
        } else {
            box = new QComboBox(this);
            box->setObjectName(QStringLiteral("CBAccounts_%1").arg(i));
            form_->insertRow(static_cast<int>(i), label, box);
        }
        // 0 stands for no match. The account remembered for this block name comes first, then one
        // of the same name, then the caller's accountId.
        uint64_t preselect = RememberedAccount(kSection, blocks_[i], accounts_);
        if (preselect == 0) preselect = names.Find(blocks_[i]);
        FillAccounts(*box, accounts_, preselect != 0 ? preselect : accountId);
        accountBoxes_.push_back(box);
    }
    // Has to follow the loop, so that the form already holds the inserted account boxes.
    TabThroughForm(form_, controls_);

    // The dialog is accepted only after BtOKClick has carried out the import, so a cancelled one
    // leaves the stored options and remembered accounts as they were.
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    WriteSetting(kSection, "DateFormat", dateFormat_->currentText());
    WriteSettingNumber(kSection, "CheckNumType", controls_.checkNumber->currentIndex());
    WriteSettingNumber(kSection, "PayeeType", payee_->currentIndex());
    WriteSettingNumber(kSection, "DetectDuplicates", controls_.duplicates->isChecked() ? 1 : 0);
    WriteSettingNumber(kSection, "SkipOpeningBalance", skipOpening_->isChecked() ? 1 : 0);
    WriteSetting(kSection, "DecimalSeparator", controls_.decimal->currentText());
    WriteSettingNumber(kSection, "Encoding", controls_.encoding->currentIndex());
    // blocks_ may by now hold the names as BtOKClick reread them, so the accounts are remembered
    // under the spelling of the encoding that was used.
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        RememberAccount(kSection, blocks_[i], ChosenAccount(*accountBoxes_[i], accounts_));
    return true;
}

// Each early return leaves the dialog open with its choices, so the user can change an option and
// press OK again.
void TFormImportFromQIF::BtOKClick() {
    ExportUtils::StatementOptions options;
    options.encoding = controls_.encoding->currentIndex();
    options.ansiCodePage = GetSettings()->GetAnsiCodePage();
    options.decimal = FirstCharacter(*controls_.decimal, u'.');
    options.datePattern = ToU16(dateFormat_->currentText());
    options.formats = GetSettings()->FormatSettings;
    options.today = tavix::ADate::Today().count;
    ExportUtils::QifContent content;
    const ExportUtils::StatementResult read =
        ExportUtils::ParseQifFile(QStringToPath(fileName_), options, content);
    if (read != ExportUtils::StatementResult::Ok) {
        ShowImportFailed(this, ReadFailure(read));
        return;
    }
    // The account rows were named from the file as it read when the dialog opened; read in the
    // encoding chosen since, the same blocks may spell their names otherwise ("MÃ¼ller" became
    // "Müller"). The blocks come in the same order whatever the encoding, so each keeps the
    // account chosen on its row.
    std::vector<std::u16string> blocks;
    for (const ExportUtils::ImportTransactionInfo& record : content.records)
        NoteBlock(blocks, record.StatementAccount);
    // With a different count the indices would no longer match the boxes, so the old names stay.
    // This also keeps the single unnamed block when the file has no records.
    if (blocks.size() == blocks_.size()) blocks_ = std::move(blocks);
    ExportUtils::TQifBooking booking;
    // The first box serves as default until an unnamed block, if there is one, replaces it. For
    // blocks "Giro" and "Savings" the default is Giro's account; for "" and "Giro" it is the
    // account chosen for "".
    booking.defaultAccount = ChosenAccount(*accountBoxes_.front(), accounts_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const uint64_t chosen = ChosenAccount(*accountBoxes_[i], accounts_);
        if (blocks_[i].empty())
            booking.defaultAccount = chosen;
        else
            booking.blocks.emplace_back(blocks_[i], chosen);
    }

    ExportUtils::TQifChoices choices;
    choices.checkNumber = controls_.checkNumber->currentIndex();
    choices.payee = payee_->currentIndex();
    choices.skipOpeningBalance = skipOpening_->isChecked();
    choices.openingBalanceText = Translate(19031, u"Opening balance");
    // Built from seen_, while the preselection in Execute uses accounts_, because there the match
    // has to be one the boxes offer.
    const ExportUtils::TAccountNames names(seen_);
    // Shared by BuildQifCandidates and PreviewAndCommit, so it has to live through both calls.
    ExportUtils::TPendingPaths paths(*db_);
    std::vector<ExportUtils::TImportCandidate> candidates;
    ExportUtils::BuildQifCandidates(content.records, booking, choices, names, *db_, paths, candidates);

    // A category list alone still brings its categories.
    if (candidates.empty() && content.categoryPaths.empty()) {
        ShowImportFailed(this, QifNothingToImport(content));
        return;
    }
    // "03/04/2026" read the other way round is another day, and nothing in the file says which.
    QString note = UndecidedDateOrderNote(content.dateOrder, dateFormat_->currentText());
    // One line per section left out, with its record count and name; the line break is added only
    // when the note already has text.
    for (const ExportUtils::QifLeftOut& section : content.leftOut)
        note += (note.isEmpty() ? QString() : QStringLiteral("\n")) +
                ToQString(Translate(19056, u"Left out, as they are no bank transactions:")) +
                QLatin1Char(' ') + QString::number(section.records) + QStringLiteral(" (") +
                ToQString(section.section) + QLatin1Char(')');
    // Each path is paired with the transactions root, the form in which PreviewAndCommit takes the
    // file's own category list.
    std::vector<std::pair<uint64_t, std::u16string>> categoryList;
    for (const std::u16string& path : content.categoryPaths)
        categoryList.emplace_back(tavix::kRootTransactions, path);
    // A false result keeps the dialog open, and Execute then stores nothing yet.
    if (PreviewAndCommit(this, *db_, paths, candidates, controls_.duplicates->isChecked(), note,
                         categoryList))
        accept();
}
