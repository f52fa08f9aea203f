#include "UnitExchangeRate.h"

#include "AmountEdit.h"
#include "CalculatorLink.h"
#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "NumberFormatting.h"
#include "SelectAllOnFocus.h"
#include "SymbolicIcons.h"
#include "UndoStepScope.h"
#include "UnitDownloadRates.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsCalculatorKey(QChar c) {
    return c == u'*' || c == u'+' || c == u'/' || c == u'=';
}

// Whether typing at the caret would follow an exponent mark: the caret right after an "E", with
// no selection about to be replaced.
bool FollowsExponentMark(const QLineEdit& field) {
    const int at = field.cursorPosition();
    return !field.hasSelectedText() && at > 0 && field.text().at(at - 1).toUpper() == u'E';
}

} // namespace

TFormExchangeRate::TFormExchangeRate(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormExchangeRate"));
    ApplyFormFontName(*this);
    setWindowTitle(DirText(22000, u"Exchange rates"));

    LbCurrency1 = new QLabel(DirText(22001, u"Currency #1"), this);
    CurrenciesList1 = new QComboBox(this);
    CurrenciesList1->setObjectName(QStringLiteral("CurrenciesList1"));
    LbCurrency2 = new QLabel(DirText(22002, u"Currency #2"), this);
    CurrenciesList2 = new QComboBox(this);
    CurrenciesList2->setObjectName(QStringLiteral("CurrenciesList2"));
    LbCode = new QLabel(this);
    LbCode->setObjectName(QStringLiteral("LbCode"));
    LbCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdRateValue = new QLineEdit(ToQString(GetSettings()->FormatNumber(0, 2)), this);
    EdRateValue->setObjectName(QStringLiteral("EdRateValue"));
    EdRateValue->setAlignment(Qt::AlignRight);
    BtCalc = EdRateValue->addAction(SymbolicIcon(QStringLiteral("accessories-calculator-symbolic")),
                                    QLineEdit::TrailingPosition);
    BtCalc->setObjectName(QStringLiteral("BtCalc"));
    BtCalc->setEnabled(static_cast<bool>(GetCalculatorRunner()));
    BtDownload = new QPushButton(DirText(27001, u"Download"), this);
    BtDownload->setObjectName(QStringLiteral("BtDownload"));
    BtDownload->setToolTip(DirText(27000, u"Download ex. rates"));
    BtExit = new QPushButton(DirText(8, u"Close"), this);
    BtExit->setObjectName(QStringLiteral("BtExit"));
    BtExit->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(LbCurrency1, 0, 0, 1, 2);
    grid->addWidget(CurrenciesList1, 1, 0, 1, 2);
    grid->addWidget(LbCurrency2, 2, 0, 1, 2);
    grid->addWidget(CurrenciesList2, 3, 0, 1, 2);
    grid->addWidget(LbCode, 4, 0);
    grid->addWidget(EdRateValue, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtDownload);
    buttons->addStretch(1);
    buttons->addWidget(BtExit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(CurrenciesList1, &QComboBox::activated, this, [this] { CurrenciesList1Click(); });
    connect(CurrenciesList2, &QComboBox::activated, this, [this] { CurrenciesList1Click(); });
    connect(EdRateValue, &QLineEdit::textChanged, this, [this] {
        if (storeChanges_) EdRateValueChange();
    });
    connect(BtCalc, &QAction::triggered, this, [this] { BtCalcClick(); });
    connect(BtDownload, &QPushButton::clicked, this, [this] { BtDownloadClick(); });
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    EdRateValue->installEventFilter(this);
    SelectAllOnFocus(*EdRateValue);
}

void TFormExchangeRate::Execute(std::uint64_t currencyId) {
    ApplyFormFontSizeOf(*this);
    setFixedSize(QSize(281, 193).expandedTo(sizeHint()));
    TDataBase& db = *GetDataBase();
    CurrenciesList1->clear();
    CurrenciesList2->clear();
    db.GetCurrenciesSorted(rows_, false);
    for (const tavix::TCurrency& currency : rows_) {
        CurrenciesList1->addItem(ToQString(currency.name));
        CurrenciesList2->addItem(ToQString(currency.name));
    }
    if (rows_.empty()) return;
    SelectPair(currencyId, db.defaultCurrency);
    // One step for every rate typed while the window is open, opened by the first of them.
    typedRates_.emplace(db, kUndoStepEdit);
    CurrenciesList1Click();
    // Opened on the currency asked about, the keys go to its rate, whose text they replace. A
    // currency the lists do not show (a hidden one) leaves them on the first list: a rate typed
    // at once would otherwise change another pair's.
    const tavix::TCurrency* shown = Selected(CurrenciesList1);
    if (EdRateValue->isEnabled() && shown != nullptr && shown->header.id == currencyId)
        EdRateValue->setFocus();
    else
        CurrenciesList1->setFocus();
    Dialogs().ExecModal(*this);
    typedRates_.reset();
}

void TFormExchangeRate::SelectPair(std::uint64_t currencyId, std::uint64_t defaultId) {
    const auto indexOf = [this](std::uint64_t id) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].header.id == id) return static_cast<int>(i);
        return -1;
    };
    const auto firstOtherThan = [this](int index) {
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
            if (i != index) return i;
        return index;
    };
    // The rate asked about is that of the chosen currency in the default one; without a choice,
    // that of the first other currency.
    int target = std::max(indexOf(defaultId), 0);
    int source = indexOf(currencyId);
    if (source < 0) source = firstOtherThan(target);
    if (source == target) target = firstOtherThan(source);
    CurrenciesList1->setCurrentIndex(source);
    CurrenciesList2->setCurrentIndex(target);
}

