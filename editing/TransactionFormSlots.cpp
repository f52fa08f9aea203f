#include "TransactionFormSlots.h"

#include "Localizationkit.h"
#include "QtStrings.h"
#include "TransactionEditorRules.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

TransactionFormFramesMaker& FramesMaker() {
    static TransactionFormFramesMaker maker;
    return maker;
}

std::unique_ptr<QWidget> EmptyHost(const char* name) {
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void SetTransactionFormFramesMaker(TransactionFormFramesMaker maker) {
    FramesMaker() = std::move(maker);
}

TransactionFormFrames MakeTransactionFormFrames(QWidget* form) {
    TransactionFormFrames frames;
    if (FramesMaker()) frames = FramesMaker()(form);
    if (!frames.basicFields) frames.basicFields = std::make_unique<TKeptBasicFields>();
    if (!frames.schedule) frames.schedule = std::make_unique<TKeptSchedule>();
    if (!frames.currency) frames.currency = std::make_unique<TKeptCurrency>();
    if (!frames.accessBar) frames.accessBar = std::make_unique<TPlainAccessBar>();
    return frames;
}

// ---- Basic fields ----

TKeptBasicFields::TKeptBasicFields() : widget_(EmptyHost("TransactionBasicSettingsFrame1")) {}

void TKeptBasicFields::ReadTransaction(const tavix::TTransaction& entry) {
    kept_ = entry;
    type_ = TransactionEditor::TypeOfAccounts(entry.sourceAccount, entry.targetAccount);
    // The account box holds the withdraw account of an expense or transfer, the target of an income.
    account_ = type_ == 1 ? entry.targetAccount : entry.sourceAccount;
    otherAccount_ = type_ == 2 ? entry.targetAccount : 0;
    if (kept_.status > tavix::kTransactionReconciled) kept_.status = tavix::kTransactionReconciled;
    // Showing the accounts runs the account-change handler, as a change by the user does.
    PostWindowMessage(owner_, WM_USER + 3, 0, 0);
}

void TKeptBasicFields::WriteTransaction(tavix::TTransaction& entry) {
    entry.description = kept_.description;
    entry.comment = kept_.comment;
    entry.date = kept_.date;
    entry.status = kept_.status;
    entry.sourceAccount = GetWithdrawAccount();
    entry.targetAccount = GetTargetAccount();
    entry.amountOut = kept_.amountOut;
    entry.amountIn = kept_.amountIn;
    entry.quantity = kept_.quantity;
    entry.tax = kept_.tax;
}

void TKeptBasicFields::SetType(int type) {
    type_ = type;
    PostWindowMessage(owner_, WM_USER + 3, 0, 0);
}

std::uint64_t TKeptBasicFields::GetWithdrawAccount() const {
    return type_ == 1 ? 0 : account_;
}

std::uint64_t TKeptBasicFields::GetTargetAccount() const {
    switch (type_) {
    case 0:
        return 0;
    case 1:
        return account_;
    default:
        return otherAccount_;
    }
}

double TKeptBasicFields::GetAmount() const {
    switch (type_) {
    case 0:
        return kept_.amountOut;
    case 1:
        return kept_.amountIn;
    default:
        return 0;
    }
}

void TKeptBasicFields::SetAmount(double amount) {
    if (type_ == 1)
        kept_.amountIn = amount;
    else
        kept_.amountOut = amount;
}

void TKeptBasicFields::ChooseSuggestion(std::uint64_t id, bool reference) {
    chosenSuggestion_ = id;
    if (reference) kept_.description.clear();
    PostWindowMessage(owner_, reference ? WM_USER + 20 : WM_USER + 19, 0, 0);
}

// ---- Recurrence ----

TKeptSchedule::TKeptSchedule() : widget_(EmptyHost("FrameSchedule1")) {}

void TKeptSchedule::LoadFrom(const tavix::TRecurrence& recurrence) {
    kept_ = recurrence;
    PostWindowMessage(owner_, WM_USER + 10, 0, 0);
}

// ---- Currency ----

TKeptCurrency::TKeptCurrency() : widget_(EmptyHost("FrameCurrencySelector1")) {}

// ---- Access bar ----

TPlainAccessBar::TPlainAccessBar() : widget_(EmptyHost("FrameAccessRestrictions1")) {
    auto* layout = new QHBoxLayout(widget_.get());
    layout->setContentsMargins(8, 6, 8, 6);
    access_ = new QToolButton(widget_.get());
    access_->setObjectName(QStringLiteral("BtAccess"));
    access_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(access_);
    readOnly_ = menu->addAction(QString());
    readOnly_->setObjectName(QStringLiteral("BtReadOnly"));
    readOnly_->setCheckable(true);
    hidden_ = menu->addAction(QString());
    hidden_->setObjectName(QStringLiteral("BtHidden"));
    hidden_->setCheckable(true);
    access_->setMenu(menu);
    ok_ = new QPushButton(widget_.get());
    ok_->setObjectName(QStringLiteral("BtOk"));
    ok_->setDefault(true);
    ok_->setMinimumWidth(90);
    cancel_ = new QPushButton(widget_.get());
    cancel_->setObjectName(QStringLiteral("BtCancel"));
    cancel_->setMinimumWidth(90);
    layout->addWidget(access_);
    layout->addStretch();
    layout->addWidget(ok_);
    layout->addWidget(cancel_);
}

void TPlainAccessBar::Initialize(const WindowHandle&, QWidget* form) {
    access_->setText(QStringLiteral("Access"));
    readOnly_->setText(ToQString(Translate(28, u"Read only")));
    hidden_->setText(ToQString(Translate(31, u"Hidden")));
    ok_->setText(ToQString(Translate(1, u"OK")));
    cancel_->setText(ToQString(Translate(2, u"Cancel")));
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        QObject::connect(ok_, &QPushButton::clicked, dialog, &QDialog::accept);
        QObject::connect(cancel_, &QPushButton::clicked, dialog, &QDialog::reject);
    }
}

void TPlainAccessBar::SetState(bool readOnly, bool hidden, std::uint64_t owner) {
    readOnly_->setChecked(readOnly);
    hidden_->setChecked(hidden);
    ownerId_ = owner;
}

bool TPlainAccessBar::ReadOnly() const {
    return readOnly_->isChecked();
}

bool TPlainAccessBar::Hidden() const {
    return hidden_->isChecked();
}

void TPlainAccessBar::EnableOk(bool enabled) {
    if (!locked_) ok_->setEnabled(enabled);
}

bool TPlainAccessBar::IsOkEnabled() const {
    return ok_->isEnabled();
}

void TPlainAccessBar::Lock() {
    locked_ = true;
    ok_->setEnabled(false);
    readOnly_->setEnabled(false);
    hidden_->setEnabled(false);
}
