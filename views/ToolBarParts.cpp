#include "ToolBarParts.h"

#include "Localizationkit.h"
#include "QtStrings.h"
#include "SymbolicIcons.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

QString ToolBarText(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

QAction* AddToolBarItem(QMenu& menu, const char* name, const char* icon, bool checkable,
                        QActionGroup* group) {
    QAction* item = menu.addAction(QString::fromLatin1(name));
    item->setObjectName(QString::fromLatin1(name));
    if (icon != nullptr) item->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    item->setCheckable(checkable);
    if (group != nullptr) group->addAction(item);
    return item;
}

QToolButton* AddToolBarButton(QToolBar& bar, const char* name, const char* icon) {
    auto* button = new QToolButton(&bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedHeight(30);
    bar.addWidget(button);
    return button;
}

void SetDropDownMenu(QToolButton& button, QMenu& menu, int minimumWidth) {
    button.setMenu(&menu);
    button.setPopupMode(QToolButton::InstantPopup);
    button.setMinimumWidth(minimumWidth);
}

QIcon FiltersButtonImage() {
    static const QIcon image = SymbolicIcon(QStringLiteral("edit-find-symbolic"));
    return image;
}

void TCaptionRule::Apply(const QWidget& panel, const QToolBar& bar, QToolButton& filters) {
    if (!panel.isVisible()) return;
    if (captionsShown) {
        rememberedWidth = bar.sizeHint().width();
        if (rememberedWidth > panel.width()) {
            captionsShown = false;
            filters.setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    } else if (panel.width() - 10 > rememberedWidth) {
        captionsShown = true;
        filters.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}
