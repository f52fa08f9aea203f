// Panel switching, the Edit commands passed to the active panel, undo and redo with their
// captions, the dictionaries and importers opened from the main window.

#include "AppTestSupport.h"

#include "PanelHost.h"
#include "Settingsstorage.h"
#include "ShellWindows.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <set>

namespace {

// A panel view that records what the main window asks of it.
class RecordingPanel final : public QWidget, public IMainPanel {
public:
    // Counts the calls and keeps the arguments of the latest one, so a test can tell a panel
    // attached once from one attached again at each switch, and check which section and data base
    // it was given.
    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& section) override {
        ++attached;
        attachedOwner = owner;
        attachedDataBase = dataBase;
        attachedSection = section;
    }
    void Activate() override { ++activated; }
    void Localize() override { ++localized; }
    void SaveState() override { ++saved; }
    // Keeps the codes in the order they arrive, so comparing the whole list also catches a code
    // sent twice or out of order.
    void ExecuteCommand(int code) override { commands.push_back(code); }

    // The counters only rise. A test that cares about one step saves the value before it and
    // compares afterwards, because starting the window already adds to them.
    int attached = 0;
    int activated = 0;
    int localized = 0;
    int saved = 0;
    WindowHandle attachedOwner;
    // Borrowed, not owned: it is only compared with the address of the open data base.
    TDataBase* attachedDataBase = nullptr;
    std::string attachedSection;
    std::vector<int> commands;
};

// Records which window the main window opened.
class RecordingWindows final : public IShellWindows {
public:
    // Installs itself while it is being built and keeps what was installed before. The object must
    // therefore exist before the command under test runs, and only for as long as the test needs
    // it.
    RecordingWindows() : previous_(InstallShellWindows(this)) {}
    // Puts the previous windows back. The main window belongs to the fixture and outlives this
    // local object, so without this it could call into a destroyed recorder.
    ~RecordingWindows() override { InstallShellWindows(previous_); }
    void ShowCurrencies(QWidget*) override { opened.push_back("currencies"); }
    void ShowAccounts(QWidget*) override { opened.push_back("accounts"); }
    // The kind goes into the text as a number, so dictionaries that share this one call stay
    // apart: payees give "kind 7", family members "kind 6".
    void ShowCategories(QWidget*, std::uint64_t kind) override {
        opened.push_back("kind " + std::to_string(kind));
    }
    // Writes the importer's enum value and the file into one string, for example "import 0
    // /tmp/bank.qif", so one comparison checks both the choice and the path.
    void ImportStatement(QWidget*, StatementImporter importer, const QString& file) override {
        opened.push_back("import " + std::to_string(static_cast<int>(importer)) + " " + file.toStdString());
    }
    void ShowCalculator(QWidget*) override { opened.push_back("calculator"); }
    // The two texts separate a download that starts by itself from a window that merely opens.
    void DownloadRates(QWidget*, bool startAtOnce) override {
        opened.push_back(startAtOnce ? "rates now" : "rates");
    }

    std::vector<std::string> opened;

private:
    IShellWindows* previous_;
};

// Runs the real main window with recording panels in place of its own views, so the tests see
// which calls reach which panel without depending on what a panel draws.
class MainWindowCommands : public AppTest {
protected:
    // Builds the window on a new data base, swaps in the eight recorders and only then activates
    // it. The order matters: activation attaches the starting panel, and a recorder put in later
    // would miss that call.
    TFormMain& StartWithPanels() {
        window = std::make_unique<TFormMain>(QStringList{PathToQString(MakeDataBase(folder / "Home.lgd"))});
        for (int n = 0; n < 8; ++n) {
            panels[n] = new RecordingPanel;
            // The same object is passed twice, once as the widget to show and once as the panel
            // interface to call, since RecordingPanel derives from both.
            window->PanelHost(n)->SetView(panels[n], panels[n]);
        }
        // Called directly because the window is not shown here. After it the data base is open and
        // panel 1 is active, which the tests take as their starting point.
        window->FormActivate();
        return *window;
    }

