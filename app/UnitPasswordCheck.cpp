#include "UnitPasswordCheck.h"

#include "DialogService.h"
#include "FormFonts.h"
#include "Translated.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPasswordCheck::TFormPasswordCheck(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormPasswordCheck"));
    setWindowTitle(Tr(15000, u"Password check"));
    ApplyDefaultFontName(*this);
    invalidPasswordText_ = Tr(1058, u"Invalid password!");

    LbPassword = new QLabel(Tr(15001, u"Password"), this);
    LbPassword->setObjectName(QStringLiteral("LbPassword"));
    EdPassword = new QLineEdit(this);
    EdPassword->setObjectName(QStringLiteral("EdPassword"));
    EdPassword->setEchoMode(QLineEdit::Password);
    LbPassword->setBuddy(EdPassword);
    LbHint = new QLabel(this);
    LbHint->setObjectName(QStringLiteral("LbHint"));
    LbHint->setWordWrap(true);
    BtOk = new QPushButton(Tr(1, u"OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancel = new QPushButton(Tr(2, u"Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(BtOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(BtCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbPassword);
    layout->addWidget(EdPassword);
    layout->addWidget(LbHint);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    // Fixed border: the prompt keeps the size its contents give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormPasswordCheck::CheckPassword(bool passwordSet, const PasswordMatcher& matches,
                                       const QString& hint) {
    ApplyFormFontSize(*this);
    mode_ = Mode::Check;
    if (!passwordSet) return true;
    LbHint->setText(hint);
    matches_ = matches;
    EdPassword->clear();
    return Dialogs().ExecModal(*this) == QDialog::Accepted;
}

bool TFormPasswordCheck::EnterPassword(QString& text) {
    mode_ = Mode::Enter;
    matches_ = nullptr;
    EdPassword->setText(text);
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    text = EdPassword->text();
    return true;
}

void TFormPasswordCheck::BtOkClick() {
    if (mode_ == Mode::Enter || (matches_ && matches_(ToU16(EdPassword->text())))) {
        accept();
        return;
    }
    EdPassword->clear();
    ShowWarningBox(this, invalidPasswordText_);
    EdPassword->setFocus();
}

void TFormPasswordCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdPassword->setFocus();
}
