#include "AmountEdit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <limits>

#include "DialogService.h"
#include "FormCalculator.h"
#include "FrameTexts.h"
#include "MarkedField.h"

namespace {

QIcon CalculatorIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRoundedRect(2, 0, 12, 15, 2, 2);
    painter.fillRect(4, 2, 8, 3, QColor(120, 160, 120));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.fillRect(4 + column * 3, 7 + row * 3, 2, 2, Qt::black);
    return QIcon(picture);
}

} // namespace

TAmountEdit::TAmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // In the user's decimal mark: "0.00" would be refused under a decimal comma.
    setText(ToQString(GetSettings()->FormatNumber(0, 2)));
    calculator_ = addAction(CalculatorIcon(), QLineEdit::TrailingPosition);
    calculator_->setObjectName(QStringLiteral("CalculatorButton"));
    calculator_->setToolTip(FrameText(23, u"Calculator"));
    connect(calculator_, &QAction::triggered, this, [this] { OpenCalculator(0); });
    connect(this, &QLineEdit::textChanged, this, &TAmountEdit::MarkUnreadable);
    // The same figure typed again is the user's figure all the same.
    connect(this, &QLineEdit::textEdited, this, [this] { shown_ = false; });
}

double TAmountEdit::Value() const {
    return ReadAmount(text(), 0);
}

void TAmountEdit::MarkShown() {
    shownText_ = text();
    shown_ = true;
}

bool TAmountEdit::Untouched() const {
    return shown_ && text() == shownText_;
}

void TAmountEdit::ShowStored(double figure, const QString& text) {
    setText(text);
    storedFigure_ = figure;
    MarkShown();
}

double TAmountEdit::KeptValue() const {
    return Untouched() ? storedFigure_ : Value();
}

bool TAmountEdit::IsReadable() const {
    return !std::isnan(ReadAmount(text(), std::numeric_limits<double>::quiet_NaN()));
}

void TAmountEdit::MarkUnreadable() {
    const bool unreadable = !IsReadable();
    if (unreadable == marked_) return;
    marked_ = unreadable;
    MarkFieldText(*this, "unreadable", unreadable);
}

void TAmountEdit::OpenCalculator(char16_t key) {
    // Text that is no number would open the calculator on 0, and its result would take the place
    // of what was typed: "42.50" under a decimal comma, then "+ 3 =", left 3 in the field.
    if (!IsReadable()) {
        RefuseUnreadableAmount(*window(), *this);
        return;
    }
    double value = Value();
    if (!ShowCalculator(this, value, key)) return;
    setText(FormatGeneral(value));
    Q_EMIT Calculated();
}

void TAmountEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() == 1 && !isReadOnly()) {
        const char16_t key = typed.at(0).unicode();
        // Right after an "E" a minus is the exponent's sign: a tiny figure shows as "3.6E-5", and
        // that text typed must not become 3.6E5.
        const int at = cursorPosition();
        if (key == u'-' && !hasSelectedText() && at > 0 && text().at(at - 1).toUpper() == u'E') {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (key == u'-' && neverNegative_) {
            QApplication::beep();
            return;
        }
        if (TypeKeypadDecimalMark(*this, *event)) return;
        const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
        const bool sign = key == u'-' && caret == 0;
        if (!sign && (key == u'*' || key == u'+' || key == u'-' || key == u'/' || key == u'=')) {
            OpenCalculator(key);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool TypeKeypadDecimalMark(QLineEdit& field, const QKeyEvent& event) {
    // Whatever the keyboard layout puts on the key: a US keypad under a decimal comma gives ".",
    // which the field would refuse as a misplaced grouping mark.
    const QString typed = event.text();
    if (!(event.modifiers() & Qt::KeypadModifier) || (typed != u"." && typed != u",") || field.isReadOnly())
        return false;
    const QChar mark(GetSettings()->FormatSettings.DecimalSeparator);
    if (typed == QString(mark)) return false;
    field.insert(QString(mark));
    return true;
}

TAmountEdit* FirstUnreadableAmount(std::initializer_list<TAmountEdit*> fields) {
    for (TAmountEdit* field : fields)
        if (field != nullptr && field->isEnabled() && !field->IsReadable()) return field;
    return nullptr;
}

void RefuseUnreadableAmount(QWidget& form, TAmountEdit& field) {
    field.setFocus();
    ShowWarningBox(&form, QStringLiteral("The marked amount is not a number. Correct it or clear it."));
}
