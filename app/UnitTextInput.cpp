#include "UnitTextInput.h"

#include "DialogService.h"
#include "ImageList.h"
#include "SymbolicIcons.h"
#include "Translated.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormTextInput::TFormTextInput(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormTextInput"));
    setWindowTitle(QStringLiteral("Text"));
    EdText = new QLineEdit(this);
    EdText->setObjectName(QStringLiteral("EdText"));
    EdText->setMinimumWidth(378);
    UseIconTheme();
    BtOk = new QPushButton(SymbolicIcon(QStringLiteral("emblem-ok-symbolic")), QStringLiteral("OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtOk->setMinimumSize(100, 25);
    BtCancel = new QPushButton(SymbolicIcon(QStringLiteral("process-stop-symbolic")),
                               QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setMinimumSize(100, 25);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(EdText);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormTextInput::Execute(const QString& caption, QString& text) {
    // The language may have changed since the form was made.
    BtOk->setText(Tr(1, u"OK"));
    BtCancel->setText(Tr(2, u"Cancel"));
    setWindowTitle(caption);
    EdText->setText(text);
    EdText->selectAll();
    EdText->setFocus();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    text = EdText->text();
    return true;
}
