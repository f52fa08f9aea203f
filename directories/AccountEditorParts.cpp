#include "AccountEditorParts.h"

#include "ImageList.h"
#include "Settingsstorage.h"
#include "UnitImagePicker.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTextLimit = 65535;

// The width a field of the column takes at the least: about forty characters of its font.
void SetFieldWidth(QWidget& field) {
    field.setMinimumWidth(field.fontMetrics().averageCharWidth() * 40);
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

bool PickEntryIcon(QWidget* owner, std::int32_t& index) {
    const auto* icons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons32);
    if (icons == nullptr) return false;
    TFormImagePicker picker(owner);
    return picker.Pick(*icons, index);
}

TAccountForm NewAccountForm(QDialog& form, const QString& iconCaption) {
    auto* outer = new QVBoxLayout(&form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Not resizable, as large as the fields need.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(body);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    body->addLayout(top);

    auto* icon = new QToolButton(&form);
    icon->setObjectName(QStringLiteral("BtIcon"));
    icon->setText(iconCaption);
    icon->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    icon->setIconSize(QSize(32, 32));
    icon->setMinimumSize(70, 70);
    icon->setFocusPolicy(Qt::NoFocus);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(2);
    top->addLayout(fields, 1);
    return {icon, fields, body};
}

void AddBottomFrame(QDialog& form, QWidget& frame) {
    static_cast<QVBoxLayout*>(form.layout())->addWidget(&frame);
}

void ShowEntryIcon(QToolButton& button, std::int32_t index) {
    const auto* icons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons32);
    if (icons != nullptr)
        SetButtonImage(button, *icons, index);
    else
        button.setIcon(QIcon());
    button.setEnabled(icons != nullptr);
}

void AddLabelledField(QVBoxLayout& column, const QString& label, QWidget& field, QWidget* sideButton) {
    auto* caption = new QLabel(label, field.parentWidget());
    caption->setBuddy(&field);
    // A gap above every caption but the first sets the fields apart.
    if (column.count() > 0) column.addSpacing(10);
    column.addWidget(caption);
    SetFieldWidth(field);
    if (sideButton == nullptr) {
        column.addWidget(&field);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(&field, 1);
    row->addWidget(sideButton);
    column.addLayout(row);
}

QLineEdit* AddLabelledEdit(QVBoxLayout& column, const char* name, const QString& label) {
    auto* edit = new QLineEdit(column.parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(kTextLimit);
    AddLabelledField(column, label, *edit);
    return edit;
}

QComboBox* NewList(QWidget& form, const char* name) {
    auto* list = new QComboBox(&form);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

QToolButton* NewSideButton(QWidget& form, const char* name, const QString& hint) {
    auto* button = new QToolButton(&form);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(MoreIcon());
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPlainTextEdit* AddCommentEdit(QVBoxLayout& column, const QString& label) {
    auto* edit = new QPlainTextEdit(column.parentWidget());
    edit->setObjectName(QStringLiteral("MComment"));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    // Three lines show at once.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 2 * edit->frameWidth() + 6);
    // A comment holds at most 65,535 characters; pasted text beyond that is cut off.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        constexpr int kMaxComment = 65535;
        const QString text = edit->toPlainText();
        if (text.size() <= kMaxComment) return;
        edit->setPlainText(text.left(kMaxComment));
        edit->moveCursor(QTextCursor::End);
    });
    column.addSpacing(10);
    auto* caption = new QLabel(label, column.parentWidget());
    caption->setBuddy(edit);
    column.addWidget(caption);
    column.addWidget(edit);
    return edit;
}