    // Presses the button as a mouse would, so the path from button to command is tested too. The
    // window must have been started first.
    void Click(const char* toolButton) { QTest::mouseClick(window->ToolButton(toolButton), Qt::LeftButton); }

    // The index is the number that PanelHost and ActivePanel use. The pointers are null until
    // StartWithPanels fills them, and the fixture does not delete the panels.
    RecordingPanel* panels[8] = {};
};

TEST_F(MainWindowCommands, PanelButtonsSwitchPanelsAndStoreTheChoice) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    // Panel 1 is active although the test has chosen nothing yet.
    EXPECT_EQ(main.ActivePanel(), 1);
    EXPECT_EQ(panels[1]->attached, 1);
    EXPECT_EQ(panels[1]->attachedSection, "TransactionsFrame");
    EXPECT_EQ(panels[1]->attachedDataBase, &Db());
    // At least once, not exactly once: the test leaves open how often starting up localizes and
    // activates the panel.
    EXPECT_GE(panels[1]->localized, 1);
    EXPECT_GE(panels[1]->activated, 1);

    // No panel appears twice and none is the starting one, so each click is a real switch and a
    // first visit. That is why an attach count of exactly 1 can be expected for each.
    const struct {
        const char* button;
        int panel;
    } cases[] = {{"BtTargets", 3}, {"BtToday", 0}, {"BtReports", 5}, {"BtEvents", 7}, {"BtScheduler", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        EXPECT_EQ(main.ActivePanel(), c.panel);
        EXPECT_EQ(Ini("MainSettings", "ActivePanel"), std::to_string(c.panel));
        EXPECT_TRUE(main.ToolButton(c.button)->isChecked());
        // Exactly one host may be showing. isVisibleTo asks whether the host would show if the
        // main window did, so the check does not depend on the window being on screen.
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(main.PanelHost(n)->isVisibleTo(&main), n == c.panel);
        EXPECT_EQ(panels[c.panel]->attached, 1);
    }
    // Panel 1's button was the checked one at the start; the switches must have released it.
    EXPECT_FALSE(main.ToolButton("BtTransactions")->isChecked());

    // The menu item takes the same route as a tool button: it changes the active panel and moves
    // the check mark.
    main.Action("BtLoansView")->trigger();
    EXPECT_EQ(main.ActivePanel(), 4);
    EXPECT_TRUE(main.Action("BtLoansView")->isChecked());
    EXPECT_FALSE(main.Action("BtEventsView")->isChecked());

    // -1 means no panel. Everything is hidden and unchecked, but the stored choice stays at 4, so
    // hiding the panels does not overwrite what the user last picked.
    main.ActivatePanel(-1);
    EXPECT_EQ(Ini("MainSettings", "ActivePanel"), "4");
    for (int n = 0; n < 8; ++n)
        EXPECT_FALSE(main.PanelHost(n)->isVisibleTo(&main));
    EXPECT_FALSE(main.Action("BtLoansView")->isChecked());
    EXPECT_FALSE(main.ToolButton("BtLoans")->isChecked());
}

TEST_F(MainWindowCommands, EditCommandsGoToTheActivePanelWithTheirCodes) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    for (const char* name : {"BtAddEntry", "BtCopyEntry", "BtEditEntry", "BtDeleteEntry",
                             "BtPreviousInterval", "BtNextInterval", "BtSearch"})
        main.Action(name)->trigger();
    // The codes follow the order of the names above: add is 1, copy 2, edit 3, delete 4, previous
    // interval 5, next interval 6 and search 7.
    EXPECT_EQ(panels[1]->commands, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // After the switch, delete must reach panel 2 alone; panel 1 keeps the seven codes it already
    // had.
    Click("BtCalendar");
    main.Action("BtDeleteEntry")->trigger();
    EXPECT_EQ(panels[2]->commands, std::vector<int>{4});
    EXPECT_EQ(panels[1]->commands.size(), 7u);
}

