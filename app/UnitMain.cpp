/*
 * Builds the main window and carries the program from construction to its first open file. The
 * constructor creates settings and data base, then the controls, almost all without captions;
 * LocalizeMainWindow later finds the actions by object name and gives them their texts. The first
 * show or activation leads to FormActivate, which runs its sequence once: language, first-launch
 * settings or update reminder, then the choice of a file. Tool buttons, View items and panel hosts
 * are tied together by one panel number, kept in the actions' tags and used as the index into
 * panels_. The destructor releases things by hand, because the panels must go before the data base
 * and the settings.
 */
#include "UnitMain.h"

#include "Basicutils.h"
#include "Clock.h"
#include "DataBaseAccess.h"
#include "DirectoryForms.h"
#include "FormFonts.h"
#include "ImageList.h"
#include "Logger.h"
#include "MainCommands.h"
#include "MenuMnemonics.h"
#include "PanelHost.h"
#include "ProgramWindows.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "ShellOpening.h"
#include "ShellWindows.h"
#include "StartModes.h"
#include "StartupRules.h"
#include "SymbolicIcons.h"
#include "Translated.h"
#include "UnitBudgetViewFrame.h"
#include "UnitCalendarView.h"
#include "UnitEventsView.h"
#include "UnitLoansViewFrame.h"
#include "UnitOpenDemoWizard.h"
#include "UnitReportsView.h"
#include "UnitSchedulerView.h"
#include "UnitTodayView.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"
#include "Unitapplicationsettings.h"
#include "Utils.h"
#include "WindowGeometry.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLockFile>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>

