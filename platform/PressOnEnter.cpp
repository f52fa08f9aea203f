#include "PressOnEnter.h"

#include "ListCommandKeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

bool IsPlainEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsPlainSpace(const QKeyEvent& key) {
    return key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier;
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

// A push button of a dialog that has no default button to hand Enter to: Qt drops the key there.
bool IsButtonOfADialogWithoutDefault(const QAbstractButton& button) {
    const auto* push = qobject_cast<const QPushButton*>(&button);
    const auto* dialog = qobject_cast<const QDialog*>(button.window());
    if (push == nullptr || dialog == nullptr || PressesItselfOnEnter(*push)) return false;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    return std::none_of(buttons.begin(), buttons.end(), [dialog](const QPushButton* other) {
        return other->window() == dialog && other->isDefault() && other->isVisible();
    });
}

bool IsTypedDropDownOfADialog(QObject* receiver) {
    const auto* combo = qobject_cast<QComboBox*>(receiver);
    return combo != nullptr && combo->isEditable() && combo->window()->focusWidget() == combo &&
           qobject_cast<const QDialog*>(combo->window()) != nullptr;
}

// Marks the menu's first item when the menu shows right away, as a menu opened from the menu bar
// by the keys starts: Enter then takes it at once, and Down moves on from it. Items made as the
// menu opens are there by then. A first item that opens a menu of its own is left unmarked: marking
// it would open that menu over the one just opened. The button shows its menu before it returns to
// the event loop; the mark is gone by the loop's next round, so a menu that did not show is not
// marked when the pointer opens it later.
class TMarkFirstItem final : public QObject {
public:
    explicit TMarkFirstItem(QMenu& menu) : QObject(&menu), menu_(menu) {
        menu.installEventFilter(this);
        QTimer::singleShot(0, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &menu_ || event->type() != QEvent::Show) return false;
        const QList<QAction*> items = menu_.actions();
        const auto first = std::find_if(items.begin(), items.end(), [](const QAction* item) {
            return item->isVisible() && item->isEnabled() && !item->isSeparator();
        });
        if (first != items.end() && (*first)->menu() == nullptr && menu_.activeAction() == nullptr)
            menu_.setActiveAction(*first);
        menu_.removeEventFilter(this);
        return false;
    }

private:
    QMenu& menu_;
};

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
        auto* split = qobject_cast<QToolButton*>(button);
        // A drop-down button opens its menu on Enter or Space: opened by the keys, it starts marked.
        if (press && split != nullptr && split->menu() != nullptr &&
            split->popupMode() == QToolButton::InstantPopup && (IsPlainEnter(*key) || IsPlainSpace(*key)))
            new TMarkFirstItem(*split->menu());
        if (IsPlainEnter(*key) && (EnterPressesButton(*button) || IsButtonOfADialogWithoutDefault(*button))) {
            // Taking the shortcut check keeps a window's own Enter command from running instead.
            event->accept();
            // Held down, Enter presses once, as Space does.
            if (press) button->click();
            return true;
        }
        // A push button of a dialog presses itself on Enter when it is the default or auto-default
        // one; the shortcut check is taken so that a window's Enter command leaves it that key.
        if (IsPlainEnter(*key) && event->type() == QEvent::ShortcutOverride &&
            PressesItselfOnEnter(*button)) {
            event->accept();
            return true;
        }
        // Qt presses it again on every repeat of a held Enter; once is what Space does.
        if (IsPlainEnter(*key) && event->type() == QEvent::KeyPress && key->isAutoRepeat() &&
            qobject_cast<const QDialog*>(button->window()) != nullptr && PressesItselfOnEnter(*button)) {
            event->accept();
            return true;
        }
        // Delete and Ctrl+C are the window's commands on the entry picked in a list, which the
        // button is not: on a button they do nothing. Enter keeps the rules above.
        if (!IsPlainEnter(*key) && TakeListCommandKey(*event)) return true;
        if (IsAltDown(*key) && split != nullptr && split->menu() != nullptr &&
            split->popupMode() == QToolButton::MenuButtonPopup) {
            event->accept();
            if (press) {
                new TMarkFirstItem(*split->menu());
                split->showMenu();
            }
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
