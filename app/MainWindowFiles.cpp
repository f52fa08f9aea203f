// The main window's file commands: opening, saving, Save as, New, merging and synchronising,
// auto-save and the close query.

#include "UnitMain.h"

#include "Basicutils.h"
#include "Clock.h"
#include "DataBaseAccess.h"
#include "DataFolderDialogs.h"
#include "DialogService.h"
#include "PanelHost.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "ShellWindows.h"
#include "StartModes.h"
#include "StartupRules.h"
#include "StoredPaths.h"
#include "SymbolicIcons.h"
#include "TextEncoding.h"
#include "Translated.h"
#include "UnitDownloadRates.h"
#include "UnitNewBaseWizard.h"
#include "UnitPasswordCheck.h"
#include "UnitSynchronization.h"
#include "Utils.h"
#include "WaitCursor.h"
#include "WindowGeometry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

namespace {

// How soon a due auto-save looks again whether the modal window it waits for is closed.
constexpr int kAutoSaveRetryInterval = 2000;

} // namespace

// Shows an activity in the caption while it lives, painted at once, and puts the old caption back.
class TFormMain::CaptionActivity {
public:
    CaptionActivity(TFormMain& window, const std::u16string& activity)
        : window_(window), caption_(window.windowTitle()) {
        window_.setWindowTitle(ToQString(DecoratedCaption(ToU16(caption_), activity)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~CaptionActivity() { window_.setWindowTitle(caption_); }
    CaptionActivity(const CaptionActivity&) = delete;
    CaptionActivity& operator=(const CaptionActivity&) = delete;

private:
    TFormMain& window_;
    QString caption_;
};

bool TFormMain::AskCloseAnyway(DataBaseResult code) {
    // The question names the file and the reason, so the user can tell what would be lost.
    return AskYesNo(this,
                    ToQString(messages_.saveFailedCloseAnyway) + QStringLiteral("\n\n") +
                        ToQString(FailureText(messages_, code, TextFromPath(FileNameOf(*db_)),
                                              LastFileReport(*db_).error)),
                    MessageButton::No);
}

void TFormMain::ShowSaveFailure(DataBaseResult code, const std::filesystem::path& path) {
    ShowErrorBox(this,
                 ToQString(messages_.saveFailed) + QStringLiteral("\n") +
                     ToQString(FailureText(messages_, code, TextFromPath(path), LastFileReport(*db_).error)));
}

void TFormMain::ShowSaveOutcome(DataBaseResult code, const std::filesystem::path& path) {
    if (code != DataBaseResult::Done) {
        ShowSaveFailure(code, path);
        return;
    }
    // Saved, but no longer the file its owner or group could open: said once, when it happens.
    const std::u16string lost = OwnershipText(messages_, LastFileReport(*db_), TextFromPath(path));
    if (!lost.empty()) ShowWarningBox(this, ToQString(lost));
}

void TFormMain::OpenDataBase(const std::filesystem::path& path, bool demo) {
    // The open data base stays until the new one is known to open: a file that turns out to be
    // unreadable leaves the user with what he had, and is not copied among the backups.
    // The trial open already upgrades an older file; the message about its copy still belongs here.
    bool upgraded = false;
    if (!path.empty()) {
        DataBaseResult tried = DataBaseResult::Done;
        TFileReport report;
        {
            WaitCursor wait;
            tried = TryOpenFile(path, &report);
        }
        upgraded = tried == DataBaseResult::Upgraded;
        if (tried != DataBaseResult::Done && !upgraded) {
            ShowErrorBox(this, ToQString(FailureText(messages_, tried, TextFromPath(path), report.error)));
            ApplyOpenState();
            return;
        }
    }
    if (IsOpen(*db_)) {
        const DataBaseResult closed = CloseFile(*db_, false);
        if (closed != DataBaseResult::Done && !AskCloseAnyway(closed)) return;
    }
    BackupOnOpen(path);
    DataBaseResult code = OpenFile(*db_, path);
    if (code == DataBaseResult::Upgraded || (code == DataBaseResult::Done && upgraded)) {
        std::filesystem::path backup = path;
        backup += ".backup";
        ShowPlainMessage(this, ToQString(messages_.upgraded) + QStringLiteral("\n") + PathToQString(backup));
        code = DataBaseResult::Done;
    }
    if (code == DataBaseResult::Done) {
        auto* settings = GetSettings();
        settings->AddRecentFile(path);
        RebuildReopenMenu();
        settings->SetLastOpened(PathFromText(StoredTextOfPath(path, GetDataFolder())));
        if (!AskLogIn()) (void)CloseFile(*db_, true); // nothing of it was changed yet, so nothing to save
    } else if (!path.empty()) {
        ShowErrorBox(this,
                     ToQString(FailureText(messages_, code, TextFromPath(path), LastFileReport(*db_).error)));
    }

    if (IsOpen(*db_) && demo) {
        // The demo shows this month, whatever period it was saved with.
        const MonthRange month = MonthAround(Today());
        SetShownPeriod(*db_, month.first, month.last);
    }
    ApplyOpenState();
    if (IsOpen(*db_)) ShowStatus({});
    SyncAutomatically();
}

bool TFormMain::AskLogIn() {
    TFormPasswordCheck prompt(this);
    std::uint64_t user = 0;
    bool passed = false;
    // Where the data base has users, whoever opens it says who he is and gives his password.
    if (const std::vector<TLogInUser> users = LogInUsers(*db_); !users.empty()) {
        std::vector<TFormPasswordCheck::TUserChoice> choices;
        for (const TLogInUser& choice : users)
            choices.push_back({choice.id,
                               choice.id == 0 ? ToQString(messages_.administrator) : ToQString(choice.name),
                               ToQString(choice.hint)});
        passed = prompt.LogInUser(
            choices,
            [this](std::uint64_t id, const std::u16string& typed) { return IsUserPassword(*db_, id, typed); },
            user);
    } else {
        passed = prompt.CheckPassword(
            HasPassword(*db_), [this](const std::u16string& typed) { return IsPassword(*db_, typed); },
            ToQString(PasswordHint(*db_)));
    }
    return passed && LogIn(*db_, user);
}

void TFormMain::EndLogInOfGoneUser() {
    // The program ends anyway: the close saves what he entered.
    if (closing_ || !IsOpen(*db_) || !LoggedInUserGone(*db_)) return;
    // Removed on the other copy, he is nobody here: he may not go on with the rights he had, nor
    // add what would belong to no user. What he entered is in the data base and stays.
    ShowWarningBox(this, Tr(38290, u"Your user was removed on the other copy of the data base. What you "
                                   u"entered is kept. Log in again to go on."));
    while (LoggedInUserGone(*db_)) {
        if (AskLogIn()) break;
        // Nobody logs in: what he entered is saved before the data base closes.
        const DataBaseResult closed = CloseFile(*db_, false);
        if (closed == DataBaseResult::Done || AskCloseAnyway(closed)) {
            if (IsOpen(*db_)) (void)CloseFile(*db_, true);
            break;
        }
    }
    ApplyOpenState();
}

void TFormMain::ApplyOpenState() {
    const QString title = ToQString(ClosedCaption(ToU16(applicationTitle_), GetVersionText(false)));
    if (IsOpen(*db_)) {
        std::u16string user = CurrentUserName(*db_);
        if (user.empty()) user = messages_.administrator;
        setWindowTitle(ToQString(OpenCaption(ToU16(applicationTitle_), GetVersionText(false),
                                             TextFromPath(FileNameOf(*db_)), user)));
        AutoSaveTimer->start();
        ActivatePanel(1);
    } else {
        setWindowTitle(title);
        AutoSaveTimer->stop();
        ActivatePanel(-1);
    }
    EnableCommands(IsOpen(*db_));
}

void TFormMain::RebuildReopenMenu() {
    ClearMenu(*BtReopenMenu);
    const std::vector<std::filesystem::path> files = GetSettings()->GetRecentFiles();
    if (files.empty()) {
        QAction* none = AddMenuItem(*BtReopenMenu, QStringLiteral("OpenNone"), QStringLiteral("<none>"));
        none->setEnabled(false);
        return;
    }
    int number = 0;
    for (const std::filesystem::path& file : files) {
        const QString path = PathToQString(file);
        QAction* item =
            AddMenuItem(*BtReopenMenu, QStringLiteral("OpenLast_%1").arg(number++), path, 0,
                        [this](QAction& chosen) { OpenDataBase(QStringToPath(chosen.toolTip()), false); });
        item->setToolTip(path);
        item->setIcon(SymbolicIcon(QStringLiteral("document-open-recent-symbolic")));
    }
    QAction* clear =
        AddMenuItem(*BtReopenMenu, QStringLiteral("ClearLastOpened"), Tr(17, u"Clear"), 0, [this](QAction&) {
            GetSettings()->ClearRecentFiles();
            RebuildReopenMenu();
        });
    clear->setIcon(SymbolicIcon(QStringLiteral("edit-clear-all-symbolic")));
}

void TFormMain::BtOpenBaseClick() {
    const FileDialogResult chosen =
        Dialogs().ShowFileDialog(DataFolderFileRequest(this, FileDialogKind::Open, kDataBaseFilter));
    if (chosen.accepted && !chosen.path.isEmpty()) OpenDataBase(QStringToPath(chosen.path), false);
}

void TFormMain::BtSaveClick() {
    DataBaseResult code = DataBaseResult::Done;
    (void)TakeSavedOverCounts(*db_); // what earlier saves took in was no news of this one
    {
        WaitCursor wait;
        CaptionActivity activity(*this, messages_.saving);
        code = SaveFile(*db_, true);
    }
    ShowSaveOutcome(code, FileNameOf(*db_));
    ShowStatus(code == DataBaseResult::Done ? SavedOverAnotherWriterText() : std::u16string());
    RefreshActivePanel();
    EndLogInOfGoneUser();
}

std::u16string TFormMain::SavedOverAnotherWriterText(bool* tookIn) {
    // Another program saved the file since it was read here: the save took its work in first, and
    // the panels show entries the user did not make.
    const TMergeCounts merged = TakeSavedOverCounts(*db_);
    if (tookIn != nullptr) *tookIn = merged.any;
    if (merged.added == 0 && merged.changed == 0) return {};
    return SyncOutcomeText(messages_, TextFromPath(FileNameOf(*db_)), merged.added, merged.changed);
}

void TFormMain::AutoSaveTimerTimer() {
    if (!IsOpen(*db_)) return;
    if (QApplication::activeModalWidget() != nullptr) {
        // The save merges what another writer saved meanwhile, which can take away an account or a
        // category that an open editor or import preview is about to book into: it waits until
        // the window is closed.
        if (!autoSaveWaiting_) {
            autoSaveWaiting_ = true;
            QTimer::singleShot(kAutoSaveRetryInterval, this, [this] {
                autoSaveWaiting_ = false;
                AutoSaveTimerTimer();
            });
        }
        return;
    }
    DataBaseResult code = DataBaseResult::Done;
    (void)TakeSavedOverCounts(*db_);
    {
        WaitCursor wait;
        CaptionActivity activity(*this, messages_.autosaving);
        code = SaveFile(*db_, true);
    }
    bool tookIn = false;
    ShowStatus(code == DataBaseResult::Done ? SavedOverAnotherWriterText(&tookIn) : std::u16string());
    // What came in is shown at once, as after Sync now: the open panel would show the rows and
    // balances of before until the next change of view. A save that took nothing in leaves the
    // panel as the user left it.
    if (tookIn) RefreshActivePanel();
    if (code != DataBaseResult::Done || !OwnershipText(messages_, LastFileReport(*db_), u"").empty()) {
        // One report at a time: the next try waits until this one is read.
        AutoSaveTimer->stop();
        ShowSaveOutcome(code, FileNameOf(*db_));
        if (IsOpen(*db_)) AutoSaveTimer->start();
    }
    EndLogInOfGoneUser();
}

void TFormMain::BtSaveAsClick() {
    if (!IsOpen(*db_)) return;
    if (saveAsFileName_.isEmpty()) saveAsFileName_ = PathToQString(FileNameOf(*db_));
    FileDialogRequest request = DataFolderFileRequest(this, FileDialogKind::Save, kDataBaseFilter);
    request.fileName = saveAsFileName_;
    const FileDialogResult chosen = Dialogs().ShowFileDialog(request);
    if (!chosen.accepted || chosen.path.isEmpty()) return;
    saveAsFileName_ = chosen.path;
    const std::filesystem::path path = PathFromText(WithDataFileExtension(ToU16(chosen.path)));
    std::error_code error;
    if (std::filesystem::equivalent(path, FileNameOf(*db_), error)) {
        // The dialog offers the open file's own name first. A copy written over it would drop what
        // another program or computer saved there meanwhile: it is saved as Save does.
        BtSaveClick();
        return;
    }
    DataBaseResult code = DataBaseResult::Done;
    {
        WaitCursor wait;
        code = SaveCopyAs(*db_, path);
    }
    if (code != DataBaseResult::Done) ShowSaveFailure(code, path);
}

void TFormMain::BtNewBaseClick() {
    if (IsOpen(*db_)) {
        const DataBaseResult saved = SaveFile(*db_, false);
        if (saved != DataBaseResult::Done && !AskCloseAnyway(saved)) return;
    }
    TFormNewBaseWizard wizard(this);
    QString fileName;
    const bool wasOpen = IsOpen(*db_);
    if (!wizard.Execute(fileName)) {
        // A wizard that failed half way has closed the data base it replaced.
        if (IsOpen(*db_) != wasOpen) ApplyOpenState();
        return;
    }
    OpenDataBase(QStringToPath(fileName), false);
    // Without a rate service set up, a download could only fail: the new data base opens quietly.
    if (IsOpen(*db_) && RateServiceSetUp()) ShellWindows().DownloadRates(this, true);
}

DataBaseResult TFormMain::MergeWithFile(const std::filesystem::path& file, const std::u16string& password,
                                        bool importOnly) {
    if (file.empty()) return DataBaseResult::Done;
    DataBaseResult result = DataBaseResult::Done;
    {
        WaitCursor wait;
        std::error_code error;
        if (!std::filesystem::exists(file, error) && !importOnly) return StartSyncCopy(*db_, file);
        // The merge is one undo step of its own, opened by its first change.
        result = MergeWith(*db_, file, password, importOnly);
    }
    if (result == DataBaseResult::WrongPassword) {
        TFormPasswordCheck prompt(this);
        QString typed;
        if (!prompt.EnterPassword(typed)) return DataBaseResult::WrongPassword;
        return MergeWithFile(file, ToU16(typed), importOnly);
    }
    return result;
}

bool TFormMain::SyncSetUp() const {
    return IsOpen(*db_) && ReadSyncSetUp(DataBaseId(*db_)).enabled;
}

void TFormMain::BtSyncNowClick() {
    if (!IsOpen(*db_)) return;
    const TSyncSetUp setUp = ReadSyncSetUp(DataBaseId(*db_));
    // Without a set-up synchronisation this runs the automatic synchronisation command, which
    // asks for the other copy first.
    if (!setUp.enabled) {
        BtAutoSyncClick();
        return;
    }
    std::error_code error;
    if (!setUp.otherCopy.empty() && std::filesystem::equivalent(setUp.otherCopy, FileNameOf(*db_), error)) {
        // The other copy opened here itself (the stick's copy on this computer): merging it into
        // itself would report a synchronisation that never met the other copy.
        ShowStatus(ToU16(Tr(38174, u"The other copy must be another file than the open data base.")));
        return;
    }
    DataBaseResult result = DataBaseResult::Done;
    const std::uint32_t stepBefore = UndoStepNumber(*db_);
    {
        CaptionActivity activity(*this, messages_.synchronizing);
        result = MergeWithFile(setUp.otherCopy, SyncPassword(*db_), false);
    }
    // The message names the other copy, which may be on a stick that is not plugged in or in a
    // folder that is gone, so that the user sees which file to look at.
    // The news of an earlier synchronisation that went well must not stand beside this failure.
    if (result != DataBaseResult::Done) statusBar()->clearMessage();
    if (result != DataBaseResult::Done)
        ShowWarningBox(this, ToQString(messages_.synchronizationFailed) + QStringLiteral("\n\n") +
                                 ToQString(FailureText(messages_, result, TextFromPath(setUp.otherCopy),
                                                       LastFileReport(*db_).error)));
    else if (!setUp.otherCopy.empty()) {
        const TMergeCounts merged = MergedSince(*db_, stepBefore);
        ShowStatus(SyncOutcomeText(messages_, TextFromPath(setUp.otherCopy), merged.added, merged.changed));
    }
    RefreshActivePanel();
    EndLogInOfGoneUser();
}

void TFormMain::ShowStatus(std::u16string text) {
    const TConflictNames conflicts = TakeConflictNames(*db_);
    const TJoinedCounts joined = TakeJoinedCounts(*db_);
    for (const std::u16string& news :
         {JoinedAdditionsText(messages_, joined.bookings, joined.namesakes, joined.keptAsSplit),
          ConflictCopiesText(messages_, conflicts.merged, conflicts.moved, conflicts.refused,
                             conflicts.notMoved, conflicts.moveError, conflicts.newer)})
        if (!news.empty()) text += (text.empty() ? u"" : u" ") + news;
    if (!text.empty()) statusBar()->showMessage(ToQString(text));
}

bool TFormMain::FormCloseQuery() {
    closing_ = true;
    SyncAutomatically();
    closing_ = false;
    bool canClose = true;
    {
        CaptionActivity activity(*this, messages_.saving);
        if (const DataBaseResult saved = SaveFile(*db_, true); saved != DataBaseResult::Done)
            canClose = AskCloseAnyway(saved);
    }
    if (!canClose) return false;
    for (TPanelHost* panel : panels_)
        panel->SaveState();
    (void)CloseFile(*db_, true); // saved above, or the user chose to close anyway
    AutoSaveTimer->stop();
    auto* settings = GetSettings();
    StoreWindowSettings(
        *this, [settings](std::string_view key, int value) { settings->WriteInteger("Main", key, value); });
    return true;
}
