#include "TabOrder.h"

#include <QList>
#include <QWidget>

namespace {

bool TakesFocus(const QWidget& widget) {
    return widget.focusPolicy() != Qt::NoFocus && widget.focusProxy() == nullptr;
}

} // namespace

void PutTabOrderBefore(QWidget& group, QWidget& next) {
    QList<QWidget*> inside;
    for (QWidget* widget = group.nextInFocusChain(); widget != &group; widget = widget->nextInFocusChain())
        if (group.isAncestorOf(widget) && TakesFocus(*widget)) inside.append(widget);
    if (inside.isEmpty() || group.isAncestorOf(&next) || group.window() != next.window()) return;
    // The widget before `next` that stays where it is; the group goes in right after it.
    QWidget* before = next.previousInFocusChain();
    while (before != &next && (before == &group || group.isAncestorOf(before) || !TakesFocus(*before)))
        before = before->previousInFocusChain();
    if (before == &next) {
        // Nothing else in the window takes the focus: the group and `next` make the whole order.
        inside.append(&next);
        for (qsizetype i = 1; i < inside.size(); ++i)
            QWidget::setTabOrder(inside[i - 1], inside[i]);
        return;
    }
    QWidget::setTabOrder(before, inside.front());
    for (qsizetype i = 1; i < inside.size(); ++i)
        QWidget::setTabOrder(inside[i - 1], inside[i]);
}
