// The main window's panels and commands: switching panels, enabling commands, the Edit commands
// passed to the active panel, undo and redo, the dictionaries, import, settings, help and About.

#include "UnitMain.h"

#include "Basicutils.h"
#include "Clock.h"
#include "DataBaseAccess.h"
#include "DataFolderDialogs.h"
#include "DialogService.h"
#include "Localizationkit.h"
#include "MainCommands.h"
#include "PanelHost.h"
#include "PeriodSteps.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "ShellOpening.h"
#include "ShellWindows.h"
#include "TransactionEditorCommand.h"
#include "Translated.h"
#include "UnitAbout.h"
#include "UnitSynchronization.h"
#include "Unitapplicationsettings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

constexpr const char* kImportFilter =
    "Verodavo database (*.lgd)|*.lgd|Quicken Interchange Format (*.qif)|*.qif|Open Financial Exchange "
    "(*.ofx;*.qfx)|*.ofx;*.qfx|CSV files (*.csv)|*.csv|Text files (*.txt)|*.txt|All files (*.*)|*.*";

} // namespace

void TFormMain::ActivatePanel(int number) {
    activePanel_ = IsPanelNumber(number) ? number : -1;
    if (activePanel_ >= 0) GetSettings()->WriteInteger(settingsSection_, "ActivePanel", activePanel_);
    for (const PanelInfo& info : Panels()) {
        const bool active = info.number == activePanel_;
        Action(info.viewItemName)->setChecked(active);
        Action(info.buttonName)->setChecked(active);
        TPanelHost* host = PanelHost(info.number);
        host->setVisible(active);
        // Each panel is prepared once, before it is first shown.
        if (active) host->Attach(receiver_->Handle(), db_);
    }
    if (activePanel_ >= 0) PanelHost(activePanel_)->Activate();
    UpdatePanelCommands();
}

void TFormMain::RefreshActivePanel() {
    ActivatePanel(activePanel_);
    BtEditClick();
    KeepUndoKeysLive();
}

void TFormMain::EnableCommands(bool on) {
    const CommandEnabling enabling = CommandEnablingFor(on, CurrentUser(*db_));
    for (const PanelInfo& info : Panels())
        Action(info.buttonName)->setEnabled(enabling.dataCommands);
    for (const char* name : {"BtCurrencies", "BtAccounts", "BtCategories", "BtFamily", "BtPayee",
                             "BtProjects", "BtTags", "BtSettings"})
        Action(name)->setEnabled(enabling.dataCommands);
    for (QMenu* menu : {BtEdit, BtViewMode, BtDirectories, BtTools})
        menu->menuAction()->setEnabled(enabling.dataCommands);
    for (const char* name : {"BtSave", "BtSaveAs", "BtSyncNow", "BtSetPassword", "BtPrint"})
        Action(name)->setEnabled(enabling.dataCommands);
    for (QMenu* menu : {BtEdit, BtViewMode, BtDirectories, BtTools})
        for (QAction* item : menu->actions())
            item->setEnabled(enabling.dataCommands);
    Action("BtUsers")->setEnabled(enabling.userCommands);
    Action("BtMenuUsers")->setEnabled(enabling.userCommands);
    // The field names are shown to every user of the data base, so they are the administrator's.
    Action("BtExtraFields")->setEnabled(enabling.userCommands);
    Action("BtAutoSync")->setChecked(on && ReadSyncSetUp(DataBaseId(*db_)).automatic);
    UpdatePrintCommand();
    if (on) {
        BtEditClick();
        KeepUndoKeysLive();
    }
}

void TFormMain::ActionButtonClick(int code) {
    if (!IsOpen(*db_) || activePanel_ < 0) return;
    // Until the register fills the transactions and scheduler panels, their Add command opens the
    // transaction editor itself.
    constexpr int kAddCommand = 1;
    constexpr int kTransactionsPanel = 1;
    constexpr int kSchedulerPanel = 6;
    if (code == kAddCommand && PanelHost(activePanel_)->View() == nullptr &&
        (activePanel_ == kTransactionsPanel || activePanel_ == kSchedulerPanel)) {
        if (AddTransactionInEditor(this, activePanel_ == kSchedulerPanel) != 0) RefreshActivePanel();
        return;
    }
    PanelHost(activePanel_)->ExecuteCommand(code);
}

void TFormMain::BtEditClick() {
    const bool open = IsOpen(*db_);
    const std::int32_t undoKind = open ? UndoKind(*db_) : 0;
    const std::int32_t redoKind = open ? RedoKind(*db_) : 0;
    BtUndo->setText(ToQString(UndoRedoCaption(messages_.undo, messages_, undoKind)));
    BtUndo->setEnabled(undoKind != 0);
    BtRedo->setText(ToQString(UndoRedoCaption(messages_.redo, messages_, redoKind)));
    BtRedo->setEnabled(redoKind != 0);
    UpdatePanelCommands();
}

// Panels change the data base without passing through here, so items left disabled since the menu
// last showed would keep Ctrl+Z and Ctrl+Y dead after such a change. Outside the open menu the two
// items only carry their keys; their handlers look for a step themselves.
void TFormMain::KeepUndoKeysLive() {
    if (!IsOpen(*db_) || !BtEdit->menuAction()->isEnabled()) return;
    BtUndo->setEnabled(true);
    BtRedo->setEnabled(true);
}

void TFormMain::UpdatePanelCommands() {
    UpdateIntervalTexts();
    UpdatePrintCommand();
    UpdateEditItems();
}

