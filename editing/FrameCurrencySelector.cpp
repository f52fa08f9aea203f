/*
 * Keeps three numbers in step so that amount = rate * base amount. Typing in a field or a new base
 * amount from the owner leads to Recalculate, which uses editOrder_ to choose the number to work
 * out from the other two. Picking a currency fetches the stored rate and writes both fields, and
 * Update shows or hides their rows. The owner learns of a changed base amount or height through
 * posted messages.
 */
#include "FrameCurrencySelector.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "AmountEdit.h"
#include "DataBase.h"
#include "FrameTexts.h"

namespace {
// Serves as the panel's border, as the gap above the labels and in the sums of GetPreferredHeight.
constexpr int kMargin = 8;
}

TFrameCurrencySelector::TFrameCurrencySelector(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrameCurrencySelector"));
    cbCurrency_ = new QComboBox(this);
    cbCurrency_->setObjectName(QStringLiteral("CBCurrency"));
    lbAmount_ = new QLabel(QStringLiteral("Amount"), this);
    edAmount_ = new TAmountEdit(this);
    edAmount_->setObjectName(QStringLiteral("EdAmount"));
    lbExRate_ = new QLabel(QStringLiteral("Exchange rate"), this);
    edExRate_ = new TAmountEdit(this);
    edExRate_->setObjectName(QStringLiteral("EdExRate"));
    edExRate_->SetNeverNegative(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(2);
    // The gap above each label is its own margin, so a hidden row leaves no gap behind.
    lbAmount_->setContentsMargins(0, kMargin, 0, 0);
    lbExRate_->setContentsMargins(0, kMargin, 0, 0);
    column->addWidget(cbCurrency_);
    column->addWidget(lbAmount_);
    column->addWidget(edAmount_);
    column->addWidget(lbExRate_);
    column->addWidget(edExRate_);
    column->addStretch(1);
    // activated comes only from a choice by the user, so setting the index in code does not fetch
    // a rate. textChanged also comes from setText, which is why recalculating_ is needed.
    connect(cbCurrency_, &QComboBox::activated, this, [this] { CurrencyClicked(); });
    connect(edAmount_, &QLineEdit::textChanged, this, [this] { FieldChanged(kAmount); });
    connect(edExRate_, &QLineEdit::textChanged, this, [this] { FieldChanged(kRate); });
}

// The list items are added in the order of currencies_, because ChosenCurrency uses the list's
// index to look into that vector.
void TFrameCurrencySelector::Initialize(WindowHandle owner, TDataBase* dataBase) {
    lbAmount_->setText(FrameText(2032, u"Amount"));
    lbExRate_->setText(FrameText(2033, u"Exchange rate"));
    owner_ = owner;
    dataBase_ = dataBase;
    currencies_.clear();
    cbCurrency_->clear();
    if (dataBase_) dataBase_->GetCurrenciesSorted(currencies_, false);
    for (const tavix::TCurrency& currency : currencies_)
        cbCurrency_->addItem(ToQString(currency.name));
    // The first item added to an empty combo box becomes current by itself. Index -1 undoes that,
    // so no currency counts as picked yet.
    cbCurrency_->setCurrentIndex(-1);
    Update();
}

// Affects only which rows are shown; rate and amounts stay until the next pick or edit.
void TFrameCurrencySelector::SetBaseCurrency(std::uint64_t currencyId) {
    if (baseCurrency_ == currencyId) return;
    baseCurrency_ = currencyId;
    Update();
}

std::uint64_t TFrameCurrencySelector::ChosenCurrency() const {
    const int index = cbCurrency_->currentIndex();
    // Without a valid choice the base currency counts as chosen, which keeps the amount and rate
    // rows hidden.
    if (index < 0 || static_cast<size_t>(index) >= currencies_.size()) return baseCurrency_;
    return currencies_[static_cast<size_t>(index)].header.id;
}

void TFrameCurrencySelector::Post(unsigned message) {
    PostWindowMessage(owner_, message);
}

// While a recalculation is running the amount is only stored, so it cannot start another one.
void TFrameCurrencySelector::SetBaseAmount(double amount) {
    baseAmount_ = amount;
    if (!recalculating_) Recalculate(kBase);
}

// editOrder_ holds each quantity once, the one changed longest ago in front. It starts as amount,
// base, rate; typing an amount makes it base, rate, amount, so the base is worked out: 10 at a
// rate of 2 gives 5. The number just changed is at the back and is never overwritten, provided the
// argument is one of the three quantities.
void TFrameCurrencySelector::Recalculate(int quantity) {
    if (currencies_.empty() || !dataBase_) return;
    // setText emits textChanged at once. Without this flag the computed field would count as
    // edited and change the order.
    recalculating_ = true;
    editOrder_.erase(std::remove(editOrder_.begin(), editOrder_.end(), quantity), editOrder_.end());
    editOrder_.push_back(quantity);
    switch (editOrder_.front()) {
    case kAmount: {
        const double rate = ReadAmount(edExRate_->text(), 1);
        edAmount_->setText(ToQString(dataBase_->FormatAmount(rate * baseAmount_, ChosenCurrency(), false)));
        break;
    }
    case kRate:
        // An amount of 30 on a base of 20 gives the rate 1.5. A base of zero or less gives "0"
        // instead of a division.
        edExRate_->setText(baseAmount_ > 0 ? FormatGeneral(ReadAmount(edAmount_->text(), 0) / baseAmount_)
                                           : QStringLiteral("0"));
        break;
    default: {
        const double rate = ReadAmount(edExRate_->text(), 1);
        // A rate of zero gives a base amount of 0, again to avoid dividing by it.
        baseAmount_ = rate > 0 ? ReadAmount(edAmount_->text(), 0) / rate : 0;
        // Sent only in this case, since the other two leave the base amount as the owner knows it.
        Post(FrameMessage::CurrencyAmountChanged);
        break;
    }
    }
    recalculating_ = false;
    Post(FrameMessage::Relayout);
}

void TFrameCurrencySelector::FieldChanged(int tag) {
    if (!recalculating_) Recalculate(tag);
}

// Both texts are set while recalculating_ is off, so each one that really changes passes through
// FieldChanged and moves its quantity to the back of editOrder_.
void TFrameCurrencySelector::CurrencyClicked() {
    if (currencies_.empty() || !dataBase_) return;
    const double rate = static_cast<double>(dataBase_->GetExRate(baseCurrency_, ChosenCurrency()));
    edExRate_->setText(FormatGeneral(rate));
    // Multiplies by the rate from the data base and not by the text just written, which may have
    // been rounded.
    edAmount_->setText(ToQString(dataBase_->FormatAmount(
        static_cast<double>(dataBase_->GetExRate(baseCurrency_, ChosenCurrency())) * baseAmount_,
        ChosenCurrency(), false)));
    Update();
}

void TFrameCurrencySelector::Update() {
    const bool rows = !currencies_.empty() && ChosenCurrency() != baseCurrency_;
    // The casts give the braced list a single element type, as labels and edits are different
    // classes.
    for (QWidget* widget : {static_cast<QWidget*>(lbAmount_), static_cast<QWidget*>(edAmount_),
                            static_cast<QWidget*>(lbExRate_), static_cast<QWidget*>(edExRate_)})
        widget->setVisible(rows);
    if (!currencies_.empty()) Post(FrameMessage::Relayout);
}

// Gives only the name when the base currency is chosen, otherwise the name followed by the
// converted amount in brackets. While the base currency is 0, a picked currency does not appear in
// it.
QString TFrameCurrencySelector::GetCaption() const {
    if (currencies_.empty() || !dataBase_) return {};
    auto nameOf = [this](std::uint64_t id) -> QString {
        const tavix::TBaseEntry* entry = dataBase_->FindEntry(id, tavix::kTableGeneral);
        // The type is checked before the cast below, because FindEntry returns only a pointer to
        // the common base.
        if (!entry || entry->header.typeCode != tavix::kTypeCurrency) return {};
        // The strings are loaded into a copy, so the stored entry, which is const here, stays
        // unchanged.
        tavix::TCurrency copy(static_cast<const tavix::TCurrency&>(*entry));
        copy.GetStrings(*dataBase_);
        return ToQString(copy.name);
    };
    const std::uint64_t chosen = ChosenCurrency();
    if (chosen == baseCurrency_ || baseCurrency_ == 0) return nameOf(baseCurrency_);
    return nameOf(chosen) + QStringLiteral(" (") +
           ToQString(dataBase_->FormatAmount(ReadAmount(edAmount_->text(), 0), chosen, true)) +
           QStringLiteral(")");
}

// At least 0 + 21 + 16 + 28 = 65 without the rows and 112 + 21 + 16 + 28 = 177 with them, and more
// when larger fonts need it.
int TFrameCurrencySelector::GetPreferredHeight() const {
    const int index = cbCurrency_->currentIndex();
    if (currencies_.empty() || index < 0 || static_cast<size_t>(index) >= currencies_.size() ||
        ChosenCurrency() == baseCurrency_)
        return std::max(0 + 21 + 2 * kMargin + 28, NeededHeight());
    return std::max(112 + 21 + 2 * kMargin + 28, NeededHeight());
}

// A layout leaves hidden widgets out of its minimum size, so the answer is right only after Update
// has set which rows are visible.
int TFrameCurrencySelector::NeededHeight() const {
    // With the panel's header: what the shown rows need at the fonts in use.
    return layout()->totalMinimumSize().height() + 28;
}