namespace {

// The settings file is named after the program.
constexpr const char* kSettingsFileName = "verodavo.ini";
// Marks a running desktop copy of the program for whoever wants to know; nothing tests it.
constexpr const char* kDesktopLockName = "5d0c2f6e-8b1a-4f3e-9c47-2a6e1b9d7f03.lock";
// In milliseconds, as QTimer takes it: 900000 / 1000 / 60 = 15 minutes.
constexpr int kAutoSaveInterval = 900000;
constexpr int kMinimumWidth = 950;
constexpr int kMinimumHeight = 500;

// One entry of the tool bar. The order of the table counts as well as its content: BuildToolBar
// takes the first eight entries for panel buttons.
struct ToolItem {
    // Becomes the object name of both the action and its button, and is the key by which
    // LocalizeMainWindow finds the action again.
    const char* name;
    const char* icon;
    // Read in two ways: for a panel button it is the panel's number, for a directory button the
    // kind handed to BtCategoriesClick. So 7 means the Events panel on BtEvents but a kind on
    // BtPayee. Buttons with a handler of their own leave it 0.
    int tag;
    std::uint32_t textId;
    const char16_t* text;
};

// The tool bar, left to right; a null name is a separator.
constexpr ToolItem kToolItems[] = {
    {"BtToday", "go-home-symbolic", 0, 1101, u"Overview"},
    {"BtTransactions", "view-list-bullet-symbolic", 1, 1011, u"Transactions"},
    {"BtCalendar", "x-office-calendar-symbolic", 2, 1093, u"Calendar"},
    {"BtScheduler", "appointment-soon-symbolic", 6, 1060, u"Scheduler"},
    {"BtEvents", "alarm-symbolic", 7, 58, u"Events"},
    {"BtTargets", "x-office-spreadsheet-symbolic", 3, 1115, u"Budget"},
    {"BtLoans", "mail-send-receive-symbolic", 4, 1102, u"Loans"},
    {"BtReports", "x-office-presentation-symbolic", 5, 1092, u"Reports"},
    {nullptr, nullptr, 0, 0, nullptr},
    {"BtCurrencies", "preferences-desktop-locale-symbolic", 0, 1003, u"Currencies"},
    {"BtAccounts", "x-office-address-book-symbolic", 0, 1005, u"Accounts"},
    {"BtCategories", "folder-symbolic", 4, 1007, u"Categories"},
    {"BtFamily", "system-users-symbolic", 6, 1070, u"Family"},
    {"BtPayee", "user-info-symbolic", 7, 33004, u"Payee"},
    {"BtProjects", "folder-templates-symbolic", 11, 57, u"Projects"},
    {"BtTags", "user-bookmarks-symbolic", 5, 1072, u"Tags"},
    {"BtUsers", "system-switch-user-symbolic", 0, 1117, u"Users"},
    {nullptr, nullptr, 0, 0, nullptr},
    {"BtSettings", "preferences-system-symbolic", 0, 1068, u"Settings"},
};

// A caption for one menu action. The name must be that of an action BuildMenus creates, since
// LocalizeMainWindow uses the result of the lookup without testing it for null.
struct MenuText {
    const char* name;
    std::uint32_t textId;
    const char16_t* text;
};

// Menu items with a text of their own; the others copy the caption of a tool button.
constexpr MenuText kMenuTexts[] = {
    {"BtNewBase", 3, u"New..."},
    {"BtOpenBase", 11, u"Open..."},
    {"BtSave", 24, u"Save"},
    {"BtSaveAs", 21, u"Save as..."},
    {"BtSyncNow", 1220, u"Sync now"},
    {"BtSetPassword", 1094, u"Set password"},
    {"BtPrint", 1032, u"Print..."},
    {"BtExit", 7, u"Exit"},
    {"BtAddEntry", 4, u"Add"},
    {"BtCopyEntry", 10, u"Copy"},
    {"BtEditEntry", 5, u"Edit"},
    {"BtDeleteEntry", 6, u"Delete"},
    {"BtSearch", 23013, u"Search"},
    {"BtEventsView", 1110, u"Events and tasks"},
    {"BtMenuFamily", 7005, u"Family members"},
    {"BtMenuUsers", 1117, u"Users"},
    {"BtExport", 1062, u"Export"},
    {"BtImport", 1064, u"Import"},
    {"BtSynchronize", 1118, u"Synchronize"},
    {"BtAutoSync", 48, u"Automatic synchronization"},
    {"BtMenuReconciliation", 1099, u"Reconciliation"},
    {"BtMenuCalculator", 23, u"Calculator"},
    {"BtExtraFields", 16010, u"Extra fields"},
    {"BtMenuSettings", 12000, u"Application settings"},
    {"BtHelp", 12, u"Help"},
    {"BtOpenHelpPage", 1053, u"On-line User guide"},
    {"BtOpenHomePage", 1034, u"Verodavo Home Page"},
    {"BtOpenUpdatesPage", 1056, u"Check for updates"},
    {"BtAbout", 1036, u"About..."},
};

// Menu items whose caption is the tool button's.
constexpr std::pair<const char*, const char*> kCopiedCaptions[] = {
    {"BtTodayView", "BtToday"},       {"BtTransactionsView", "BtTransactions"},
    {"BtCalendarView", "BtCalendar"}, {"BtSchedulerView", "BtScheduler"},
    {"BtTargetsView", "BtTargets"},   {"BtLoansView", "BtLoans"},
    {"BtReportsView", "BtReports"},   {"BtMenuCurrencies", "BtCurrencies"},
    {"BtMenuAccounts", "BtAccounts"}, {"BtMenuCategories", "BtCategories"},
    {"BtMenuPayee", "BtPayee"},       {"BtMenuProjects", "BtProjects"},
    {"BtMenuTags", "BtTags"},
};

} // namespace

