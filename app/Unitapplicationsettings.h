#pragma once

// The application settings: language, date pattern, number characters, first day of the week,
// font size, tool bar captions and the automatic backup. The dialog only writes the settings
// (and the open data base's first day of the week); the main window applies them afterwards.

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormApplicationSettings final : public QDialog {
    Q_OBJECT

public:
    explicit TFormApplicationSettings(QWidget* owner);

    // True on OK, after the choices were stored; Cancel stores nothing.
    bool Execute();
    void Localize();

    QGroupBox* GBView;
    QLabel* LbLanguage;
    QComboBox* CBLanguage;
    QLabel* LbDateFormat;
    QComboBox* CBDateFormat;
    QLabel* LbDateFormatExample;
    QLabel* LbDecimalSeparator;
    QComboBox* CBDecimalSeparator;
    QLabel* LbThousandSeparator;
    QComboBox* CBThousandSeparator;
    QLabel* LbFirstDayOfWeek;
    QComboBox* CBFirstDayOfWeek;
    QLabel* LbFontSize;
    QComboBox* CBFontSize;
    QCheckBox* CBToolbarMenuCaptions;
    QGroupBox* GBDataBase;
    QCheckBox* CBBackup;
    QComboBox* CBBackupTime;
    QLineEdit* EdBackupFolder;
    QAction* BtBrowseBackupFolder;
    QPushButton* BtOk;
    QPushButton* BtCancel;

private:
    void CBDateFormatChange();
    void EdBackupFolderRightButtonClick();
    void StoreChoices();

    QString folderPickerTitle_;
};
