#include "PressOnEnter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

class TPressOnEnter final : public QObject {
public:
    explicit TPressOnEnter(QAbstractButton& button) : QObject(&button), button_(button) {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (button_.isEnabled()) button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};

} // namespace

void PressOnEnter(QAbstractButton& button) {
    new TPressOnEnter(button);
}
