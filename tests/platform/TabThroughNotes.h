#pragma once

// A keyboard user's walk through an editor's name and its notes: Tab into the notes, type, Tab out,
// Shift+Tab back in and back to the name, add to the name and press Enter. The notes must pass the
// focus on rather than take the Tab as a character.

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

inline void TabThroughNotes(QDialog& editor, QLineEdit& name, QPlainTextEdit& notes,
                            const QString& typedNotes, const QString& addedToName) {
    name.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&name, Qt::Key_End);
    QTest::keyClick(&name, Qt::Key_Tab);
    ASSERT_EQ(editor.focusWidget(), &notes);
    QTest::keyClicks(&notes, typedNotes);
    QTest::keyClick(&notes, Qt::Key_Tab);
    EXPECT_NE(editor.focusWidget(), &notes);
    QTest::keyClick(editor.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(editor.focusWidget(), &notes);
    QTest::keyClick(&notes, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(editor.focusWidget(), &name);
    QTest::keyClick(&name, Qt::Key_End);
    QTest::keyClicks(&name, addedToName);
    QTest::keyClick(&name, Qt::Key_Return);
}
