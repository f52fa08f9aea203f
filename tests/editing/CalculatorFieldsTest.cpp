// The calculator dialog and the amount fields that open it: operator keys typed into a field,
// the calculator button, OK, Enter and Cancel.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AmountEdit.h"
#include "EditingGuiSupport.h"
#include "FormCalculator.h"

#include <functional>

namespace {

class CalculatorFieldsTest : public EditingGuiTest {
protected:
    static QStringList Lines(QDialog& form) {
        QStringList lines;
        auto* history = form.findChild<QListWidget*>(QStringLiteral("History"));
        for (int i = 0; i < history->count(); ++i)
            lines << history->item(i)->text();
        return lines;
    }
};

TEST_F(CalculatorFieldsTest, OperatorTypedIntoTheFieldOpensTheCalculatorAndTheResultComesBack) {
    TAmountEdit field;
    field.setText(QStringLiteral("100"));
    field.setCursorPosition(3);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& form) {
        EXPECT_EQ(Lines(form), (QStringList{QStringLiteral("100"), QStringLiteral("+")}));
        QTest::keyClicks(&form, QStringLiteral("5"));
        QTest::keyClick(&form, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << "the first Enter shows the result";
        EXPECT_EQ(Lines(form).join(QLatin1Char(' ')), QStringLiteral("100 + 5 = 105"));
        QTest::keyClick(&form, Qt::Key_Return);
    });
    QTest::keyClick(&field, Qt::Key_Plus);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(field.text(), QStringLiteral("105")) << "the operator never reaches the field";
}

TEST_F(CalculatorFieldsTest, CancelLeavesTheFieldAndALeadingMinusIsASign) {
    TAmountEdit field;
    field.clear();
    TTestResponder dialogs(FailTheTest());
    QTest::keyClicks(&field, QStringLiteral("-12"));
    EXPECT_EQ(field.text(), QStringLiteral("-12")) << "a minus at the start is typed";

    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& form) {
        QTest::keyClicks(&form, QStringLiteral("3="));
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    QTest::keyClick(&field, Qt::Key_Minus); // after digits: subtract
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(field.text(), QStringLiteral("-12"));
}

// A rate is never negative: a field that holds one takes "-" neither as a sign nor as the
// calculator's subtract, wherever the caret stands; the other operators still open the calculator.
TEST_F(CalculatorFieldsTest, AFieldThatIsNeverNegativeRefusesTheMinus) {
    const struct {
        const char* name;
        QString text;
        int caret; // -1: the whole text selected, as on entering the field
    } cases[] = {
        {"empty field", QString(), 0},
        {"caret at the start", QStringLiteral("1.25"), 0},
        {"caret after the digits", QStringLiteral("1.25"), 4},
        {"whole text selected", QStringLiteral("1.25"), -1},
    };
    TTestResponder dialogs(FailTheTest()); // no calculator may open
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAmountEdit field;
        field.SetNeverNegative(true);
        field.setText(c.text);
        if (c.caret < 0)
            field.selectAll();
        else
            field.setCursorPosition(c.caret);
        QTest::keyClick(&field, Qt::Key_Minus);
        QTest::keyClick(&field, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(field.text(), c.text);
        QTest::keyClicks(&field, QStringLiteral("5"));
        EXPECT_FALSE(field.text().contains(QLatin1Char('-')));
    }
    dialogs.VerifyAllAnswered();

    TAmountEdit field;
    field.SetNeverNegative(true);
    field.setText(QStringLiteral("1.25"));
    field.setCursorPosition(4);
    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& form) {
        QTest::keyClicks(&form, QStringLiteral("2"));
        QTest::keyClick(&form, Qt::Key_Return);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    QTest::keyClick(&field, Qt::Key_Asterisk);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(field.text(), QStringLiteral("2.5"));
}

TEST_F(CalculatorFieldsTest, TheButtonOpensOnTheValueAndTheButtonsOfTheDialogWork) {
    TCalculatorEngine::SetMemory(0);
    TAmountEdit field;
    field.setText(QStringLiteral("1,250.50"));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& form) {
        EXPECT_EQ(Lines(form), QStringList{QStringLiteral("1250.5")});
        auto click = [&](const char* name) {
            QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        click("BtMSave");
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LbMemory"))->text(), QStringLiteral("1250.5"));
        click("BtDiv");
        click("Bt2");
        click("BtResult");
        EXPECT_EQ(Lines(form).last(), QStringLiteral("625.25"));
        click("BtOK");
    });
    field.CalculatorButton()->trigger();
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(field.text(), QStringLiteral("625.25"));
    EXPECT_DOUBLE_EQ(TCalculatorEngine::Memory(), 1250.5);
    TCalculatorEngine::SetMemory(0);
}