const tavix::TCurrency* TFormExchangeRate::Selected(const QComboBox* list) const {
    const int index = list->currentIndex();
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(index)];
}

void TFormExchangeRate::CurrenciesList1Click() {
    // The list already shows the new pair; an unreadable text typed for the old one is refused.
    if (!KeepTypedRate()) QTimer::singleShot(0, EdRateValue, [this] { EdRateValue->setFocus(); });
    const tavix::TCurrency* from = Selected(CurrenciesList1);
    const tavix::TCurrency* to = Selected(CurrenciesList2);
    const bool pair = CurrenciesList1->currentIndex() != CurrenciesList2->currentIndex();
    EdRateValue->setEnabled(pair);
    // A pair whose rate the user may not change shows its rate for reading: typed, it would only
    // turn red and be dropped.
    const bool mayChange = pair && from != nullptr && to != nullptr &&
                           GetDataBase()->MaySetExRate(from->header.id, to->header.id);
    const bool readOnly = pair && !mayChange;
    EdRateValue->setReadOnly(readOnly);
    // Drawn as read-only fields are, on the window's colour and without its calculator, so that
    // the user sees it before he types.
    QPalette look = EdRateValue->palette();
    look.setColor(QPalette::Base, palette().color(readOnly ? QPalette::Window : QPalette::Base));
    EdRateValue->setPalette(look);
    BtCalc->setEnabled(static_cast<bool>(GetCalculatorRunner()) && !readOnly);
    BtCalc->setVisible(!readOnly);
    const double rate =
        from && to ? static_cast<double>(GetDataBase()->GetExRate(from->header.id, to->header.id)) : 1.0;
    shownFrom_ = from ? from->header.id : 0;
    shownTo_ = to ? to->header.id : 0;
    shownRate_ = rate;
    ShowRateText(rate);
    LbCode->setText(QStringLiteral("1 ") + (from ? ToQString(from->GetCode()) : QString()) +
                    QStringLiteral(" ="));
}

void TFormExchangeRate::ShowRateText(double rate) {
    storeChanges_ = false;
    EdRateValue->setText(ToQString(Settings::FormatRateWith(rate, GetSettings()->FormatSettings)));
    QPalette palette = EdRateValue->palette();
    palette.setColor(QPalette::Text, this->palette().color(QPalette::WindowText));
    EdRateValue->setPalette(palette);
    storeChanges_ = true;
}

