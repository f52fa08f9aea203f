#pragma once

// The names of the transaction's three custom fields: the first text field, the yes/no mark and
// the second text field, as the editor, the filter bar and the lists caption them.

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;
class TDataBase;

class TFormExtraFields final : public QDialog {
    Q_OBJECT

public:
    explicit TFormExtraFields(QWidget* owner);

    // True when the user changed a name and it was stored.
    bool Execute(TDataBase& db);

    std::array<QLineEdit*, 3> EdNames{};
    QPushButton* BtOk;
    QPushButton* BtCancel;

private:
    void BtOkClick();
};
