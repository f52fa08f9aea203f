#pragma once

// Asks for one line of text under a caption the caller chooses.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormTextInput final : public QDialog {
    Q_OBJECT

public:
    explicit TFormTextInput(QWidget* owner);

    // True on OK with the edited text in `text`; otherwise `text` stays as it was.
    bool Execute(const QString& caption, QString& text);

    QLineEdit* EdText;
    QPushButton* BtOk;
    QPushButton* BtCancel;
};