TEST_F(MainWindowCommands, UndoAndRedoCaptionsFollowTheStepKind) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    // Opening the menu is what brings the captions and the enabled state up to date.
    main.BtEdit->popup(QPoint(0, 0));
    // The open menu marks each item's Alt letter; iconText() gives the caption without the mark.
    EXPECT_EQ(main.BtUndo->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(main.BtRedo->text(), QStringLiteral("&Redo"));
    EXPECT_FALSE(main.BtUndo->isEnabled());
    main.BtEdit->hide();

    std::vector<tavix::TAccount> accounts;
    Db().GetAccounts(accounts, false);
    ASSERT_FALSE(accounts.empty());
    // The kind given to the undo step is what later turns "Undo" into "Undo delete", so the step
    // must begin before the entry is deleted.
    Db().BeginUndoStep(tavix::kUndoDelete);
    ASSERT_TRUE(Db().DeleteEntry(tavix::kTableGeneral, accounts.front().header.id, true));

    // The deletion went straight to the data base, past the window, so the menu has to be opened
    // again before its captions can show it.
    main.BtEdit->popup(QPoint(0, 0));
    EXPECT_EQ(main.BtUndo->iconText(), QStringLiteral("Undo delete"));
    EXPECT_TRUE(main.BtUndo->isEnabled());
    EXPECT_EQ(main.BtRedo->iconText(), QStringLiteral("Redo"));
    EXPECT_FALSE(main.BtRedo->isEnabled());
    main.BtEdit->hide();

    // Undo must also refresh the active panel. The earlier count is saved because starting up has
    // activated the panel already.
    const int activations = panels[1]->activated;
    main.BtUndo->trigger();
    EXPECT_NE(Db().FindEntry(accounts.front().header.id, tavix::kTableGeneral), nullptr);
    EXPECT_GT(panels[1]->activated, activations);
    // The menu is closed now, so text() carries no Alt mark. The command itself has moved "delete"
    // from the undo caption to the redo caption, with no reopening in between.
    EXPECT_EQ(main.BtUndo->text(), QStringLiteral("Undo"));
    EXPECT_EQ(main.BtRedo->text(), QStringLiteral("Redo delete"));
    EXPECT_TRUE(main.BtRedo->isEnabled());

    main.BtRedo->trigger();
    EXPECT_EQ(Db().FindEntry(accounts.front().header.id, tavix::kTableGeneral), nullptr);
    EXPECT_EQ(main.BtUndo->text(), QStringLiteral("Undo delete"));
}

// A panel changes the data base without the Edit menu ever opening: the keys still undo and redo it.
TEST_F(MainWindowCommands, UndoAndRedoKeysWorkAfterAChangeTheMenuHasNotSeen) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    // Shortcuts are delivered only to an active window, so here it must really be shown, unlike in
    // the tests that trigger actions.
    ASSERT_NO_FATAL_FAILURE(ShowActive(main));
    // Opens and closes the menu while there is nothing to undo, which leaves its items in their
    // disabled state. A disabled action ignores its shortcut, so the keys below work only if the
    // later change is noticed without the menu.
    main.BtEdit->popup(QPoint(0, 0));
    main.BtEdit->hide();

    std::vector<tavix::TAccount> accounts;
    Db().GetAccounts(accounts, false);
    ASSERT_FALSE(accounts.empty());
    const std::uint64_t id = accounts.front().header.id;
    Db().BeginUndoStep(tavix::kUndoDelete);
    ASSERT_TRUE(Db().DeleteEntry(tavix::kTableGeneral, id, true));

    QTest::keyClick(&main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Db().FindEntry(id, tavix::kTableGeneral), nullptr);
    QTest::keyClick(&main, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Db().FindEntry(id, tavix::kTableGeneral), nullptr);
    // With nothing left to redo the key does nothing, and the panel is not refreshed for it.
    const int activations = panels[1]->activated;
    QTest::keyClick(&main, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(panels[1]->activated, activations);
    EXPECT_EQ(Db().FindEntry(id, tavix::kTableGeneral), nullptr);
}

