// A date field typed from the keyboard: figures in the order of the user's date pattern set the
// date, a key that can make no date marks the field, and a text that names none is said so on
// leaving.
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "DateField.h"
#include "EditorTestSupport.h"

namespace {

class DateFieldTyping : public EditorTest {
protected:
    DateFieldTyping() {
        GetSettings()->FormatSettings.ShortDatePattern = u"dd.MM.yyyy";
        field = new TDateField(&window);
        field->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
        field->setDate(QDate(2026, 3, 15));
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        QWidget::setTabOrder(before, field);
        QWidget::setTabOrder(field, after);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Comes into the field by Tab, as a typist does.
    void TabIn() {
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(field->hasFocus());
    }

    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QLineEdit* after = new QLineEdit(&window);
    TDateField* field = nullptr;
};

TEST_F(DateFieldTyping, FiguresSetTheDateInTheOrderOfThePattern) {
    // Stands for the Backspace key in a typed text: a key code such as Qt::Key_Backspace lies above
    // the 16-bit range of a QChar.
    constexpr QChar kBackspace = u'\b';
    struct Case {
        const char* name;
        std::u16string pattern;
        QString typed;
        QDate date;
    };
    const Case cases[] = {
        {"day only", u"dd.MM.yyyy", QStringLiteral("3"), QDate(2026, 3, 3)},
        {"day and month", u"dd.MM.yyyy", QStringLiteral("16.12."), QDate(2026, 12, 16)},
        {"short year", u"dd.MM.yyyy", QStringLiteral("16.12.25"), QDate(2025, 12, 16)},
        {"German short pattern", u"dd.MM.yy", QStringLiteral("16.12.26"), QDate(2026, 12, 16)},
        {"day and month without marks", u"dd.MM.yyyy", QStringLiteral("1612"), QDate(2026, 12, 16)},
        {"a short year without marks", u"dd.MM.yy", QStringLiteral("161227"), QDate(2027, 12, 16)},
        {"single figures", u"dd.MM.yy", QStringLiteral("1.1.27"), QDate(2027, 1, 1)},
        {"a key February refuses, mended with Backspace", u"dd.MM.yyyy",
         QStringLiteral("30.2") + kBackspace + QStringLiteral("1"), QDate(2026, 1, 30)},
        {"month first", u"MM/dd/yy", QStringLiteral("2/28/27"), QDate(2027, 2, 28)},
        {"year first", u"yyyy-MM-dd", QStringLiteral("2024-2-29"), QDate(2024, 2, 29)},
        {"a slip mended with Backspace", u"dd.MM.yyyy",
         QStringLiteral("14.12.2024") + kBackspace + QStringLiteral("5"), QDate(2025, 12, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->FormatSettings.ShortDatePattern = c.pattern;
        field->setDate(QDate(2026, 3, 15));
        TabIn();
        for (const QChar key : c.typed) {
            if (key == kBackspace)
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString(key));
        }
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(field->date(), c.date);
        EXPECT_TRUE(after->hasFocus()) << "Tab goes on to the next field";
    }
}

// Figures typed while the calendar is open change no day: the calendar is picked from, and its
// own typed-date line read "1.2.26" as a day in December of the clock's year.
TEST_F(DateFieldTyping, FiguresTypedAtTheOpenCalendarChangeNoDay) {
    field->setCalendarPopup(true);
    TabIn();
    for (const char* typed : {"1.2.26", "01022026", "15"}) {
        SCOPED_TRACE(typed);
        // The calendar button at the field's right end.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
        QWidget* calendar = QApplication::activePopupWidget();
        ASSERT_NE(calendar, nullptr) << "the calendar opened";
        QWidget* days = QApplication::focusWidget();
        ASSERT_TRUE(days != nullptr && calendar->isAncestorOf(days));
        QTest::keyClicks(days, QString::fromLatin1(typed));
        QTest::keyClick(days, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(field->date(), QDate(2026, 3, 15));
    }
}

TEST_F(DateFieldTyping, TheWheelStepsFromTheTypedDateAndTabKeepsItsStep) {
    TabIn();
    QTest::keyClicks(field, QStringLiteral("3"));
    EXPECT_EQ(field->date(), QDate(2026, 3, 3));
    const QPoint middle = field->rect().center();
    QWheelEvent wheel(middle, field->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &wheel);
    const QDate stepped = field->date();
    EXPECT_NE(stepped, QDate(2026, 3, 3)) << "the wheel steps the date";
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->date(), stepped) << "what was typed before the wheel is not taken again";
}

TEST_F(DateFieldTyping, KeysAfterARefusedKeyNeverMakeAnotherDate) {
    struct Case {
        const char* name;
        std::u16string pattern;
        QString typed;
        bool marked; // a key of it can be part of no date
    };
    // Each text holds a key no date can take; the keys after it once made a date of their own
    // (12/02, 30 January, 12 March).
    const Case cases[] = {
        {"day 00", u"MM/dd/yy", QStringLiteral("12/00/26"), true},
        {"month 00", u"dd.MM.yy", QStringLiteral("12.00.26"), true},
        {"a day February lacks", u"dd.MM.yyyy", QStringLiteral("30.21"), true},
        {"29 February of a common year", u"dd.MM.yy", QStringLiteral("29.02.27"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->FormatSettings.ShortDatePattern = c.pattern;
        field->setDate(QDate(2026, 3, 15));
        TabIn();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->property("noDate").toBool(), c.marked)
            << "the field is marked from the refused key on";
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectMessage(QStringLiteral("\"%1\" is not a date").arg(c.typed), MessageButton::Ok);
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(field->date(), QDate(2026, 3, 15));
        EXPECT_FALSE(field->property("noDate").toBool());
        EXPECT_TRUE(field->hasFocus()) << "the field takes the keyboard back to be corrected";
    }
}

TEST_F(DateFieldTyping, ATextThatNamesNoDateIsSaidSoAndTheDateStays) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("\"29.2.2027\" is not a date"), MessageButton::Ok);
    TabIn();
    QTest::keyClicks(field, QStringLiteral("29.2.2027"));
    QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->date(), QDate(2026, 3, 15));
    EXPECT_TRUE(field->hasFocus()) << "the field takes the keyboard back to be corrected";
    // A year the field cannot hold is no date either, rather than its first day.
    dialogs.ExpectMessage(QStringLiteral("\"1.1.0026\" is not a date"), MessageButton::Ok);
    QTest::keyClicks(field, QStringLiteral("1.1.0026"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->date(), QDate(2026, 3, 15));
    // Typed again, the date is taken.
    QTest::keyClicks(field, QStringLiteral("28.2.2027"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->date(), QDate(2027, 2, 28));
}

} // namespace
