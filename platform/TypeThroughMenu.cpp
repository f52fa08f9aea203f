#include "TypeThroughMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QStyle>

namespace {

class TypeThroughFilter final : public QObject {
public:
    static constexpr const char* name = "typeThroughFilter";

    TypeThroughFilter(QMenu& menu, QWidget& editor) : QObject(&menu), menu_(menu), editor_(&editor) {
        setObjectName(QLatin1String(name));
    }

    void SetEditor(QWidget& editor) { editor_ = &editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &menu_ || event->type() != QEvent::KeyPress || editor_.isNull()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The menu would only mark its first line on Enter and take it on a second Enter, which the
        // typist meant for the form: Enter takes the top line unless another one is marked.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            menu_.activeAction() == nullptr) {
            if (QAction* first = FirstChoosable()) menu_.setActiveAction(first);
            return false;
        }
        // Tab would walk the menu's items; the user typing a field means to go to the next field.
        const bool movesFocus = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                                (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
        if (!movesFocus && (!IsTypedCharacter(*key) || SelectsAnItem(*key))) return false;
        // The menu goes first, so the edit field has the keyboard again when the key arrives.
        menu_.close();
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<ushort>(key->count()));
        QCoreApplication::sendEvent(editor_.data(), &copy);
        return true;
    }

private:
    static bool IsTypedCharacter(const QKeyEvent& key) {
        const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        return mods == Qt::NoModifier && key.text().size() == 1 && key.text().at(0).isPrint();
    }

    QAction* FirstChoosable() const {
        for (QAction* action : menu_.actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) return action;
        }
        return nullptr;
    }

    // The keys a menu acts on itself: an item's mnemonic, or the first letters of an item where
    // the style searches menus by typing.
    bool SelectsAnItem(const QKeyEvent& key) const {
        if (menu_.style()->styleHint(QStyle::SH_Menu_KeyboardSearch, nullptr, &menu_)) return true;
        const int typed = key.text().at(0).toUpper().unicode();
        for (const QAction* action : menu_.actions()) {
            if (!action->isVisible() || !action->isEnabled() || action->isSeparator()) continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (!mnemonic.isEmpty() && (mnemonic[0].toCombined() & 0xffff) == typed) return true;
        }
        return false;
    }

    QMenu& menu_;
    QPointer<QWidget> editor_;
};

} // namespace

void LetTypingPassThrough(QMenu& menu, QWidget& editor) {
    QObject* existing =
        menu.findChild<QObject*>(QLatin1String(TypeThroughFilter::name), Qt::FindDirectChildrenOnly);
    if (auto* filter = dynamic_cast<TypeThroughFilter*>(existing)) {
        filter->SetEditor(editor);
        return;
    }
    menu.installEventFilter(new TypeThroughFilter(menu, editor));
}

QString LiteralMenuCaption(const QString& text) {
    QString caption = text;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    caption.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return caption;
}
