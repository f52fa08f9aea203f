/*
 * Runs one password dialog for four tasks, with mode_ telling BtOkClick which test the typed text
 * has to pass. Each public method sets the mode and prepares the fields before the dialog opens. A
 * wrong entry keeps the dialog open for another try, so an accepted result already means that the
 * test was passed. The widgets are shared between calls, so what one task changes must be put back
 * or set anew for the next.
 */
#include "UnitPasswordCheck.h"

#include "DialogButtons.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "Translated.h"

#include <QComboBox>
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

    LbUser = new QLabel(Tr(38242, u"User"), this);
    LbUser->setObjectName(QStringLiteral("LbUser"));
    CbUser = new QComboBox(this);
    CbUser->setObjectName(QStringLiteral("CbUser"));
    LbUser->setBuddy(CbUser);
    LbPassword = new QLabel(Tr(15001, u"Password"), this);
    LbPassword->setObjectName(QStringLiteral("LbPassword"));
    EdPassword = new QLineEdit(this);
    EdPassword->setObjectName(QStringLiteral("EdPassword"));
    EdPassword->setEchoMode(QLineEdit::Password);
    LbPassword->setBuddy(EdPassword);
    LbHint = new QLabel(this);
    LbHint->setObjectName(QStringLiteral("LbHint"));
    LbHint->setWordWrap(true);
    LbRepeat = new QLabel(Tr(38100, u"Repeat the password"), this);
    LbRepeat->setObjectName(QStringLiteral("LbRepeat"));
    EdRepeat = new QLineEdit(this);
    EdRepeat->setObjectName(QStringLiteral("EdRepeat"));
    EdRepeat->setEchoMode(QLineEdit::Password);
    LbRepeat->setBuddy(EdRepeat);
    LbHintText = new QLabel(Tr(38101, u"Password hint (shown to everyone who opens the file)"), this);
    LbHintText->setObjectName(QStringLiteral("LbHintText"));
    EdHint = new QLineEdit(this);
    EdHint->setObjectName(QStringLiteral("EdHint"));
    LbHintText->setBuddy(EdHint);
    mismatchText_ = Tr(38102, u"The two passwords differ. Type the same password twice.");
    QDialogButtonBox* buttons = NewOkCancelButtons(this, Tr(1, u"OK"), Tr(2, u"Cancel"), BtOk, BtCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbUser);
    layout->addWidget(CbUser);
    layout->addWidget(LbPassword);
    layout->addWidget(EdPassword);
    layout->addWidget(LbHint);
    layout->addWidget(LbRepeat);
    layout->addWidget(EdRepeat);
    layout->addWidget(LbHintText);
    layout->addWidget(EdHint);
    layout->addWidget(buttons);
    // The fields carry the width: a fixed-size layout takes the size of its contents, and a window
    // manager cuts the title of a narrower prompt.
    EdPassword->setMinimumWidth(300);
    // Fixed border: the prompt keeps the size its contents give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ShowNewPasswordFields(false, false);
    // LogInUser is the one method that shows the user list, and it hides it again afterwards; the
    // other methods rely on finding it hidden.
    ShowUserChoice(false);

    // The hint under the password is the chosen user's.
    connect(CbUser, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The box is filled from users_ in the same order, so an index in the box is also the
        // index in users_. It is -1 when nothing is chosen.
        if (mode_ == Mode::LogIn && index >= 0 && static_cast<std::size_t>(index) < users_.size())
            LbHint->setText(users_[static_cast<std::size_t>(index)].hint);
    });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
}

// Without a password the answer is true before any window opens. Otherwise BtOkClick asks
// `matches` after each OK and accepts only when it says yes.
bool TFormPasswordCheck::CheckPassword(bool passwordSet, const PasswordMatcher& matches,
                                       const QString& hint) {
    ApplyFormFontSize(*this);
    mode_ = Mode::Check;
    ShowNewPasswordFields(false, false);
    if (!passwordSet) return true;
    LbHint->setText(hint);
    matches_ = matches;
    EdPassword->clear();
    return Dialogs().ExecModal(*this) == QDialog::Accepted;
}

