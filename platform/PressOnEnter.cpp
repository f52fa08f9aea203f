#include "PressOnEnter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

bool IsPlainEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsAltDown(const QKeyEvent& key) {
    return key.key() == Qt::Key_Down && (key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool EnterPressesButton(const QAbstractButton& button) {
    if (qobject_cast<const QToolButton*>(&button) != nullptr) return true;
    if (qobject_cast<const QPushButton*>(&button) != nullptr)
        return qobject_cast<const QDialog*>(button.window()) == nullptr;
    return false;
}

bool PressesItselfOnEnter(const QAbstractButton& button) {
    const auto* push = qobject_cast<const QPushButton*>(&button);
    return push != nullptr && (push->autoDefault() || push->isDefault());
}

bool IsTypedDropDownOfADialog(QObject* receiver) {
    const auto* combo = qobject_cast<QComboBox*>(receiver);
    return combo != nullptr && combo->isEditable() && combo->window()->focusWidget() == combo &&
           qobject_cast<const QDialog*>(combo->window()) != nullptr;
}

class TPressOnEnter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsTypedDropDownOfADialog(receiver) && IsPlainEnter(*key)) {
            if (event->type() == QEvent::ShortcutOverride) return false;
            // Ignored, the key goes on up to the dialog, past the field's own handling.
            event->ignore();
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(receiver);
        // The button the key is for, not one it passes through on its way up to the window.
        if (button == nullptr || button->window()->focusWidget() != button || !button->isEnabled())
            return false;
        const bool press = event->type() == QEvent::KeyPress && !key->isAutoRepeat();
        if (IsPlainEnter(*key) && EnterPressesButton(*button)) {
            // Taking the shortcut check keeps a window's own Enter command from running instead.
            event->accept();
            // Held down, Enter presses once, as Space does.
            if (press) button->click();
            return true;
        }
        auto* split = qobject_cast<QToolButton*>(button);
        // A push button of a dialog presses itself on Enter when it is the default or auto-default
        // one; the shortcut check is taken so that a window's Enter command leaves it that key.
        if (IsPlainEnter(*key) && event->type() == QEvent::ShortcutOverride &&
            PressesItselfOnEnter(*button)) {
            event->accept();
            return true;
        }
        if (IsAltDown(*key) && split != nullptr && split->menu() != nullptr &&
            split->popupMode() == QToolButton::MenuButtonPopup) {
            event->accept();
            if (press) split->showMenu();
            return true;
        }
        return false;
    }
};

} // namespace

void InstallPressOnEnter() {
    static TPressOnEnter* filter = nullptr;
    if (filter != nullptr || QCoreApplication::instance() == nullptr) return;
    filter = new TPressOnEnter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