bool TFormExchangeRate::KeepTypedRate() {
    if (!EdRateValue->isEnabled() || shownFrom_ == 0 || shownTo_ == 0 || shownFrom_ == shownTo_) return true;
    const QString typed = EdRateValue->text();
    if (ParseAmount(ToU16(typed), -1) > 0) return true;
    // A pair the user may not change was never changed: nothing to put back.
    (void)GetDataBase()->SetExRate(shownFrom_, shownTo_, shownRate_);
    ShowRateText(shownRate_);
    const QString stays = EdRateValue->text();
    EdRateValue->selectAll();
    ShowWarningBox(this, typed.isEmpty()
                             ? QStringLiteral("No rate was typed. The rate stays %1.").arg(stays)
                             : QStringLiteral("\"%1\" is not a rate. The rate stays %2.").arg(typed, stays));
    return false;
}

void TFormExchangeRate::done(int result) {
    if (!KeepTypedRate()) {
        EdRateValue->setFocus();
        return;
    }
    QDialog::done(result);
}

void TFormExchangeRate::EdRateValueChange() {
    const tavix::TCurrency* from = Selected(CurrenciesList1);
    const tavix::TCurrency* to = Selected(CurrenciesList2);
    const double value = ParseAmount(ToU16(EdRateValue->text()), -1);
    bool stored = true;
    if (from != nullptr && to != nullptr)
        stored = GetDataBase()->SetExRate(from->header.id, to->header.id, value > 0 ? value : 1.0);
    // A pair the user may not change keeps its rate: the field shows in red that the text was not taken.
    QPalette palette = EdRateValue->palette();
    palette.setColor(QPalette::Text,
                     value > 0 && stored ? this->palette().color(QPalette::WindowText) : QColor(Qt::red));
    EdRateValue->setPalette(palette);
}

void TFormExchangeRate::WriteRate(double value) {
    // Written with the change handler on, so the result is stored like typed text.
    EdRateValue->setText(ToQString(Settings::FormatRateWith(value, GetSettings()->FormatSettings)));
}

void TFormExchangeRate::RunCalculator(QChar key) {
    const CalculatorRunner& runner = GetCalculatorRunner();
    if (!runner || EdRateValue->isReadOnly()) return;
    // Text that is no number would open the calculator on 0, and its result would take the place
    // of the rate typed: the pair gets its rate back and the user is told, as on leaving the field.
    // An empty field opens it on 0 as before.
    if (std::isnan(ParseAmount(ToU16(EdRateValue->text()), std::numeric_limits<double>::quiet_NaN()))) {
        (void)KeepTypedRate();
        EdRateValue->setFocus();
        return;
    }
    double value = ParseAmount(ToU16(EdRateValue->text()), 0);
    if (runner(this, value, key)) WriteRate(value);
}

void TFormExchangeRate::BtCalcClick() {
    RunCalculator(QChar());
}

bool TFormExchangeRate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdRateValue && event->type() == QEvent::KeyPress) {
        if (TypeKeypadDecimalMark(*EdRateValue, *static_cast<QKeyEvent*>(event))) return true;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // A rate is never negative: a minus is neither a sign here nor the calculator's subtract.
        // Right after an exponent's "E" it is the exponent's sign: the field shows a rate below
        // 0.0001 as "3,6E-5", and that text typed must not become 3,6E5.
        if (text == QStringLiteral("-") && FollowsExponentMark(*EdRateValue))
            return QDialog::eventFilter(watched, event);
        if (text == QStringLiteral("-")) {
            QApplication::beep();
            return true;
        }
        if (text.size() == 1 && IsCalculatorKey(text[0])) {
            RunCalculator(text[0]);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormExchangeRate::BtDownloadClick() {
    if (!KeepTypedRate()) {
        EdRateValue->setFocus();
        return;
    }
    // The download has a step of its own: rates typed before it stay one step, those typed after
    // it another.
    typedRates_.reset();
    {
        TFormDownloadRates download(this);
        download.Execute(false);
    }
    TDataBase& db = *GetDataBase();
    // Rates typed after the download get a step of their own instead of joining the download's.
    typedRates_.emplace(db, kUndoStepEdit);
    // The pair stays as chosen and shows its downloaded rate.
    if (!rows_.empty()) CurrenciesList1Click();
}