// The order of the steps matters: the settings must exist before the icon lists, the window
// geometry and anything else that calls GetSettings, and the data base before the panels. No file
// is opened here; that waits for FormActivate, when the window is on screen.
TFormMain::TFormMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments) {
    setObjectName(QStringLiteral("FormMain"));
    ReadStartMode();
    CreateSettings(GetSettingsFolder() / kSettingsFileName);
    // The window keeps only a pointer. The data base is given back through ReleaseTheDataBase in
    // the destructor, not deleted through db_.
    db_ = &CreateTheDataBase();
    HandShellSettings(*db_);
    RouteShellRequestsThroughDialogs();
    // A panel's row or selection moved: the Edit items carry Enter and Delete, so they follow at once.
    receiver_ = new TMessageReceiver(
        [this](unsigned message, std::int64_t, std::int64_t) {
            // Other messages are ignored, and the answer is 0 for each of them.
            if (message == FrameMessage::SelectionChanged) UpdateEditItems();
            return std::int64_t{0};
        },
        this);

    BuildIconLists();
    BuildToolBar();
    BuildMenus();
    BuildPanels();

    AutoSaveTimer = new QTimer(this);
    AutoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    // Setting the interval does not start the timer; it ticks only after a call of start().
    AutoSaveTimer->setInterval(kAutoSaveInterval);
    connect(AutoSaveTimer, &QTimer::timeout, this, [this] { AutoSaveTimerTimer(); });

    applicationTitle_ = QStringLiteral("Verodavo");
    setWindowTitle(ToQString(ClosedCaption(ToU16(applicationTitle_), GetVersionText(false))));

    if (GetStartMode() == kStartModeDesktop) {
        desktopLock_ = std::make_unique<QLockFile>(PathToQString(GetSettingsFolder() / kDesktopLockName));
        // Zero switches off the test by age. The lock is held as long as the window lives, far
        // beyond the thirty seconds after which QLockFile would by default take it for a leftover.
        desktopLock_->setStaleLockTime(0);
        // Does not wait, and the result is dropped: when another copy holds the lock, this one
        // starts all the same.
        desktopLock_->tryLock(0);
    }

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* settings = GetSettings();
    // The maximised state waits for the first activation (FormActivate).
    RestoreWindowSettings(
        *this,
        [settings](std::string_view key, int fallback) {
            // Answers 0 for the maximised state whatever is stored, so the window gets its normal
            // size and place first; the other keys are read from the section "Main".
            return key == "WindowMaximized" ? 0 : settings->ReadInteger("Main", key, fallback);
        },
        QSize(1000, 700));

    // No data base is open yet, so no panel is active and the commands are off. -1 is also the
    // value activePanel_ starts with.
    ActivatePanel(-1);
    EnableCommands(false);
    WriteLog(0, u"OS version: " + ToU16(QSysInfo::kernelVersion()));
    ApplyDefaultFontName(*this);
}

// Qt would delete the child widgets only after this body has run, when the data base and the
// settings are already gone. That is why the panels are deleted here by hand, and why the settings
// are freed after the last use of GetSettings.
TFormMain::~TFormMain() {
    // The panels go before the data base they may hold.
    for (TPanelHost*& panel : panels_) {
        // Deleting a child widget also takes it out of its parent's list, so the central widget
        // does not delete it a second time.
        delete panel;
        panel = nullptr;
    }
    ReleaseTheDataBase();
    // The settings hold plain pointers to lists this window owns, so they are cleared before the
    // lists are destroyed with the members.
    GetSettings()->CategoriesIcons24 = nullptr;
    GetSettings()->CategoriesIcons32 = nullptr;
    FreeSettings();
    UnloadLanguage({});
}

// Loads the same pictures in two sizes, 24 and 32 pixels, and publishes them through the settings,
// where other code can reach them without knowing the window.
void TFormMain::BuildIconLists() {
    categoriesIcons24_ = std::make_unique<ImageList>(QSize(24, 24));
    categoriesIcons32_ = std::make_unique<ImageList>(QSize(32, 32));
    // The icons a category, account or group may be given, one picture per stored number, laid
    // beside the program by the build.
    const QString folder = PathToQString(GetProgramFolder() / "CategoryIcons");
    LoadCategoryIcons(*categoriesIcons24_, folder, kCategoryIconCount);
    LoadCategoryIcons(*categoriesIcons32_, folder, kCategoryIconCount);
    // Only lent: the unique_ptr members stay the owners, and the destructor takes these pointers
    // back.
    GetSettings()->CategoriesIcons24 = categoriesIcons24_.get();
    GetSettings()->CategoriesIcons32 = categoriesIcons32_.get();
}

// Creates the action and puts it on the tool bar; the caller connects it. The caption stays empty
// until LocalizeMainWindow.
QAction* TFormMain::AddToolAction(const char* name, const char* icon, int tag) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    SetTag(*action, tag);
    ToolBar1->addAction(action);
    // The tool bar makes the button while the action is added, so this must follow addAction.
    // Sharing the name does no harm, because Action and ToolButton search for different types.
    if (QWidget* button = ToolBar1->widgetForAction(action)) button->setObjectName(QString::fromLatin1(name));
    return action;
}