void TFormMain::UpdateEditItems() {
    if (!IsOpen(*db_) || activePanel_ < 0) return;
    static constexpr std::pair<const char*, int> kEditItems[] = {
        {"BtAddEntry", 1},         {"BtCopyEntry", 2},    {"BtEditEntry", 3}, {"BtDeleteEntry", 4},
        {"BtPreviousInterval", 5}, {"BtNextInterval", 6}, {"BtSearch", 7},
    };
    const IMainPanel* view = PanelHost(activePanel_)->View();
    for (const auto& [name, code] : kEditItems)
        Action(name)->setEnabled(view == nullptr || view->CommandAvailable(code));
}

// The step commands name the step the shared period takes: "Next year" while a year is shown.
void TFormMain::UpdateIntervalTexts() {
    struct StepTexts {
        std::uint32_t previousId;
        const char16_t* previous;
        std::uint32_t nextId;
        const char16_t* next;
    };
    static constexpr StepTexts kTexts[] = {
        {21040, u"Previous day", 21041, u"Next day"},   {21042, u"Previous week", 21043, u"Next week"},
        {1023, u"Previous month", 1024, u"Next month"}, {21044, u"Previous quarter", 21045, u"Next quarter"},
        {21046, u"Previous year", 21047, u"Next year"}, {21048, u"Previous period", 21049, u"Next period"},
    };
    TPeriodStepKind kind = TPeriodStepKind::Month;
    if (IsOpen(*db_)) {
        const auto [first, last] = ShownPeriod(*db_);
        kind = StepKindOf({first, last});
    }
    const StepTexts& texts = kTexts[static_cast<std::size_t>(kind)];
    Action("BtPreviousInterval")->setText(Tr(texts.previousId, texts.previous));
    Action("BtNextInterval")->setText(Tr(texts.nextId, texts.next));
}

void TFormMain::BtUndoClick() {
    if (!IsOpen(*db_) || UndoKind(*db_) == 0) return;
    UndoStep(*db_);
    RefreshActivePanel();
    EndLogInOfGoneUser(); // a merge taken back or done again may take away the user logged in
}

void TFormMain::BtRedoClick() {
    if (!IsOpen(*db_) || RedoKind(*db_) == 0) return;
    RedoStep(*db_);
    RefreshActivePanel();
    EndLogInOfGoneUser(); // a merge taken back or done again may take away the user logged in
}

void TFormMain::BtCurrenciesClick() {
    if (!IsOpen(*db_)) return;
    ShellWindows().ShowCurrencies(this);
    RefreshActivePanel();
}

void TFormMain::BtAccountsClick() {
    if (!IsOpen(*db_)) return;
    ShellWindows().ShowAccounts(this);
    RefreshActivePanel();
}

void TFormMain::BtCategoriesClick(std::uint64_t kind) {
    if (!IsOpen(*db_)) return;
    ShellWindows().ShowCategories(this, kind == 0 ? kKindCategories : kind);
    RefreshActivePanel();
}

void TFormMain::BtImportClick() {
    if (!IsOpen(*db_)) return;
    const FileDialogResult chosen =
        Dialogs().ShowFileDialog(DataFolderFileRequest(this, FileDialogKind::Open, kImportFilter));
    if (!chosen.accepted || chosen.path.isEmpty()) return;
    // The file's content and extension choose the importer; the filter only where they tell nothing.
    switch (ImportChoiceForFile(ImportChoiceForFilter(chosen.filterIndex), QStringToPath(chosen.path))) {
    case ImportChoice::Binary:
        ShowWarningBox(this,
                       ToQString(messages_.importFailed) + QStringLiteral("\n\n") +
                           ToQString(Translate(19099, u"The file is neither a data base nor a statement "
                                                      u"of a known kind: it holds binary data.")));
        break;
    case ImportChoice::DataBase: {
        const DataBaseResult result = MergeWithFile(QStringToPath(chosen.path), {}, true);
        if (result != DataBaseResult::Done)
            ShowWarningBox(this, ToQString(messages_.importFailed) + QStringLiteral("\n\n") +
                                     ToQString(WithReason(ResultMessage(messages_, result),
                                                          LastFileReport(*db_).error)));
        else
            ShowInformationBox(this, ToQString(messages_.importComplete));
        break;
    }
    case ImportChoice::Qif:
        ShellWindows().ImportStatement(this, StatementImporter::Qif, chosen.path);
        break;
    case ImportChoice::Ofx:
        ShellWindows().ImportStatement(this, StatementImporter::Ofx, chosen.path);
        break;
    case ImportChoice::Csv:
        ShellWindows().ImportStatement(this, StatementImporter::Csv, chosen.path);
        break;
    case ImportChoice::Text:
        ShellWindows().ImportStatement(this, StatementImporter::Text, chosen.path);
        break;
    }
    RefreshActivePanel();
}

void TFormMain::BtSettingsClick() {
    TFormApplicationSettings dialog(this);
    if (!dialog.Execute()) return;
    LocalizeMainWindow();
    RefreshActivePanel();
}

void TFormMain::BtOpenUpdatesPageClick() {
    GetSettings()->SetLastUpdatesCheck(Today());
    if (AskYesNo(this, ToQString(messages_.checkForUpdates), MessageButton::No))
        OpenForUser(this, OpenUpdatePage);
}

void TFormMain::BtAboutClick() {
    TAboutBox about(this);
    Dialogs().ExecModal(about);
}