// Without a mouse the menus open by Alt and a letter, a different one for each menu.
TEST_F(MainWindowCommands, EachMenuOfTheBarOpensByItsOwnAltLetter) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    std::set<int> keys;
    for (QMenu* menu :
         {main.BtFile, main.BtEdit, main.BtViewMode, main.BtDirectories, main.BtTools, main.BtHelpMenu}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        // The mnemonic is the letter after the & in the title: a title such as "&File" gives
        // Alt+F, and a title without a mark gives an empty sequence.
        const QKeySequence key = QKeySequence::mnemonic(menu->title());
        // Stops the test here, because key[0] below needs a sequence that is not empty.
        ASSERT_FALSE(key.isEmpty());
        // insert reports false in second when the key is already in the set, which is how a letter
        // used by two menus is found.
        EXPECT_TRUE(keys.insert(key[0].toCombined()).second)
            << "two menus share " << key.toString().toStdString();
    }
}

TEST_F(MainWindowCommands, DataCommandsAreOffWithoutADataBase) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("Can't open file"), MessageButton::Ok);
    // The file does not exist, so the window reports it and comes up with no data base open.
    TFormMain& main = Start({PathToQString(folder / "missing.lgd")});
    for (const char* name : {"BtToday",  "BtTransactions", "BtCurrencies", "BtAccounts",       "BtCategories",
                             "BtFamily", "BtPayee",        "BtTags",       "BtSettings",       "BtUsers",
                             "BtSave",   "BtSaveAs",       "BtSyncNow",    "BtSetPassword",    "BtPrint",
                             "BtUndo",   "BtAddEntry",     "BtTodayView",  "BtMenuCurrencies", "BtImport"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(main.Action(name)->isEnabled());
    }
    // Every tool button works on the data base.
    for (const QAction* button : main.ToolBar1->actions()) {
        // Separators are actions as well and say nothing about commands, so they are passed over.
        if (button->isSeparator()) continue;
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    // These need no open data base, and some of them are the way to get one, so they must stay on.
    for (const char* name : {"BtNewBase", "BtOpenBase", "BtExit", "BtHelp", "BtAbout"})
        EXPECT_TRUE(main.Action(name)->isEnabled()) << name;
    EXPECT_FALSE(main.BtEdit->menuAction()->isEnabled());

    // Commands that still run reach nothing.
    main.ActionButtonClick(1);
    main.Action("BtTransactions")->trigger();
    EXPECT_EQ(main.ActivePanel(), -1);
}

// Where no program can be started for the help file or a web page, the user is told so and
// given the address; where one can, nothing is said.
TEST_F(MainWindowCommands, HelpAndWebPagesThatCannotBeOpenedAreReportedWithTheirAddress) {
    // Written before the window starts; the BtHelp case expects this file name in the address it
    // opens.
    WriteBytes(folder / "help_en.html", "<html></html>");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    // Each address is only a part of the full one. "://" fits any web address, so that case does
    // not tie the test to a particular page.
    const struct {
        const char* item;
        QString address;
    } cases[] = {{"BtHelp", QStringLiteral("help_en.html")},
                 {"BtOpenHelpPage", QStringLiteral("support.html")},
                 {"BtOpenHomePage", QStringLiteral("://")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // false answers that no program could be started, so a message with the same address must
        // follow.
        dialogs.ExpectShellOpen(c.address, false).ExpectMessage(c.address, MessageButton::Ok);
        main.Action(c.item)->trigger();
        EXPECT_EQ(dialogs.Unanswered(), 0u);
        EXPECT_TRUE(dialogs.Asked().back().text.contains(QStringLiteral("No program could be started")));
        // true answers that the page opened. The last thing asked is then the opening itself,
        // which proves that no message came after it.
        dialogs.ExpectShellOpen(c.address, true);
        main.Action(c.item)->trigger();
        EXPECT_EQ(dialogs.Asked().back().kind, DialogKind::ShellOpen) << "an opened page needs no message";
    }
}

TEST_F(MainWindowCommands, ToolCommandsAreOnAndUsersOnlyForTheAdministrator) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    for (const char* name : {"BtUsers", "BtMenuUsers", "BtExport", "BtSetPassword", "BtSynchronize",
                             "BtAutoSync", "BtMenuReconciliation", "BtExtraFields", "BtSyncNow"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(main.Action(name)->isEnabled());
        EXPECT_FALSE(main.Action(name)->text().isEmpty());
    }
    EXPECT_FALSE(main.Action("BtPrint")->isEnabled()) << "these panels show no list to print";
    EXPECT_EQ(main.Action("BtToday")->text(), QStringLiteral("Overview"));
    EXPECT_EQ(main.Action("BtTodayView")->text(), QStringLiteral("Overview"));
    EXPECT_EQ(main.Action("BtEventsView")->text(), QStringLiteral("Events and tasks"));

    // Any number other than 0, the administrator, serves here. The user is changed behind the
    // window's back, so EnableCommands has to be called to work the states out again.
    Db().currentUser = 4242;
    main.EnableCommands(true);
    EXPECT_FALSE(main.Action("BtUsers")->isEnabled());
    EXPECT_FALSE(main.Action("BtMenuUsers")->isEnabled());
    EXPECT_FALSE(main.Action("BtExtraFields")->isEnabled()) << "every user reads the same names";
    EXPECT_TRUE(main.Action("BtSetPassword")->isEnabled()) << "every user sets his own password";
    // Returns the data base to the administrator, so the window is taken down in the state it was
    // started in.
    Db().currentUser = 0;
}

TEST_F(MainWindowCommands, DictionariesOpenForTheirKindAndRefreshThePanel) {
    RecordingWindows windows;
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    const int activations = panels[1]->activated;
    main.Action("BtMenuPayee")->trigger();
    Click("BtFamily");
    Click("BtProjects");
    Click("BtCurrencies");
    main.Action("BtMenuAccounts")->trigger();
    main.Action("BtMenuCalculator")->trigger();
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"kind 7", "kind 6", "kind 11", "currencies",
                                                        "accounts", "calculator"}));
    // Six commands but five refreshes: the calculator cannot change the data, so the panel is left
    // alone after it.
    EXPECT_EQ(panels[1]->activated, activations + 5);
}

