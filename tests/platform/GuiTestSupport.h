#pragma once

// Shared by the widget tests: one application object for the whole run, a window shown and active
// before keys are typed into it, and the failure hook that turns a dialog responder's complaints
// into test failures.

#include "PressOnEnter.h"
#include "TestResponder.h"

#include <QApplication>
#include <QWidget>
// From Qt Widgets itself: not every target that shares this file builds with Qt Test.
#include <QtWidgets/qtestsupport_widgets.h>

#include <gtest/gtest.h>

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down from a static destructor races its own clean-up.
    static auto* app = [] {
        auto* made = new QApplication(argc, argv);
        // The program's own key rule, as its start-up installs it.
        InstallPressOnEnter();
        return made;
    }();
    return *app;
}

// Fixtures derive from this first, so the application exists before any member widget.
class GuiTest : public ::testing::Test {
protected:
    GuiTest() { TestApplication(); }

    // The window shown and active, as the user has it before typing: keys reach it only then.
    static void ShowActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// Posted messages travel one hop per round of the queue, and layouts settle after them.
inline void Settle() {
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

inline TTestResponder::FailureHook FailTheTest() {
    return [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); };
}