void TFormMain::BuildToolBar() {
    UseIconTheme();
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    panelButtons_ = new QActionGroup(this);
    // At most one button is down, and none may be, as before a data base is open. A strictly
    // exclusive group would not let a click release the button that is down.
    panelButtons_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ToolItem& item : kToolItems) {
        if (item.name == nullptr) {
            ToolBar1->addSeparator();
            continue;
        }
        QAction* action = AddToolAction(item.name, item.icon, item.tag);
        // A std::string, so that the comparisons below compare the text; == between two const char
        // pointers would compare addresses.
        const std::string name = item.name;
        // The entry's index, worked out from its address, which is why the loop variable must be a
        // reference and not a copy. BtReports has index 7 and is the last panel button; the
        // separator is 8 and BtCurrencies 9. A new panel button has to stand among the first
        // entries, and the 8 has to grow with it.
        const bool panelButton = &item - kToolItems < 8;
        if (panelButton) {
            action->setCheckable(true);
            panelButtons_->addAction(action);
            connect(action, &QAction::triggered, this, [this, action] {
                // Qt has already toggled the check when triggered arrives, so without an open data
                // base the button has to be released again.
                if (IsOpen(*db_))
                    ActivatePanel(TagOf(*action));
                else
                    action->setChecked(false);
            });
        } else if (name == "BtCurrencies") {
            connect(action, &QAction::triggered, this, [this] { BtCurrenciesClick(); });
        } else if (name == "BtAccounts") {
            connect(action, &QAction::triggered, this, [this] { BtAccountsClick(); });
        } else if (name == "BtSettings") {
            connect(action, &QAction::triggered, this, [this] { BtSettingsClick(); });
        } else if (name == "BtUsers") {
            connect(action, &QAction::triggered, this, [this] { BtUsersClick(); });
        } else {
            // What remains are the directory buttons, which differ only in their kind:
            // BtCategories passes 4, BtProjects 11. A new button that is not such a directory
            // needs a branch of its own above, or it ends up here with its tag taken for a kind.
            connect(action, &QAction::triggered, this,
                    [this, action] { BtCategoriesClick(static_cast<std::uint64_t>(TagOf(*action))); });
        }
    }
}

