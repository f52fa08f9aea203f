// The menu of a tool bar's "»" button lists the buttons that do not fit; a button that stays down
// (a filter turned on) shows whether it is down by its item's check box, not by its icon.
#include "ToolBarOverflow.h"
#include "GuiTestSupport.h"
#include "MenuMarks.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class ToolBarOverflowTest : public GuiTest {};

TEST_F(ToolBarOverflowTest, AHiddenButtonThatStaysDownShowsItsStateByACheckBox) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QToolBar(&window);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(bar);
    layout->addStretch(1);
    // A pale square, too light to count as ink: drawn where the mark belongs, it hides the mark.
    QPixmap square(16, 16);
    square.fill(QColor(210, 210, 210));
    const auto addButton = [&](const QString& name, bool checkable, bool down) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(name);
        button->setIcon(QIcon(square));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(checkable);
        button->setChecked(down);
        bar->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("Shown"), false, false);
    addButton(QStringLiteral("Down"), true, true);
    addButton(QStringLiteral("Up"), true, false);
    ListHiddenButtonsInOverflow(*bar);
    window.resize(150, 80);
    ShowActive(window);
    Settle();

    auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    extension->setFocus(Qt::TabFocusReason);
    QTest::keyClick(extension, Qt::Key_Space);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const auto item = [menu](const char* text) -> QAction* {
        for (QAction* candidate : menu->actions())
            if (candidate->text() == QLatin1String(text)) return candidate;
        return nullptr;
    };
    QAction* down = item("Down");
    QAction* up = item("Up");
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(down->isChecked());
    // A check box in the mark column: empty for the button up, ticked for the one down.
    const int upInk = MarkColumnInk(*menu, *up);
    EXPECT_GT(upInk, 0) << "the button up shows an empty box";
    EXPECT_GT(MarkColumnInk(*menu, *down), upInk) << "the button down shows a ticked one";
    menu->close();
}

} // namespace
