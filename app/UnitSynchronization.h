#pragma once

// Where the other copy of the open data base lies, which Sync now merges with both ways, and
// whether the program synchronises by itself when the data base is opened and closed. Kept per
// data base in the settings' section Synchronization.

#include <QDialog>

#include <cstdint>
#include <filesystem>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The synchronisation of one data base as the settings keep it.
struct TSyncSetUp {
    bool enabled = false;
    std::filesystem::path otherCopy; // empty: none set up
    bool automatic = false;
};
TSyncSetUp ReadSyncSetUp(std::uint64_t dataBaseId);
void WriteSyncSetUp(std::uint64_t dataBaseId, const TSyncSetUp& setUp);

class TFormSynchronization final : public QDialog {
    Q_OBJECT

public:
    explicit TFormSynchronization(QWidget* owner);

    // Edits the set-up of the data base whose file is `openFile`; true when the user stored it.
    bool Execute(std::uint64_t dataBaseId, const std::filesystem::path& openFile, bool automatic);

    QLineEdit* EdOtherCopy;
    QPushButton* BtBrowse;
    QCheckBox* CbAutomatic;
    QPushButton* BtOk;
    QPushButton* BtCancel;

    void BtBrowseClick();

private:
    void BtOkClick();
    // The box can act only with another copy named: without one it shows unticked and keeps the
    // choice for when a copy is named.
    void ShowAutomaticChoice();

    std::filesystem::path openFile_;
    bool automaticWanted_ = false;
};
