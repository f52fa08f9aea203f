#pragma once

// The program's one window: tool bar, menus, the eight panels, the file commands and auto-save.

#include "MainWindowTexts.h"
#include "Messages.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class ImageList;
class QAction;
class QActionGroup;
class QLockFile;
class QPrinter;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TDataBase;
class TPanelHost;

class TFormMain final : public QMainWindow {
    Q_OBJECT

public:
    // `arguments` are the command-line arguments after the program's name.
    explicit TFormMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The start-up sequence, run once at the first activation; later calls do nothing.
    void FormActivate();
    void LocalizeMainWindow();

    // Files (opening, saving, closing).
    void OpenDataBase(const std::filesystem::path& path, bool demo);
    // Asks who works with the open data base and logs him in; false when nobody did.
    bool AskLogIn();
    // After a merge that removed the user logged in: tells him, and asks for a log-in again;
    // without one the data base is saved and closed.
    void EndLogInOfGoneUser();
    [[nodiscard]] DataBaseResult MergeWithFile(const std::filesystem::path& file,
                                               const std::u16string& password, bool importOnly);
    void RebuildReopenMenu();
    void BtOpenBaseClick();
    void BtSaveClick();
    void BtSaveAsClick();
    void BtNewBaseClick();
    void BtSyncNowClick();
    void AutoSaveTimerTimer();
    // The close query: false keeps the window open.
    bool FormCloseQuery();

    // Panels and commands.
    void ActivatePanel(int number);
    void RefreshActivePanel();
    void EnableCommands(bool on);
    int ActivePanel() const { return activePanel_; }
    TPanelHost* PanelHost(int number) const;
    void ActionButtonClick(int code);
    void BtEditClick();
    void KeepUndoKeysLive();
    // The Edit commands follow what the active panel can do now.
    void UpdatePanelCommands();
    // The Edit items as the active panel's CommandAvailable answers.
    void UpdateEditItems();
    void UpdateIntervalTexts();
    // A synchronisation is set up for the open data base.
    bool SyncSetUp() const;
    void BtUndoClick();
    void BtRedoClick();
    void BtCurrenciesClick();
    void BtAccountsClick();
    void BtCategoriesClick(std::uint64_t kind);
    void BtImportClick();
    void BtSettingsClick();
    void BtOpenUpdatesPageClick();
    void BtAboutClick();

    // Tools and the commands around users and files.
    void BtSetPasswordClick();
    void BtUsersClick();
    void BtExtraFieldsClick();
    void BtExportClick();
    void BtPrintClick();
    void BtMenuReconciliationClick();
    void BtSynchronizeClick();
    void BtAutoSyncClick();
    // Print follows whether the active panel shows a list.
    void UpdatePrintCommand();
    // Runs Sync now when the open data base synchronises by itself.
    void SyncAutomatically();
    // The printer the print dialog sets up; tests point it at a file.
    QPrinter& Printer();

    // Controls, by the names the window's parts are known by.
    QToolBar* ToolBar1;
    QTimer* AutoSaveTimer;
    QMenu* BtFile;
    QMenu* BtReopenMenu;
    QMenu* BtEdit;
    QMenu* BtViewMode;
    QMenu* BtDirectories;
    QMenu* BtTools;
    QMenu* BtHelpMenu;
    QAction* BtUndo;
    QAction* BtRedo;

    QAction* Action(const char* name) const;
    QToolButton* ToolButton(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildToolBar();
    void BuildMenus();
    void BuildPanels();
    void BuildIconLists();
    QAction* AddToolAction(const char* name, const char* icon, int tag);
    void ApplyOpenState();
    // Sets the caption to the activity, lets it paint, and puts the old caption back when done.
    class CaptionActivity;
    void ShowSaveFailure(DataBaseResult code, const std::filesystem::path& path);
    // The failure of a save, or what a save that succeeded could not keep of the file.
    void ShowSaveOutcome(DataBaseResult code, const std::filesystem::path& path);
    bool AskCloseAnyway(DataBaseResult code);
    // Shows the text in the status bar, with what became of conflict copies of a sync service.
    void ShowStatus(std::u16string text);
    // What a plain save took in of another program's save of the file, for the status line; empty
    // when it took nothing.
    std::u16string SavedOverAnotherWriterText(bool* tookIn = nullptr);

    QStringList arguments_;
    bool started_ = false;
    bool maximizedApplied_ = false;
    bool autoSaveWaiting_ = false; // a due auto-save waits for a modal window to close
    bool closing_ = false;         // the window closes: a removed user is not asked to log in again
    TDataBase* db_ = nullptr;
    int activePanel_ = -1;
    std::string settingsSection_ = "MainSettings";
    MainMessageTable messages_;
    QString applicationTitle_;
    QString saveAsFileName_;
    std::array<TPanelHost*, 8> panels_{};
    QActionGroup* panelButtons_ = nullptr;
    QActionGroup* panelViewItems_ = nullptr;
    std::unique_ptr<ImageList> categoriesIcons24_;
    std::unique_ptr<ImageList> categoriesIcons32_;
    std::unique_ptr<QLockFile> desktopLock_;
    std::unique_ptr<QPrinter> printer_;
    TMessageReceiver* receiver_ = nullptr;
};