// Under a decimal comma a new field shows zero as the user writes it, and a point that cannot
// separate thousands marks the field instead of giving a figure ten or a hundred times too large.
TEST_F(CalculatorFieldsTest, UnderADecimalCommaAMisplacedPointMarksTheField) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    TAmountEdit field;
    EXPECT_EQ(field.text(), QStringLiteral("0,00"));
    EXPECT_TRUE(field.IsReadable());
    struct Case {
        const char* typed;
        bool readable;
        double value;
    };
    const Case cases[] = {
        {"4,5", true, 4.5},  {"1.234,56", true, 1234.56}, {"4.5", false, 0},
        {"42.50", false, 0}, {"0.00", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.IsReadable(), c.readable);
        EXPECT_EQ(field.property("unreadable").toBool(), !c.readable);
        EXPECT_EQ(field.Value(), c.value);
    }
}

// Under a decimal comma "42.50" is no number: an operator typed after it, or the calculator
// button, says so and leaves the text, rather than opening the calculator on 0 and putting its
// result in place of the figure typed.
TEST_F(CalculatorFieldsTest, AnUnreadableFigureDoesNotOpenTheCalculatorOnZero) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    const struct {
        const char* name;
        std::function<void(TAmountEdit&)> open;
    } ways[] = {
        {"operator typed", [](TAmountEdit& field) { QTest::keyClick(&field, Qt::Key_Plus); }},
        {"calculator button", [](TAmountEdit& field) { field.CalculatorButton()->trigger(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TAmountEdit field;
        field.selectAll();
        QTest::keyClicks(&field, QStringLiteral("42.50"));
        ASSERT_FALSE(field.IsReadable());
        TTestResponder dialogs(FailTheTest()); // a calculator opening fails the test
        dialogs.ExpectMessage(QStringLiteral("is not a number"), MessageButton::Ok);
        way.open(field);
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(field.text(), QStringLiteral("42.50"));
    }
    // Corrected, the figure opens the calculator as before.
    TAmountEdit field;
    field.setText(QStringLiteral("42,50"));
    field.setCursorPosition(5);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& form) {
        QTest::keyClicks(&form, QStringLiteral("3"));
        QTest::keyClick(&form, Qt::Key_Return);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    QTest::keyClick(&field, Qt::Key_Plus);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(field.text(), QStringLiteral("45,5"));
}

// The keypad's decimal key types the user's decimal mark, whichever mark the keyboard layout puts
// on it (a US keypad gives a point, a German one a comma); the main keys type what they show.
TEST_F(CalculatorFieldsTest, TheKeypadsDecimalKeyTypesTheUsersDecimalMark) {
    struct Case {
        char16_t decimal, grouping;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
        bool readable;
    };
    const Case cases[] = {
        {u',', u'.', Qt::Key_Period, Qt::KeypadModifier, "4,5", true},
        {u',', u'.', Qt::Key_Comma, Qt::KeypadModifier, "4,5", true},
        {u'.', u',', Qt::Key_Comma, Qt::KeypadModifier, "4.5", true},
        {u'.', u',', Qt::Key_Period, Qt::KeypadModifier, "4.5", true},
        {u',', u'.', Qt::Key_Period, Qt::NoModifier, "4.5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        GetSettings()->FormatSettings.DecimalSeparator = c.decimal;
        GetSettings()->FormatSettings.ThousandSeparator = c.grouping;
        TAmountEdit field;
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_4, Qt::KeypadModifier);
        QTest::keyClick(&field, c.key, c.modifiers);
        QTest::keyClick(&field, Qt::Key_5, Qt::KeypadModifier);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(field.IsReadable(), c.readable);
    }
}

TEST_F(CalculatorFieldsTest, Screenshot) {
    TFormCalculator form(nullptr);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& shown) {
        QTest::keyClicks(&shown, QStringLiteral("12+30*2"));
        SaveScreenshot(shown, QStringLiteral("editing-calculator"));
        shown.reject();
    });
    double value = 0;
    EXPECT_FALSE(form.Execute(value, 0));
}

} // namespace
