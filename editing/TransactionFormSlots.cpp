#include "TransactionFormSlots.h"

#include "DataBase.h"
#include "FrameAccessRestrictions.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "TransactionEditorRules.h"

#include <QPushButton>

namespace {

// Held inside the function, the maker is constructed on first use, so even a static initialiser
// may install one.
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
    // An empty std::function throws when called, hence the test. Members are then checked one by
    // one, so a maker may supply only some frames.
    if (FramesMaker()) frames = FramesMaker()(form);
    if (!frames.basicFields) frames.basicFields = std::make_unique<TKeptBasicFields>();
    if (!frames.schedule) frames.schedule = std::make_unique<TKeptSchedule>();
    if (!frames.currency) frames.currency = std::make_unique<TKeptCurrency>();
    if (!frames.accessBar) frames.accessBar = std::make_unique<TAccessBarSlot>();
    return frames;
}

// ---- Basic fields ----

TKeptBasicFields::TKeptBasicFields() : widget_(EmptyHost("TransactionBasicSettingsFrame1")) {}

// The type is settled before the accounts, because it decides which side goes into account_. A
// transfer from 5 to 8 keeps 5 and 8; an income into 8 keeps 8 and 0. The last parameter is
// ignored, so the amounts stay as they came.
void TKeptBasicFields::ReadTransaction(const tavix::TTransaction& entry, int type, bool) {
    kept_ = entry;
    type_ = type >= 0 ? type : TransactionEditor::TypeOfAccounts(entry.sourceAccount, entry.targetAccount);
    // The account box holds the withdraw account of an expense or transfer, the target of an income.
    account_ = type_ == 1 ? entry.targetAccount : entry.sourceAccount;
    otherAccount_ = type_ == 2 ? entry.targetAccount : 0;
    if (kept_.status > tavix::kTransactionReconciled) kept_.status = tavix::kTransactionReconciled;
    // Showing the accounts runs the account-change handler, as a change by the user does.
    PostWindowMessage(owner_, FrameMessage::AccountChanged, 0, 0);
}

// Overwrites only the fields listed here; whatever else the entry holds stays the caller's. The
// accounts come from the getters rather than kept_, so a type set after loading counts.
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

// Leaves both account members alone and changes only how the getters read them. An expense from 5
// switched to income then has withdraw account 0 and target 5.
void TKeptBasicFields::SetType(int type) {
    type_ = type;
    PostWindowMessage(owner_, FrameMessage::AccountChanged, 0, 0);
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
    // Stored before the message is posted, so the owner's handler can fetch it through
    // ChosenSuggestionId.
    chosenSuggestion_ = id;
    if (reference) kept_.description.clear();
    PostWindowMessage(
        owner_, reference ? FrameMessage::QuickReferenceChosen : FrameMessage::QuickExpenseChosen, 0, 0);
}

// ---- Recurrence ----

TKeptSchedule::TKeptSchedule() : widget_(EmptyHost("FrameSchedule1")) {}

void TKeptSchedule::LoadFrom(const tavix::TRecurrence& recurrence) {
    kept_ = recurrence;
    PostWindowMessage(owner_, FrameMessage::Relayout, 0, 0);
}

// ---- Currency ----

TKeptCurrency::TKeptCurrency() : widget_(EmptyHost("FrameCurrencySelector1")) {}

// ---- Access bar ----

TAccessBarSlot::TAccessBarSlot() : frame_(std::make_unique<TFrameAccessRestrictions>()) {
    frame_->setObjectName(QStringLiteral("FrameAccessRestrictions1"));
}

// Defaulted here because the header only declares TFrameAccessRestrictions, and unique_ptr needs
// the complete type to delete it.
TAccessBarSlot::~TAccessBarSlot() = default;

QWidget* TAccessBarSlot::Widget() {
    return frame_.get();
}

void TAccessBarSlot::Initialize(const WindowHandle& owner, QWidget*) {
    // OK and Cancel close the dialog the bar sits in.
    frame_->Initialize(owner, GetDataBase());
}

void TAccessBarSlot::SetState(bool readOnly, bool hidden, std::uint64_t owner) {
    frame_->SetState(readOnly, hidden, owner);
}

bool TAccessBarSlot::ReadOnly() const {
    return frame_->ReadOnly();
}

bool TAccessBarSlot::Hidden() const {
    return frame_->Hidden();
}

std::uint64_t TAccessBarSlot::Owner() const {
    return frame_->Owner();
}

void TAccessBarSlot::EnableOk(bool enabled) {
    frame_->EnableOk(enabled);
}

bool TAccessBarSlot::IsOkEnabled() const {
    return frame_->OkButton()->isEnabled();
}

void TAccessBarSlot::Lock() {
    frame_->Lock();
}

bool TAccessBarSlot::IsLocked() const {
    return frame_->IsLocked();
}
