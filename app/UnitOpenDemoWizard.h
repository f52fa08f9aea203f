#pragma once

// The start-up choice on a start without a file argument: open the demo data base or create a
// new file.

#include <QDialog>

class QCheckBox;
class QCommandLinkButton;

class TFormOpenDemoWizard final : public QDialog {
    Q_OBJECT

public:
    explicit TFormOpenDemoWizard(QWidget* owner);

    // True when the user chose to create a new file; any other way of closing means the demo.
    bool Execute();

    QCommandLinkButton* BtOpenDemo;
    QCommandLinkButton* BtCreate;
    QCheckBox* CBOpenThisDialog;
};
