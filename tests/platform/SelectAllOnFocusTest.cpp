// A field that selects its whole text on entering: by a click as by Tab, and never over keys
// that reached it before the selection was made.
#include "SelectAllOnFocus.h"

#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

namespace {

class SelectAllOnFocusTest : public GuiTest {
protected:
    SelectAllOnFocusTest() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        field->setText(QStringLiteral("0.00"));
        SelectAllOnFocus(*field);
        ShowActive(window);
        before->setFocus();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QLineEdit* field = new QLineEdit(&window);
};

TEST_F(SelectAllOnFocusTest, AClickSelectsTheWholeTextOnceTheCaretIsPlaced) {
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(2, field->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->selectedText(), QStringLiteral("0.00"));
    QTest::keyClicks(field, QStringLiteral("7"));
    EXPECT_EQ(field->text(), QStringLiteral("7"));
}

TEST_F(SelectAllOnFocusTest, KeysBeforeTheSelectionKeepWhatTheyDid) {
    const struct {
        const char* name;
        Qt::Key key; // reaches the field before the program comes back to its event loop
        QString typedAfter;
        QString shown;
    } cases[] = {
        {"a figure replaces the text, the next adds to it", Qt::Key_1, QStringLiteral("2"),
         QStringLiteral("12")},
        {"End keeps the text and types behind it", Qt::Key_End, QStringLiteral("5"), QStringLiteral("0.005")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(QStringLiteral("0.00"));
        before->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, c.key);
        QCoreApplication::processEvents();
        QTest::keyClicks(field, c.typedAfter);
        EXPECT_EQ(field->text(), c.shown);
    }
}

} // namespace