TEST_F(MainWindowCommands, ImportFilterPicksTheImporterAndCancelDoesNothing) {
    RecordingWindows windows;
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    const int activations = panels[1]->activated;
    // An empty answer stands for a cancelled dialog: no importer opens and the panel is not
    // refreshed.
    dialogs.ExpectOpenFile(std::nullopt);
    main.Action("BtImport")->trigger();
    EXPECT_EQ(panels[1]->activated, activations);
    // The data base filter comes first in the list, so it is filter number 1; the numbers in the
    // answers below count from there.
    EXPECT_TRUE(dialogs.Asked().back().filter.startsWith(QStringLiteral("Verodavo database (*.lgd)|*.lgd|")));

    // The two answers are used up in order, one for each trigger. Filter 2 leads to importer 0 and
    // filter 6 to importer 3.
    dialogs.ExpectOpenFile(QStringLiteral("/tmp/bank.qif"), 2)
        .ExpectOpenFile(QStringLiteral("/tmp/any.dat"), 6);
    main.Action("BtImport")->trigger();
    main.Action("BtImport")->trigger();
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"import 0 /tmp/bank.qif", "import 3 /tmp/any.dat"}));
    // One refresh for each import that ran; the cancelled one added none.
    EXPECT_EQ(panels[1]->activated, activations + 2);
}