// Creates the menus with their shortcuts and handlers but without captions. Items with an action
// of their own go through the local helper item; the Edit, View and directory items share handlers
// that read the tag of the chosen action.
void TFormMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto addMenu = [bar](const char* name) {
        auto* menu = new QMenu(bar);
        menu->setObjectName(QString::fromLatin1(name));
        // The menu's own action gets the name too, so a search for an action by that name finds
        // the menu's entry in the bar.
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        bar->addMenu(menu);
        return menu;
    };
    // Adds one item and returns its action, so that a caller can keep it or set it up further. An
    // empty shortcut leaves the item without one, and an empty function without a handler.
    const auto item = [](QMenu* menu, const char* name, int tag, QKeySequence shortcut,
                         std::function<void()> run) {
        QAction* action = AddMenuItem(*menu, QString::fromLatin1(name), QString(), tag);
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        if (run) QObject::connect(action, &QAction::triggered, menu, std::move(run));
        return action;
    };

    BtFile = addMenu("BtFile");
    // The active panel may have switched between a list and a view without one.
    connect(BtFile, &QMenu::aboutToShow, this, [this] { UpdatePrintCommand(); });
    item(BtFile, "BtNewBase", 0, QKeySequence(Qt::CTRL | Qt::Key_N), [this] { BtNewBaseClick(); });
    item(BtFile, "BtOpenBase", 0, QKeySequence(Qt::CTRL | Qt::Key_O), [this] { BtOpenBaseClick(); });
    item(BtFile, "BtSave", 0, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { BtSaveClick(); });
    item(BtFile, "BtSaveAs", 0, {}, [this] { BtSaveAsClick(); });
    item(BtFile, "BtSyncNow", 0, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] { BtSyncNowClick(); });
    BtReopenMenu = AddSubMenu(*BtFile, QStringLiteral("BtReopenMenu"), QString());
    QAction* none = AddMenuItem(*BtReopenMenu, QStringLiteral("none"), QStringLiteral("none"));
    none->setEnabled(false);
    AddMenuSeparator(*BtFile);
    item(BtFile, "BtSetPassword", 0, {}, [this] { BtSetPasswordClick(); });
    item(BtFile, "BtPrint", 0, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { BtPrintClick(); });
    AddMenuSeparator(*BtFile);
    // Goes through close(), and so through closeEvent and FormCloseQuery, which may keep the
    // window open.
    item(BtFile, "BtExit", 0, QKeySequence(Qt::ALT | Qt::Key_F4), [this] { close(); });

    BtEdit = addMenu("BtEdit");
    // The items are brought up to date as the menu opens, but its closing counts as well: Qt does
    // not fire the shortcut of a disabled action, and Ctrl+Z and Ctrl+Y are pressed with the menu
    // shut.
    connect(BtEdit, &QMenu::aboutToShow, this, [this] { BtEditClick(); });
    connect(BtEdit, &QMenu::aboutToHide, this, [this] { KeepUndoKeysLive(); });
    BtUndo = item(BtEdit, "BtUndo", 0, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { BtUndoClick(); });
    BtRedo = item(BtEdit, "BtRedo", 0, QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { BtRedoClick(); });
    AddMenuSeparator(*BtEdit);
    // One handler for the entry, search and interval items: the tag is the code ActionButtonClick
    // receives. Delete arrives there as 4 and Search as 7. The codes do not follow the order in
    // the menu, where next interval, 6, stands above previous interval, 5.
    const auto command = [this](QAction& action) { ActionButtonClick(TagOf(action)); };
    const auto editItem = [&](const char* name, int tag, QKeySequence shortcut) {
        QAction* action = AddMenuItem(*BtEdit, QString::fromLatin1(name), QString(), tag, command);
        action->setShortcut(shortcut);
    };
    // Insert, Return and Delete are shortcuts without a modifier, so while such an item is enabled
    // its key can go to the command instead of the control that has the focus.
    editItem("BtAddEntry", 1, QKeySequence(Qt::Key_Insert));
    editItem("BtCopyEntry", 2, QKeySequence(Qt::CTRL | Qt::Key_C));
    editItem("BtEditEntry", 3, QKeySequence(Qt::Key_Return));
    editItem("BtDeleteEntry", 4, QKeySequence(Qt::Key_Delete));
    AddMenuSeparator(*BtEdit);
    editItem("BtSearch", 7, QKeySequence(Qt::CTRL | Qt::Key_F));
    editItem("BtNextInterval", 6, QKeySequence(Qt::ALT | Qt::Key_Right));
    editItem("BtPreviousInterval", 5, QKeySequence(Qt::ALT | Qt::Key_Left));

    BtViewMode = addMenu("BtViewMode");
    panelViewItems_ = new QActionGroup(this);
    panelViewItems_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    static constexpr std::pair<const char*, int> kViewItems[] = {
        {"BtTodayView", 0},  {"BtTransactionsView", 1}, {"BtCalendarView", 2}, {"BtSchedulerView", 6},
        {"BtEventsView", 7}, {"BtTargetsView", 3},      {"BtLoansView", 4},    {"BtReportsView", 5},
    };
    // The shortcuts follow the position in kViewItems, not the panel number: the first item gets
    // Alt+2, BtSchedulerView as the fourth Alt+5 although its panel is 6, and the eighth Alt+9.
    // That uses up the digits, so a ninth item would need a shortcut chosen in another way.
    int key = Qt::Key_2;
    for (const auto& [name, tag] : kViewItems) {
        QAction* action =
            AddMenuItem(*BtViewMode, QString::fromLatin1(name), QString(), tag, [this](QAction& chosen) {
                if (IsOpen(*db_)) ActivatePanel(TagOf(chosen));
            });
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(key++)));
        panelViewItems_->addAction(action);
    }

    BtDirectories = addMenu("BtDirectories");
    item(BtDirectories, "BtMenuCurrencies", 0, {}, [this] { BtCurrenciesClick(); });
    item(BtDirectories, "BtMenuAccounts", 0, {}, [this] { BtAccountsClick(); });
    // The kinds must equal the tags of the matching tool buttons in kToolItems, because both ways
    // lead to BtCategoriesClick with the tag as the only argument.
    static constexpr std::pair<const char*, int> kKinds[] = {{"BtMenuCategories", 4},
                                                             {"BtMenuFamily", 6},
                                                             {"BtMenuPayee", 7},
                                                             {"BtMenuProjects", 11},
                                                             {"BtMenuTags", 5}};
    for (const auto& [name, kind] : kKinds)
        AddMenuItem(*BtDirectories, QString::fromLatin1(name), QString(), kind, [this](QAction& chosen) {
            BtCategoriesClick(static_cast<std::uint64_t>(TagOf(chosen)));
        });
    item(BtDirectories, "BtMenuUsers", 0, {}, [this] { BtUsersClick(); });

    BtTools = addMenu("BtTools");
    item(BtTools, "BtExport", 0, {}, [this] { BtExportClick(); });
    item(BtTools, "BtImport", 0, {}, [this] { BtImportClick(); });
    item(BtTools, "BtSynchronize", 0, {}, [this] { BtSynchronizeClick(); });
    // A checkable action is toggled by Qt before its handler runs, so BtAutoSyncClick finds the
    // new state in the item.
    item(BtTools, "BtAutoSync", 0, {}, [this] { BtAutoSyncClick(); })->setCheckable(true);
    AddMenuSeparator(*BtTools);
    item(BtTools, "BtMenuReconciliation", 0, QKeySequence(Qt::CTRL | Qt::Key_R),
         [this] { BtMenuReconciliationClick(); });
    item(BtTools, "BtMenuCalculator", 0, QKeySequence(Qt::ALT | Qt::Key_C),
         [this] { ShellWindows().ShowCalculator(this); });
    item(BtTools, "BtExtraFields", 0, {}, [this] { BtExtraFieldsClick(); });
    item(BtTools, "BtMenuSettings", 0, {}, [this] { BtSettingsClick(); });

    BtHelpMenu = addMenu("BtHelpMenu");
    item(BtHelpMenu, "BtHelp", 0, QKeySequence(Qt::Key_F1), [this] { OpenForUser(this, OpenHelpFile); });
    item(BtHelpMenu, "BtOpenHelpPage", 0, {}, [this] { OpenForUser(this, OpenSupportPage); });
    item(BtHelpMenu, "BtOpenHomePage", 0, {}, [this] { OpenForUser(this, OpenHomePage); });
    item(BtHelpMenu, "BtOpenUpdatesPage", 0, {}, [this] { BtOpenUpdatesPageClick(); });
    AddMenuSeparator(*BtHelpMenu);
    item(BtHelpMenu, "BtAbout", 0, {}, [this] { BtAboutClick(); });

    // Last, so that the marks follow the captions the handlers above set as a menu opens.
    for (QMenu* menu : {BtFile, BtReopenMenu, BtEdit, BtViewMode, BtDirectories, BtTools, BtHelpMenu})
        MarkMnemonicsOnShow(*menu);
}

