#include "AccountEditorParts.h"

#include "ImageList.h"
#include "Settingsstorage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

constexpr int kTextLimit = 65535;

IconPickerRunner& Runner() {
    static IconPickerRunner runner;
    return runner;
}

QLabel* AddLabel(QWidget* form, const QString& text, QRect place) {
    auto* label = new QLabel(text, form);
    label->setGeometry(place);
    return label;
}

// Three dots: the button opens a further window.
QIcon MoreIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(70, 70, 70));
    painter.setPen(Qt::NoPen);
    for (int x : {2, 7, 12})
        painter.drawEllipse(x, 7, 3, 3);
    return QIcon(picture);
}

} // namespace

void SetIconPickerRunner(IconPickerRunner runner) {
    Runner() = std::move(runner);
}

bool PickEntryIcon(QWidget* owner, std::int32_t& index) {
    return Runner() ? Runner()(owner, index) : false;
}

QToolButton* AddIconButton(QWidget* form, const QString& caption, QRect place) {
    auto* button = new QToolButton(form);
    button->setObjectName(QStringLiteral("BtIcon"));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setGeometry(place);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void ShowEntryIcon(QToolButton& button, std::int32_t index) {
    const auto* icons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons32);
    if (icons != nullptr)
        SetButtonImage(button, *icons, index);
    else
        button.setIcon(QIcon());
    button.setEnabled(static_cast<bool>(Runner()));
}

QLineEdit* AddLabelledEdit(QWidget* form, const char* name, const QString& label, QRect labelPlace,
                           QRect place) {
    QLabel* caption = AddLabel(form, label, labelPlace);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    edit->setMaxLength(kTextLimit);
    caption->setBuddy(edit);
    return edit;
}

QComboBox* AddLabelledList(QWidget* form, const char* name, const QString& label, QRect labelPlace,
                           QRect place) {
    QLabel* caption = AddLabel(form, label, labelPlace);
    auto* list = new QComboBox(form);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(place);
    caption->setBuddy(list);
    return list;
}

QToolButton* AddSideButton(QWidget* form, const char* name, QRect place, const QString& hint) {
    auto* button = new QToolButton(form);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(MoreIcon());
    button->setToolTip(hint);
    button->setGeometry(place);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPlainTextEdit* AddCommentEdit(QWidget* form, const QString& label, QRect labelPlace, QRect place) {
    QLabel* caption = AddLabel(form, label, labelPlace);
    auto* edit = new QPlainTextEdit(form);
    edit->setObjectName(QStringLiteral("MComment"));
    edit->setGeometry(place);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    caption->setBuddy(edit);
    return edit;
}