TEST_F(MainWindowCommands, NewCommandCreatesAFileAndStartsTheRateDownload) {
    InstallDemoFolder();
    // With a web address set for the rate service the download can start; the next test covers the
    // settings where it must not.
    SetIni("Main", "ExRateQuotesAddress", "https://quotes.test");
    RecordingWindows windows;
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    // A copy of the path, since the data base will name another file once the new one is created.
    const auto home = Db().FileName();
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [](QDialog& form) { form.accept(); })
        .ExpectSaveFile(PathToQString(folder / "Fresh.LGD"));
    main.Action("BtNewBase")->trigger();

    // The extension is compared with its case: "Fresh.LGD" does not count as ending in ".lgd", so
    // a second extension is added. A name already ending in ".lgd" is kept as it is.
    EXPECT_EQ(Db().FileName(), folder / "Fresh.LGD.lgd");
    // Creating a new file replaces the open data base but leaves the old file on disk.
    EXPECT_TRUE(std::filesystem::exists(home));
    EXPECT_EQ(windows.opened, std::vector<std::string>{"rates now"});
}

// A download that could only fail is not started: no service, or one that is no web address, or
// the other service than the one chosen.
TEST_F(MainWindowCommands, NewCommandStartsNoRateDownloadWithoutAService) {
    InstallDemoFolder();
    struct Case {
        const char* name;
        std::int32_t server;
        std::u16string quotes;
        std::u16string converter;
    };
    // Server 0 goes with the quotes address and server 1 with the converter address. The last case
    // therefore has a good address, but for the service that is not chosen.
    const Case cases[] = {
        {"nothing set up", 0, u"", u""},
        {"not a web address", 0, u"quotes.test", u""},
        {"only the other service", 1, u"https://quotes.test", u""},
    };
    RecordingWindows windows;
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are written in each round so that nothing carries over from the case
        // before. The window is already running, so the command has to read them when it is used.
        GetSettings()->WriteInteger("Main", "ExRateServer", c.server);
        GetSettings()->WriteString("Main", "ExRateQuotesAddress", c.quotes);
        GetSettings()->WriteString("Main", "ExRateConverterAddress", c.converter);
        // The number gives each round its own file, Fresh1 to Fresh3, so none is created over an
        // earlier one.
        const QString file = PathToQString(folder / ("Fresh" + std::to_string(++n)));
        dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [](QDialog& form) { form.accept(); })
            .ExpectSaveFile(file);
        main.Action("BtNewBase")->trigger();
        EXPECT_EQ(Db().FileName(), QStringToPath(file + QStringLiteral(".lgd")));
        // The recorder is shared by all rounds, so a download started in any of them would still
        // show here.
        EXPECT_TRUE(windows.opened.empty());
    }
}

TEST_F(MainWindowCommands, StepCommandsNameTheStepOfTheSharedPeriod) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    // Months count from 0, so 2027, 2, 1 is 1 March and 2027, 11, 31 is 31 December. A whole
    // month, year or quarter, Monday 15 to Sunday 21 March and a single day each have their own
    // word; 3 to 12 March fits none of them and falls back to "period".
    const struct {
        tavix::ADate first, last;
        const char* previous;
        const char* next;
    } cases[] = {
        {tavix::ADate::FromYmd(2027, 2, 1), tavix::ADate::FromYmd(2027, 2, 31), "Previous month",
         "Next month"},
        {tavix::ADate::FromYmd(2027, 0, 1), tavix::ADate::FromYmd(2027, 11, 31), "Previous year",
         "Next year"},
        {tavix::ADate::FromYmd(2027, 0, 1), tavix::ADate::FromYmd(2027, 2, 31), "Previous quarter",
         "Next quarter"},
        {tavix::ADate::FromYmd(2027, 2, 15), tavix::ADate::FromYmd(2027, 2, 21), "Previous week",
         "Next week"},
        {tavix::ADate::FromYmd(2027, 2, 15), tavix::ADate::FromYmd(2027, 2, 15), "Previous day", "Next day"},
        {tavix::ADate::FromYmd(2027, 2, 3), tavix::ADate::FromYmd(2027, 2, 12), "Previous period",
         "Next period"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // The period is kept in the data base and shared by the panels, so setting it there is
        // enough to change what a step means.
        Db().periodStart = c.first;
        Db().periodEnd = c.last;
        // Sends the signal that opening the menu would send, which refreshes the captions without
        // showing a menu for each case.
        Q_EMIT main.BtEdit->aboutToShow();
        EXPECT_EQ(main.Action("BtPreviousInterval")->iconText(), QString::fromLatin1(c.previous));
        EXPECT_EQ(main.Action("BtNextInterval")->iconText(), QString::fromLatin1(c.next));
    }
}