// First makes a host for every entry of Panels(), then gives the hosts their views. The indices
// used below must agree with the tags in kToolItems and kViewItems: budget is 3, loans 4, reports
// 5.
void TFormMain::BuildPanels() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const PanelInfo& info : Panels()) {
        auto* host = new TPanelHost(QString::fromLatin1(info.frameName), info.settingsSection, central);
        // All hosts share one layout. A hidden widget takes no room in it, so a host shown alone
        // fills the client area.
        host->hide();
        layout->addWidget(host);
        // Filed under the panel's number, not the position in Panels(), so the order of that table
        // does not affect the lookups.
        panels_[static_cast<std::size_t>(info.number)] = host;
    }
    // The panels that host an events list make it with the program's maker.
    const EventsListMaker eventsList = ProgramEventsListMaker();
    auto* today = new TTodayViewFrame(nullptr, eventsList);
    HandDayWindows(*today->CalendarFrame1);
    panels_[0]->SetView(today, today);
    auto* transactions = new TTransactionsViewFrame;
    transactions->InstallAccountTree()->SetAccountEditor(ProgramAccountEditor());
    panels_[1]->SetView(transactions, transactions);
    auto* calendar = new TCalendarViewFrame;
    HandDayWindows(*calendar->CalendarFrame1);
    calendar->AccountsFrame1->SetAccountEditor(ProgramAccountEditor());
    panels_[2]->SetView(calendar, calendar);
    auto* budget = new TFrameBudgetView;
    budget->SetHistoryChartFactory(ProgramBudgetHistoryChart());
    panels_[3]->SetView(budget, budget);
    auto* reports = new TFrameReportsView;
    panels_[5]->SetView(reports, reports);
    auto* scheduler = new TSchedulerViewFrame(nullptr, eventsList);
    panels_[6]->SetView(scheduler, scheduler);
    auto* events = new TEventsViewFrame(nullptr, eventsList);
    panels_[7]->SetView(events, events);
    auto* loans = new TFrameLoansView;
    panels_[4]->SetView(loans, loans);
    // The registers of the panels and the Transactions windows they open share the program's editor.
    const TRegisterServices registerServices = ProgramRegisterServices();
    // These views contain a register themselves, so their frames get the services directly; loans,
    // budget and reports are given them as a whole below.
    for (TTransactionsFrame* list :
         {today->TransactionsFrame1, transactions->TransactionsFrame1, scheduler->TransactionsFrame1})
        list->SetServices(registerServices);
    loans->SetRegisterServices(registerServices);
    budget->SetRegisterServices(registerServices);
    reports->SetRegisterServices(registerServices);
    setCentralWidget(central);
}

