#include "ToolBarOverflow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

QString Caption(const QToolButton& button) {
    // An icon-only button still has its caption as its hint.
    QString text = button.text().isEmpty() ? button.toolTip() : button.text();
    return text.isEmpty() ? button.objectName() : text;
}

QAction* AddPress(QMenu& menu, QToolButton& button, const QString& caption) {
    QAction* item = menu.addAction(button.icon(), caption);
    item->setCheckable(button.isCheckable());
    item->setChecked(button.isChecked());
    // An icon would take the place of the check mark that tells whether the button is down.
    if (button.isCheckable()) item->setIconVisibleInMenu(false);
    QPointer<QToolButton> target(&button);
    QObject::connect(item, &QAction::triggered, &button, [target] {
        if (target != nullptr) target->click();
    });
    return item;
}

void FillOverflowMenu(QMenu& overflow, const QToolBar& bar) {
    for (QAction* action : bar.actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        if (button == nullptr || button->isVisible() || !button->isEnabled()) continue;
        const QString caption = Caption(*button);
        QMenu* own = button->menu();
        if (own == nullptr) {
            AddPress(overflow, *button, caption);
            continue;
        }
        QMenu* sub = overflow.addMenu(button->icon(), caption);
        sub->setObjectName(button->objectName());
        if (button->popupMode() != QToolButton::InstantPopup) {
            AddPress(*sub, *button, caption);
            sub->addSeparator();
        }
        // Menus filled as they open are filled now, as the button's own arrow would have them.
        Q_EMIT own->aboutToShow();
        sub->addActions(own->actions());
    }
}

// Made with the bar, the "»" button came before its buttons in the Tab order, and the bar's layout
// gives it back its own no-focus policy: it takes the focus, after the buttons.
void PlaceAfterButtons(QToolBar& bar, QToolButton& extension) {
    extension.setFocusPolicy(Qt::TabFocus);
    QWidget* last = nullptr;
    for (QWidget* widget = bar.nextInFocusChain(); widget != &bar; widget = widget->nextInFocusChain())
        if (widget != &extension && bar.isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus)
            last = widget;
    if (last != nullptr) QWidget::setTabOrder(last, &extension);
}

// Opens the menu of the hidden buttons in place of the bar's own, which lists plain actions only.
class OverflowOpener final : public QObject {
public:
    OverflowOpener(QToolBar& bar, QToolButton& extension)
        : QObject(&extension), bar_(bar), extension_(extension) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &extension_) return false;
        switch (event->type()) {
        case QEvent::Show:
            PlaceAfterButtons(bar_, extension_);
            return false;
        case QEvent::EnabledChange:
            // The bar disables the button while its own menu would be empty, as it is for buttons.
            if (!extension_.isEnabled())
                QMetaObject::invokeMethod(
                    &extension_, [this] { extension_.setEnabled(true); }, Qt::QueuedConnection);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            Open();
            return true;
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                Open();
                return true;
            default:
                return false;
            }
        default:
            return false;
        }
    }

private:
    void Open() {
        auto* menu = new QMenu(&extension_);
        menu->setObjectName(QStringLiteral("OverflowMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        FillOverflowMenu(*menu, bar_);
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(extension_.mapToGlobal(QPoint(0, extension_.height())));
    }

    QToolBar& bar_;
    QToolButton& extension_;
};

} // namespace

void ListHiddenButtonsInOverflow(QToolBar& bar) {
    // The name Qt gives the "»" button of every tool bar.
    auto* extension =
        bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    if (extension == nullptr) return;
    if (!extension->property("overflowListed").toBool()) {
        extension->setProperty("overflowListed", true);
        extension->installEventFilter(new OverflowOpener(bar, *extension));
    }
    PlaceAfterButtons(bar, *extension);
}