// "Create empty data base" starts from the template of the user's language: its currencies and
// categories, but no money, payee, family member, project, tag or rate that the user did not enter.
TEST_F(MainWindowCommands, EmptyDataBaseHasTheTemplatesCategoriesButNothingOfTheDemo) {
    InstallDemoFolder();
    RecordingWindows windows;
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [](QDialog& form) { form.accept(); })
        .ExpectSaveFile(PathToQString(folder / "Fresh.lgd"));
    main.Action("BtNewBase")->trigger();
    ASSERT_EQ(Db().FileName(), folder / "Fresh.lgd");

    std::vector<tavix::TAccount> accounts;
    Db().GetAccounts(accounts, true);
    // Exactly one account is there to book into, with no money in it.
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].initialBalance, 0.0);
    EXPECT_EQ(accounts[0].currencyId, 100000u); // USD
    std::vector<tavix::TExRate> rates;
    Db().GetExRates(rates, false);
    EXPECT_TRUE(rates.empty());
    std::vector<tavix::TTransaction> transactions;
    Db().GetTransactions(transactions, false);
    EXPECT_TRUE(transactions.empty());

    // Says for each root whether the new file should have anything below it: expense, income and
    // event categories come from the template, while the rest must be empty.
    const struct {
        std::uint64_t root;
        bool filled;
    } kinds[] = {{tavix::kRootExpense, true},        {tavix::kRootIncome, true},
                 {tavix::kRootEvents, true},         {tavix::kRootPayees, false},
                 {tavix::kRootFamilyMembers, false}, {tavix::kRootProjects, false},
                 {tavix::kRootTags, false}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.root);
        std::vector<tavix::TCategory> children;
        Db().GetChildren(kind.root, children, false);
        // Compares both ways, so a missing category fails the test just as a left-over payee does.
        EXPECT_EQ(!children.empty(), kind.filled);
    }
    std::vector<tavix::TCurrency> shown;
    Db().GetCurrenciesSorted(shown, false);
    EXPECT_EQ(shown.size(), 3u);
    // Field 0 is shown as number 1, under its default name.
    EXPECT_EQ(Db().GetCustomFieldName(0), u"Custom field #1");
}

// A new file that cannot be written is reported with its path; the data base it replaced is closed
// by then, and the window shows so rather than offering commands on nothing.
TEST_F(MainWindowCommands, NewFileThatCannotBeWrittenIsReportedAndTheWindowShowsItClosed) {
    InstallDemoFolder();
    RecordingWindows windows;
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithPanels();
    const auto home = Db().FileName();
    // The folder "missing" is never created, so writing there must fail. The save dialog is
    // answered without an extension, while the message must name the path with ".lgd" added, the
    // one that was really tried.
    const auto nowhere = folder / "missing" / "Fresh.lgd";
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [](QDialog& form) { form.accept(); })
        .ExpectSaveFile(PathToQString(folder / "missing" / "Fresh"))
        .ExpectMessage(QStringLiteral("Failed to save file.\nCan't open file\n") + PathToQString(nowhere),
                       MessageButton::Ok);
    main.Action("BtNewBase")->trigger();

    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Only the open data base is lost from the window; its file on disk is still there.
    EXPECT_TRUE(std::filesystem::exists(home));
    // With nothing open, Save must be off as well, or it would act on a data base that no longer
    // exists.
    EXPECT_FALSE(Db().IsOpen());
    EXPECT_FALSE(main.Action("BtSave")->isEnabled());
    EXPECT_TRUE(windows.opened.empty()) << "no rate download for a file that is not there";
}

} // namespace