// Searches all descendants of the window and returns null for an unknown name. Names must be
// unique among the actions, since findChild gives back a single match; hence BtAccounts on the
// tool bar but BtMenuAccounts in the menu.
QAction* TFormMain::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

// Needs the tool bar to exist: ToolBar1 has no value before BuildToolBar.
QToolButton* TFormMain::ToolButton(const char* name) const {
    return ToolBar1->findChild<QToolButton*>(QString::fromLatin1(name));
}

// The test comes before the cast: -1, which activePanel_ holds when no panel is active, would turn
// into a huge index.
TPanelHost* TFormMain::PanelHost(int number) const {
    return IsPanelNumber(number) ? panels_[static_cast<std::size_t>(number)] : nullptr;
}

// Can be run again at any time after construction, and is, when the settings dialog is accepted at
// the first launch. The language must be loaded before the first Tr, and the tool buttons need
// their texts before the menu items and the panels copy them.
void TFormMain::LocalizeMainWindow() {
    auto* settings = GetSettings();
    ApplyFormFontSize(*this);
    LoadLanguage(GetProgramFolder() / settings->GetLanguageFileName());
    HandShellSettings(*db_);
    // 1, also the default when nothing is stored, puts the captions under the icons; with another
    // value only the icons show.
    ToolBar1->setToolButtonStyle(settings->ReadInteger("Settings", "ToolbarMenuCaptions", 1) == 1
                                     ? Qt::ToolButtonTextUnderIcon
                                     : Qt::ToolButtonIconOnly);
    messages_ = LoadMainMessageTable();

    // The menu bar's titles open by Alt and their first letter unless the language marks another.
    const auto menuTitle = [](const QString& title) {
        // "File" becomes "&File" and opens by Alt+F; a translation such as "Fi&le" is left as it
        // is and opens by Alt+L.
        return title.contains(QLatin1Char('&')) ? title : QStringLiteral("&") + title;
    };
    BtFile->setTitle(menuTitle(Tr(1030, u"File")));
    BtReopenMenu->setTitle(Tr(1031, u"Reopen"));
    BtEdit->setTitle(menuTitle(Tr(34, u"Edit")));
    BtViewMode->setTitle(menuTitle(Tr(12010, u"View")));
    BtDirectories->setTitle(menuTitle(Tr(1119, u"Directories")));
    BtTools->setTitle(menuTitle(Tr(1063, u"Tools")));
    BtHelpMenu->setTitle(menuTitle(Tr(12, u"Help")));
    for (const ToolItem& item : kToolItems)
        if (item.name != nullptr) Action(item.name)->setText(Tr(item.textId, item.text));
    for (const MenuText& text : kMenuTexts)
        Action(text.name)->setText(Tr(text.textId, text.text));
    // Must follow the loop over kToolItems, or the menu items would copy empty or outdated texts.
    for (const auto& [menuItem, button] : kCopiedCaptions)
        Action(menuItem)->setText(Action(button)->text());
    BtEditClick();

    // Takes the caption from the panel's button, so a panel and its button carry the same words in
    // each language.
    for (const PanelInfo& info : Panels())
        PanelHost(info.number)->SetEmptyCaption(Action(info.buttonName)->text());
    for (TPanelHost* panel : panels_)
        panel->Localize();
}

