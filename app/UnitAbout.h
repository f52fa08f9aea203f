#pragma once

// The About box: the program's icon, name and full version, the copyright line, a link to the
// home page and the translator's credit from the language file.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* owner);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* LbVersion;
    QLabel* Copyright;
    QLabel* LbRightsReserved;
    QLabel* CompanyURL;
    QLabel* LbTranslation;
    QLabel* LbTranslatorName;
    QPushButton* BtOk;

    void reject() override;

private:
    void CompanyURLClick();
};

// The address behind the About box's link.
QString HomePageLink();