// `userId` is written only after an accepted dialog. With an empty user list nothing can match, so
// the result is false.
bool TFormPasswordCheck::LogInUser(const std::vector<TUserChoice>& users, const UserPasswordMatcher& matches,
                                   std::uint64_t& userId) {
    ApplyFormFontSize(*this);
    mode_ = Mode::LogIn;
    ShowNewPasswordFields(false, false);
    users_ = users;
    userMatches_ = matches;
    // Drops a matcher left by an earlier CheckPassword, together with whatever it captured.
    matches_ = nullptr;
    {
        // Adding the first entry moves the index from -1 to 0, which would run the hint handler in
        // the middle of filling. The first user's hint is set once below instead.
        const QSignalBlocker filling(CbUser);
        CbUser->clear();
        for (const TUserChoice& user : users_)
            CbUser->addItem(user.name);
        // On an empty list the index stays at -1, which the test after the dialog turns into
        // false.
        CbUser->setCurrentIndex(0);
    }
    LbHint->setText(users_.empty() ? QString() : users_.front().hint);
    ShowUserChoice(true);
    EdPassword->clear();
    const bool accepted = Dialogs().ExecModal(*this) == QDialog::Accepted;
    ShowUserChoice(false);
    // The matcher belongs to this one log-in; dropping it here keeps it from outliving what it may
    // refer to in the caller.
    userMatches_ = nullptr;
    const int chosen = CbUser->currentIndex();
    if (!accepted || chosen < 0 || static_cast<std::size_t>(chosen) >= users_.size()) return false;
    userId = users_[static_cast<std::size_t>(chosen)].id;
    return true;
}

// The caller's text is put into the field first, so an earlier entry can be corrected. BtOkClick
// accepts whatever is typed in this mode, an empty text included.
bool TFormPasswordCheck::EnterPassword(QString& text) {
    mode_ = Mode::Enter;
    ShowNewPasswordFields(false, false);
    matches_ = nullptr;
    EdPassword->setText(text);
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    text = EdPassword->text();
    return true;
}

// A null `hint` hides the hint field, and then only the password is handed back. Both fields start
// empty, so two untouched fields agree and give an empty password.
bool TFormPasswordCheck::NewPassword(QString& password, QString* hint) {
    ApplyFormFontSize(*this);
    mode_ = Mode::New;
    matches_ = nullptr;
    setWindowTitle(Tr(38103, u"New password"));
    LbPassword->setText(Tr(38104, u"New password (leave both fields empty for none)"));
    ShowNewPasswordFields(true, hint != nullptr);
    EdPassword->clear();
    EdRepeat->clear();
    EdHint->setText(hint != nullptr ? *hint : QString());
    const bool accepted = Dialogs().ExecModal(*this) == QDialog::Accepted;
    // The title and label go back to the constructor's texts before the Cancel test, because the
    // other modes do not set them and would otherwise ask for a new password.
    setWindowTitle(Tr(15000, u"Password check"));
    LbPassword->setText(Tr(15001, u"Password"));
    if (!accepted) return false;
    password = EdPassword->text();
    if (hint != nullptr) *hint = EdHint->text();
    return true;
}

// The stored hint and the fields for a new password never show together. For example, (true,
// false) shows the repeat field without the hint editor, and (false, true) shows neither, since
// withHint counts only when `shown` is true.
void TFormPasswordCheck::ShowNewPasswordFields(bool shown, bool withHint) {
    LbHint->setVisible(!shown);
    LbRepeat->setVisible(shown);
    EdRepeat->setVisible(shown);
    LbHintText->setVisible(shown && withHint);
    EdHint->setVisible(shown && withHint);
}

void TFormPasswordCheck::ShowUserChoice(bool shown) {
    LbUser->setVisible(shown);
    CbUser->setVisible(shown);
}

void TFormPasswordCheck::BtOkClick() {
    if (mode_ == Mode::New) {
        // A password typed wrong once could never be typed again: both fields must agree.
        if (EdPassword->text() == EdRepeat->text()) {
            accept();
            return;
        }
        // The characters are hidden, so the user cannot see which field holds the slip; both are
        // typed again.
        EdPassword->clear();
        EdRepeat->clear();
        ShowWarningBox(this, mismatchText_);
        EdPassword->setFocus();
        return;
    }
    const int chosen = CbUser->currentIndex();
    // The tests for the matcher and the index come before the call, as calling an empty
    // std::function throws and an index of -1 has no user. In the other modes this is simply
    // false.
    const bool userMatches =
        mode_ == Mode::LogIn && userMatches_ && chosen >= 0 &&
        static_cast<std::size_t>(chosen) < users_.size() &&
        userMatches_(users_[static_cast<std::size_t>(chosen)].id, ToU16(EdPassword->text()));
    // Enter mode passes without a test, log-in mode by the chosen user's matcher and check mode by
    // matches_. Falling through means a wrong password.
    if (mode_ == Mode::Enter || userMatches ||
        (mode_ == Mode::Check && matches_ && matches_(ToU16(EdPassword->text())))) {
        accept();
        return;
    }
    EdPassword->clear();
    ShowWarningBox(this, invalidPasswordText_);
    EdPassword->setFocus();
}

// The dialog is reused and would otherwise open with the focus where the last use left it. In
// log-in mode too, typing starts in the password, since the first user is already chosen.
void TFormPasswordCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdPassword->setFocus();
}
