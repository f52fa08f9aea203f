/*
 * Compares a typed statement balance with an account's cleared balance on a chosen day and has the
 * cleared transactions marked reconciled. Execute fills the choices; from then on a change of
 * account, date or typed text runs UpdateFigures, which works the shown figures out anew from the
 * data base. BtOkClick computes the difference once more, asks when the two sides disagree, and
 * leaves the number of marked transactions in marked_ for Execute to return. Only a pointer to the
 * data base is kept, so it must stay alive while the dialog is in use.
 */
#include "UnitReconcile.h"

#include "AmountParsing.h"
#include "DataBase.h"
#include "DateField.h"
#include "DialogButtons.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "Reconciliation.h"
#include "Settingsstorage.h"
#include "Translated.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// QDate counts Julian days; the program counts from 1970-01-01.
constexpr std::int64_t kJulianDayAt1970 = 2440588;

// Day 0 gives 1970-01-01 and day 31 gives 1970-02-01. The constant is 64 bits wide, so the sum
// cannot overflow for any 32-bit day.
QDate DateOfDay(std::int32_t day) {
    return QDate::fromJulianDay(day + kJulianDayAt1970);
}

} // namespace

TFormReconcile::TFormReconcile(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormReconcile"));
    setWindowTitle(Tr(1099, u"Reconciliation"));
    ApplyDefaultFontName(*this);

    CbAccount = new QComboBox(this);
    CbAccount->setObjectName(QStringLiteral("CbAccount"));
    CbAccount->setMinimumWidth(240);
    // The editors' date field, so that a date is typed here as it is there.
    EdDate = new TDateField(this);
    EdDate->setObjectName(QStringLiteral("EdDate"));
    EdDate->setCalendarPopup(true);
    EdStatementBalance = new QLineEdit(this);
    EdStatementBalance->setObjectName(QStringLiteral("EdStatementBalance"));
    LbClearedBalance = new QLabel(this);
    LbClearedBalance->setObjectName(QStringLiteral("LbClearedBalance"));
    LbDifference = new QLabel(this);
    LbDifference->setObjectName(QStringLiteral("LbDifference"));
    LbCount = new QLabel(this);
    LbCount->setObjectName(QStringLiteral("LbCount"));
    LbCount->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(Tr(38130, u"Account:"), CbAccount);
    form->addRow(Tr(38131, u"Statement date:"), EdDate);
    form->addRow(Tr(38132, u"Statement balance:"), EdStatementBalance);
    form->addRow(Tr(38133, u"Cleared balance:"), LbClearedBalance);
    form->addRow(Tr(38134, u"Difference:"), LbDifference);

    QDialogButtonBox* buttons =
        NewOkCancelButtons(this, Tr(38135, u"Reconcile"), Tr(2, u"Cancel"), BtOk, BtCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LbCount);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CbAccount, &QComboBox::currentIndexChanged, this, [this] { UpdateFigures(); });
    connect(EdDate, &QDateEdit::dateChanged, this, [this] { UpdateFigures(); });
    connect(EdStatementBalance, &QLineEdit::textChanged, this, [this] { UpdateFigures(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
}

int TFormReconcile::Execute(TDataBase& db, std::uint64_t accountId, std::int32_t today) {
    ApplyFormFontSize(*this);
    db_ = &db;
    // The dialog can run more than once; the number from an earlier run must not be taken for this
    // one.
    marked_ = -1;
    {
        // Only while the choices are filled: afterwards each change must show its own figures.
        const QSignalBlocker blockAccounts(CbAccount);
        const QSignalBlocker blockDate(EdDate);
        CbAccount->clear();
        std::vector<tavix::TAccount> accounts;
        db.GetAccounts(accounts, true);
        for (const tavix::TAccount& account : accounts) {
            if (!tavix::MayReconcileAccount(db, account.header.id)) continue;
            CbAccount->addItem(ToQString(account.name), QVariant::fromValue<qulonglong>(account.header.id));
            // The first entry added becomes the current one by itself, so it stays chosen when
            // accountId is not in the list. The entry just added is at count - 1.
            if (account.header.id == accountId) CbAccount->setCurrentIndex(CbAccount->count() - 1);
        }
        EdDate->setDate(DateOfDay(today));
    }
    // The blocked signals computed nothing, so this one call shows the figures for the account and
    // the date together.
    UpdateFigures();
    EdStatementBalance->setFocus();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return -1;
    return marked_;
}

// With no entry in the box the data is an invalid QVariant, which reads as 0; UpdateFigures treats
// 0 as no account.
std::uint64_t TFormReconcile::ChosenAccount() const {
    return CbAccount->currentData().toULongLong();
}

// The reverse of DateOfDay: Julian day 2440589 gives day 1.
std::int32_t TFormReconcile::ChosenDay() const {
    return static_cast<std::int32_t>(EdDate->date().toJulianDay() - kJulianDayAt1970);
}

// NaN is the fallback for text that does not parse, because no typed amount can be mistaken for
// it: a typed 0 is a valid balance, while unreadable text fails the isfinite test. After a false
// result `balance` may hold that NaN, so callers use it only on true.
bool TFormReconcile::StatementBalance(double& balance) const {
    const QString text = EdStatementBalance->text().trimmed();
    if (text.isEmpty()) return false; // nothing typed yet is no balance of 0
    const auto& formats = GetSettings()->FormatSettings;
    balance = ParseAmountWith(ToU16(text), std::numeric_limits<double>::quiet_NaN(), formats.DecimalSeparator,
                              formats.ThousandSeparator);
    return std::isfinite(balance);
}

void TFormReconcile::UpdateFigures() {
    // The signals are connected in the constructor, so a change can arrive before the first
    // Execute has set db_.
    if (db_ == nullptr) return;
    const std::uint64_t account = ChosenAccount();
    const tavix::ADate day{ChosenDay()};
    const double cleared = tavix::ClearedBalance(*db_, account, day);
    LbClearedBalance->setText(ToQString(db_->FormatAccountAmount(cleared, account, true)));
    double statement = 0;
    // The difference is statement minus cleared: 120 against 100 gives 20, and 90 against 100
    // gives -10. Without a readable balance the field is blank, so that it does not look like a
    // difference of 0.
    LbDifference->setText(StatementBalance(statement)
                              ? ToQString(db_->FormatAccountAmount(statement - cleared, account, true))
                              : QString());
    LbCount->setText(Tr(38136, u"Cleared transactions up to the statement date to mark reconciled: %1")
                         .arg(tavix::CountToReconcile(*db_, account, day)));
    // An unreadable balance leaves OK enabled, so that BtOkClick can say what is missing; only a
    // missing account disables it.
    BtOk->setEnabled(account != 0);
}

void TFormReconcile::BtOkClick() {
    const std::uint64_t account = ChosenAccount();
    const tavix::ADate day{ChosenDay()};
    double statement = 0;
    if (!StatementBalance(statement)) {
        ShowWarningBox(this, Tr(38137, u"Type the balance the statement shows."));
        EdStatementBalance->setFocus();
        return;
    }
    // Worked out from the data base again, since the label holds only text formatted for display.
    const double difference = statement - tavix::ClearedBalance(*db_, account, day);
    // The question comes up only when the statement does not agree. Declining it keeps the dialog
    // open with nothing marked, so the balance or the date can still be corrected.
    if (!tavix::StatementAgrees(*db_, account, difference) &&
        !AskYesNo(this,
                  Tr(38138, u"The statement differs from the cleared balance by %1. Mark the cleared "
                            u"transactions reconciled anyway?")
                      .arg(ToQString(db_->FormatAccountAmount(difference, account, true))),
                  MessageButton::No))
        return;
    // Marking begins only here; the returns above leave marked_ at -1.
    const tavix::TReconcileResult result = tavix::ReconcileAccount(*db_, account, day);
    marked_ = result.marked;
    // With nothing left alone there is no message, and the count reaches the caller through
    // Execute alone. QString::arg fills the lowest marker first, so the marked count goes to %1
    // and the rest to %2 even where a translation swaps their places.
    if (result.leftAlone > 0)
        ShowInformationBox(this, Tr(38241, u"%1 transactions were marked reconciled. %2 that you may not "
                                           u"change were left as they were.")
                                     .arg(result.marked)
                                     .arg(result.leftAlone));
    accept();
}
