/*
 * An event filter, owned by the field it watches, puts off the selection to a zero timer and drops
 * it if a key or input method event comes first.
 */
#include "SelectAllOnFocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class TSelectAllOnFocus final : public QObject {
public:
    explicit TSelectAllOnFocus(QLineEdit& field) : QObject(&field), field_(field) {
        field.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                // After two quick focus changes the first timer clears the flag, so the second
                // selects nothing.
                if (pending_ && field_.hasFocus()) field_.selectAll();
                pending_ = false;
            });
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
            pending_ = false;
        }
        return false;
    }

private:
    QLineEdit& field_;
    bool pending_ = false;
};

} // namespace

void SelectAllOnFocus(QLineEdit& field) {
    new TSelectAllOnFocus(field);
}