// The zero timer lets the event loop finish showing the window before the start-up, which may open
// modal dialogs. With this as its context, the call is dropped if the window is destroyed first.
void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Activation may not come on every desktop; the start-up runs once either way.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes when the window loses the activation as well as when it gains it; the second
    // test keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormMain::FormActivate() {
    if (started_) return;
    // Set before anything else, because the dialogs below take the activation away and give it
    // back on closing, which calls this method again while it is still running.
    started_ = true;
    auto* settings = GetSettings();
    // Maximised once, at the first activation: later activations leave the user's choice alone.
    if (settings->GetWindowMaximized(true)) setWindowState(windowState() | Qt::WindowMaximized);

    panels_[1]->Attach(receiver_->Handle(), db_);
    LocalizeMainWindow();
    ActivatePanel(-1);

    if (settings->ReadInteger("Main", "FirstLaunch", 1) == 1) {
        // Cleared before the dialog opens, so the settings are offered once even if the user
        // cancels. The reminder about updates is left out at this launch, being in the else
        // branch.
        settings->WriteInteger("Main", "FirstLaunch", 0);
        TFormApplicationSettings dialog(this);
        // Only accepted settings can have changed the language or the font, so a cancelled dialog
        // needs no second pass.
        if (dialog.Execute()) {
            LocalizeMainWindow();
            RefreshActivePanel();
        }
    } else if (IsUpdateReminderDue(Today(), ReleaseDate(), settings->GetLastUpdatesCheck())) {
        BtOpenUpdatesPageClick();
    }

    const std::filesystem::path dataFolder = GetDataFolder();
    const std::filesystem::path demoFile = InstalledDemoFile(dataFolder);
    // Only the first argument is used. Without one the value is nullopt, which the wizard's
    // condition below relies on.
    const std::optional<std::u16string> argument =
        arguments_.isEmpty() ? std::nullopt : std::optional<std::u16string>(ToU16(arguments_.front()));
    const std::u16string lastOpened = settings->ReadString("Main", "LastOpened", u"");
    // An empty LastOpened is passed on as nullopt, so that "nothing opened yet" is not mistaken
    // for a file with an empty name.
    const std::filesystem::path file =
        ChooseStartFile(argument, lastOpened.empty() ? std::nullopt : std::optional(lastOpened), dataFolder);

    // A file named on the command line goes before the wizard, which would otherwise stand between
    // the user and that file. The setting counts as 1 when it is not stored.
    if (settings->ReadInteger("Main", "OpenBaseWizard", 1) == 1 && !argument) {
        TFormOpenDemoWizard wizard(this);
        if (wizard.Execute()) {
            BtNewBaseClick();
        } else {
            // The demo is installed before it is opened, as further down; the file chosen above is
            // not used on this path.
            InstallDemoBase();
            OpenDataBase(demoFile, true);
        }
        return;
    }
    // Without the choice the default file is the demo as well; it is installed the same way.
    const bool demo = file == demoFile;
    if (demo) InstallDemoBase();
    OpenDataBase(file, demo);
}

// Every way of closing the window meets here, the Exit item included. Ignoring the event is what
// makes Qt leave the window open.
void TFormMain::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
