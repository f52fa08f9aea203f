#pragma once

// Creates a new data-base file: empty (from the template of the user's language) or as a copy of
// chosen parts of the open data base.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TFormNewBaseWizard final : public QDialog {
    Q_OBJECT

public:
    explicit TFormNewBaseWizard(QWidget* owner);

    // True when a new file was made; its name is then in `fileName`.
    bool Execute(QString& fileName);

    QRadioButton* RBCreateEmpty;
    QRadioButton* RBCopy;
    QCheckBox* CBAccounts;
    QCheckBox* CBCurrencies;
    QCheckBox* CBCategories;
    QCheckBox* CBUsers;
    QPushButton* BtOk;
    QPushButton* BtCancel;

private:
    void RBCopyClick();
};
