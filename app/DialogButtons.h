#pragma once

// The OK and Cancel pair the program's small dialogs end with: named BtOk and BtCancel, OK the
// default button, Cancel rejecting the dialog. The dialog connects OK to its own check.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

inline QDialogButtonBox* NewOkCancelButtons(QDialog* dialog, const QString& okText, const QString& cancelText,
                                            QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("BtOk"));
    ok->setDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
