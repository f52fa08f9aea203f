#include "DateField.h"

#include "DatePatterns.h"
#include "DialogService.h"
#include "MarkedField.h"
#include "Settingsstorage.h"
#include "TypedDates.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

TypedDates::DateOrder TypingOrder(const QLocale& locale) {
    // The order the user reads dates in everywhere else in the program.
    if (const Settings::CSettingsStorage* settings = GetSettings())
        return TypedDates::OrderOfPattern(settings->FormatSettings.ShortDatePattern);
    return TypedDates::OrderOfPattern(locale.dateFormat(QLocale::ShortFormat).toStdU16String());
}

CivilDate CivilOf(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

QDate QDateOf(const std::optional<CivilDate>& day) {
    return day ? QDate(static_cast<int>(day->year), day->month, day->day) : QDate();
}

// The program's date pattern as the toolkit's date fields take it: its letters in either case, "/"
// for the settings' date separator, text in double quotes; every other letter is the toolkit's
// (hours, minutes) and is quoted.
QString DisplayFormatOf(std::u16string_view pattern, char16_t separator) {
    QString format;
    const auto quoted = [&format](std::u16string_view text) {
        if (text.empty()) return;
        format += u'\'';
        for (const char16_t c : text)
            format += c == u'\'' ? QStringLiteral("''") : QString(QChar(c));
        format += u'\'';
    };
    ForEachDatePatternPart(
        pattern, quoted,
        [&format](char16_t letter, std::size_t run) {
            if (letter == u'y')
                format += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            else
                format += QString(static_cast<qsizetype>(std::min<std::size_t>(run, 4)),
                                  letter == u'd' ? QChar(u'd') : QChar(u'M'));
        },
        [&](char16_t c) {
            if (c == u'/')
                format += QChar(separator);
            else if (Settings::IsPatternLetter(c))
                quoted(std::u16string_view(&c, 1));
            else
                format += QChar(c);
        });
    return format;
}

} // namespace

TDateField::TDateField(QWidget* parent) : QDateEdit(parent) {
    if (const Settings::CSettingsStorage* settings = GetSettings())
        setDisplayFormat(DisplayFormatOf(settings->FormatSettings.ShortDatePattern,
                                         settings->FormatSettings.DateSeparator));
}

void TDateField::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    const bool typedCharacter = modifiers == Qt::NoModifier && text.size() == 1 && text.at(0).isPrint();
    if (typedCharacter && (!typed_.isEmpty() || text.at(0).isDigit())) {
        if (typed_.isEmpty()) before_ = date();
        // A key that can be part of no date is kept, not dropped: dropped, the keys after it made
        // another date ("12/00/26" became 12/02). The whole text is then refused on leaving.
        const bool wasPossible = typed_.isEmpty() || MayBecomeDate(typed_);
        typed_ += text;
        if (wasPossible && !MayBecomeDate(typed_)) QApplication::beep();
        ShowTyped();
        event->accept();
        return;
    }
    if (!typed_.isEmpty() && modifiers == Qt::NoModifier && event->key() == Qt::Key_Backspace) {
        typed_.chop(1);
        if (typed_.isEmpty()) setDate(before_);
        ShowTyped();
        event->accept();
        return;
    }
    if (!typed_.isEmpty() && event->key() == Qt::Key_Escape) {
        // Escape abandons the typing: the figures go without a word about them, and the key goes
        // on to cancel the window, as it does from every other field.
        DropTyping();
        QDateEdit::keyPressEvent(event);
        return;
    }
    // Any other key ends the typing first: Enter stores what was typed, an arrow steps from it.
    if (!FinishTyping()) {
        event->accept();
        return;
    }
    KeepCalendarFromTyping();
    QDateEdit::keyPressEvent(event);
}

void TDateField::focusOutEvent(QFocusEvent* event) {
    // A calendar pop-up or another window only borrows the keyboard; the typing goes on after it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        if (GoingToCancel() && !TypedDate(typed_).isValid())
            DropTyping(); // the window is left without storing: no word about a date it drops
        else if (!FinishTyping())
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    QDateEdit::focusOutEvent(event);
}

bool TDateField::GoingToCancel() const {
    // The keyboard has moved on by now; the program names every Cancel button so.
    const QWidget* next = QApplication::focusWidget();
    return next != nullptr && next->window() == window() && next->objectName() == QLatin1String("BtCancel");
}

void TDateField::DropTyping() {
    if (typed_.isEmpty()) return;
    typed_.clear();
    MarkNoDate(false);
    setDate(before_);
}

QDate TDateField::TypedDate(const QString& typed) const {
    const QDate day =
        QDateOf(TypedDates::ReadTypedDate(typed.toStdU16String(), TypingOrder(locale()), CivilOf(before_)));
    // A year the field cannot hold ("0026") would be moved silently to its first or last day.
    return day.isValid() && day >= minimumDate() && day <= maximumDate() ? day : QDate();
}

void TDateField::mousePressEvent(QMouseEvent* event) {
    // Typed figures left pending would later undo the date the mouse chose.
    if (!FinishTyping()) {
        event->accept();
        return;
    }
    KeepCalendarFromTyping();
    QDateEdit::mousePressEvent(event);
}

void TDateField::KeepCalendarFromTyping() {
    // Figures typed at the open calendar went to the toolkit's own typed-date line, which read
    // "1.2.26" as a day in December of the clock's year. The calendar is picked from; figures are
    // typed into the field.
    if (!calendarPopup()) return;
    if (QCalendarWidget* calendar = calendarWidget()) calendar->setDateEditEnabled(false);
}

void TDateField::wheelEvent(QWheelEvent* event) {
    if (!FinishTyping()) {
        event->accept();
        return;
    }
    QDateEdit::wheelEvent(event);
}

bool TDateField::MayBecomeDate(const QString& typed) const {
    return TypedDates::MayBecomeDate(typed.toStdU16String(), TypingOrder(locale()));
}

void TDateField::ShowTyped() {
    if (const QDate day = TypedDate(typed_); day.isValid()) setDate(day);
    MarkNoDate(!typed_.isEmpty() && !MayBecomeDate(typed_));
}

void TDateField::MarkNoDate(bool noDate) {
    if (noDate == marked_) return;
    marked_ = noDate;
    MarkFieldText(*this, "noDate", noDate);
}

bool TDateField::FinishTyping() {
    if (typed_.isEmpty()) return true;
    const QString typed = typed_;
    typed_.clear();
    MarkNoDate(false);
    if (const QDate day = TypedDate(typed); day.isValid()) {
        setDate(day);
        return true;
    }
    setDate(before_);
    ShowWarningBox(this, QStringLiteral("\"%1\" is not a date. The date stays %2.")
                             .arg(typed, locale().toString(before_, displayFormat())));
    return false;
}
