#pragma once

// The prompt for a data-base password: in check mode only the right password opens the data
// base; in log-in mode a user is chosen as well and his own password opens it; in enter mode any text is
// handed back (the password of another file being merged); in new-password mode a new password is typed
// twice, with an optional hint.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormPasswordCheck final : public QDialog {
    Q_OBJECT

public:
    // Answers whether a typed text is the password; the data base compares against its stored
    // hash, so the clear text is never kept or compared here.
    using PasswordMatcher = std::function<bool(const std::u16string& typed)>;

    // The same for the password of the chosen user (0 the administrator).
    using UserPasswordMatcher = std::function<bool(std::uint64_t userId, const std::u16string& typed)>;

    // One user the log-in offers.
    struct TUserChoice {
        std::uint64_t id = 0;
        QString name;
        QString hint;
    };

    explicit TFormPasswordCheck(QWidget* owner);

    // True when the right password was typed, or at once when the data base has none.
    bool CheckPassword(bool passwordSet, const PasswordMatcher& matches, const QString& hint);
    // The user is chosen from the list, starting at its first, and his password is checked (a user
    // without one types nothing). True with the chosen user in `userId`; on Cancel false.
    bool LogInUser(const std::vector<TUserChoice>& users, const UserPasswordMatcher& matches,
                   std::uint64_t& userId);
    // True on OK, with the typed text in `text`; on Cancel `text` is left as it was.
    bool EnterPassword(QString& text);
    // True on OK, with the new password (empty: none) typed the same in both fields; `hint`, when
    // given, is shown for editing and receives the edited hint. On Cancel nothing is changed.
    bool NewPassword(QString& password, QString* hint);

    QLabel* LbUser;
    QComboBox* CbUser;
    QLabel* LbPassword;
    QLineEdit* EdPassword;
    QLabel* LbHint;
    QLabel* LbRepeat;
    QLineEdit* EdRepeat;
    QLabel* LbHintText;
    QLineEdit* EdHint;
    QPushButton* BtOk;
    QPushButton* BtCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Mode { Check, LogIn, Enter, New };
    void ShowNewPasswordFields(bool shown, bool withHint);
    void ShowUserChoice(bool shown);
    void BtOkClick();

    Mode mode_ = Mode::Check;
    PasswordMatcher matches_;
    UserPasswordMatcher userMatches_;
    std::vector<TUserChoice> users_;
    QString invalidPasswordText_;
    QString mismatchText_;
};
