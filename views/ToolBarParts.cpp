#include "ToolBarParts.h"

#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace toolbar {

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

QAction* AddItem(QMenu& menu, const char* name, const char* icon, bool checkable, QActionGroup* group) {
    QAction* item = menu.addAction(QString::fromLatin1(name));
    item->setObjectName(QString::fromLatin1(name));
    if (icon != nullptr) item->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    item->setCheckable(checkable);
    if (group != nullptr) group->addAction(item);
    return item;
}

QToolButton* AddButton(QToolBar& bar, const char* name, const char* icon) {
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

const QIcon& FiltersButtonImage() {
    static const QIcon image = SymbolicIcon(QStringLiteral("edit-find-symbolic"));
    return image;
}

void SetButtonShown(QToolBar& bar, QWidget& button, bool shown) {
    for (QAction* action : bar.actions())
        if (bar.widgetForAction(action) == &button) action->setVisible(shown);
}

int CheckedIndex(std::initializer_list<const QAction*> items) {
    int index = 0;
    for (const QAction* item : items) {
        if (item->isChecked()) return index;
        ++index;
    }
    return -1;
}

void StoreStatusChoice(QToolButton& button, std::initializer_list<const QAction*> items,
                       const QIcon& ownImage, const std::string& section, std::string_view key) {
    if (button.isChecked()) {
        button.setIcon(ownImage);
        return;
    }
    const int mode = std::max(0, CheckedIndex(items));
    GetSettings()->WriteInteger(section, key, mode);
    button.setIcon(mode == 0 ? ownImage : items.begin()[mode]->icon());
}

void TCaptionRule::Apply(const QWidget& panel, const QToolBar& bar,
                         std::initializer_list<QToolButton*> buttons) {
    if (!panel.isVisible()) return;
    if (captionsShown_) {
        rememberedWidth_ = bar.sizeHint().width();
        if (rememberedWidth_ > panel.width()) {
            captionsShown_ = false;
            for (QToolButton* button : buttons)
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    } else if (panel.width() - 10 > rememberedWidth_) {
        captionsShown_ = true;
        for (QToolButton* button : buttons)
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

} // namespace toolbar
