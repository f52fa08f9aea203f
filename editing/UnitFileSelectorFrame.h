#pragma once
// The list of files attached to an entry: added through the open-file dialog, removed, opened
// through the desktop, and kept as one attached-files text.

#include "AttachedFiles.h"
#include "Messages.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

class TFrameFileSelector final : public QWidget {
    Q_OBJECT

public:
    struct FileInfo {
        QString path;
        QString name;
        QString folder;
        QIcon icon;
        bool exists = false;
        // False for a path that was not looked at on disk (not local); it is then not marked missing.
        bool probed = false;
    };

    explicit TFrameFileSelector(QWidget* parent = nullptr);

    void Initialize(const WindowHandle& owner);
    void SetFilesText(const QString& text);
    QString GetFilesText() const;
    void AddFile(const QString& path);
    int GetPreferredHeight() const;
    void RefreshList();
    void UpdateButtons();

    // The data-base folder and the program's file-system root; taken from the open data base and
    // the program's place unless set.
    void SetPlaces(const AttachedFiles::Places& places) {
        places_ = places;
        placesSet_ = true;
    }
    AttachedFiles::Places Places() const;

    int FileCount() const { return static_cast<int>(files_.size()); }
    const std::vector<FileInfo>& Files() const { return files_; }
    QString MissingFileText() const { return missingText_; }

    // The user's actions.
    void BtAddClick();
    void BtDelClick();
    void FilesListDblClick();
    void BtOpenFolderClick();

    QListWidget* FilesList() const { return filesList_; }
    QLabel* FilesLabel() const { return lbFiles_; }
    QToolButton* DelButton() const { return btDel_; }
    QToolButton* OpenFolderButton() const { return btOpenFolder_; }

private:
    const FileInfo* FocusedFile() const;

    std::vector<FileInfo> files_;
    // The text SetFilesText was given and the paths it made of it: while the list holds just
    // those, the text goes back as stored, in the form an older version or another system wrote.
    QString storedText_;
    std::vector<QString> shownPaths_;
    QString missingText_;
    WindowHandle owner_;
    AttachedFiles::Places places_;
    bool placesSet_ = false;

    QLabel* lbFiles_ = nullptr;
    QToolButton* btAdd_ = nullptr;
    QToolButton* btDel_ = nullptr;
    QToolButton* btOpenFolder_ = nullptr;
    QListWidget* filesList_ = nullptr;
};
