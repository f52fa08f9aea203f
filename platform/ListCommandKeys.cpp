/*
 * Claims a few keys at Qt's ShortcutOverride stage by accepting the event.
 */
#include "ListCommandKeys.h"

#include <QEvent>
#include <QKeyEvent>

bool TakeListCommandKey(QEvent& event) {
    if (event.type() != QEvent::ShortcutOverride) return false;
    auto& key = static_cast<QKeyEvent&>(event);
    // The numeric pad's Enter carries KeypadModifier, which would otherwise fail the test for no
    // modifiers.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool taken =
        ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Delete) &&
         modifiers == Qt::NoModifier) ||
        (key.key() == Qt::Key_C && modifiers == Qt::ControlModifier);
    if (taken) key.accept();
    return taken;
}
