// Start-up of the main window: which file it opens, the start-up choice, the first launch, the
// update reminder and the window's size.

#include "AppTestSupport.h"

#include "BuiltInCurrencies.h"
#include "PanelHost.h"
#include "UnitOpenDemoWizard.h"
#include "Unitapplicationsettings.h"
#include "Utils.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QPushButton>

namespace {

// The tests here put settings and data files in place, start the main window once, and then
// compare the open data base, the ini values and the window with what that start should give.
// Order matters: ini values and files must exist before Start, which acts on them. The
// TTestResponder must also stand before Start, with its expected dialogs queued, because their
// handlers run while Start is still in progress. The fixture adds nothing to AppTest beyond a
// suite name.
class MainWindowStart : public AppTest {};

TEST_F(MainWindowStart, OpensTheFileNamedOnTheCommandLineWithoutTheStartUpChoice) {
    // The choice is switched on and no dialog is queued, so the test passes only if the named file
    // bypasses it.
    SetIni("Main", "OpenBaseWizard", "1");
    const auto file = MakeDataBase(folder / "elsewhere" / "Family.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(file)});

    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().FileName(), file);
    EXPECT_EQ(Caption(), QStringLiteral("Verodavo %1 - %2 - Administrator")
                             .arg(ToQString(GetVersionText(false)), PathToQString(file)));
    EXPECT_EQ(main.ActivePanel(), 1);
    EXPECT_TRUE(main.PanelHost(1)->isVisibleTo(&main));
    // Bypassing the choice for one start leaves it on for later ones.
    EXPECT_EQ(Ini("Main", "OpenBaseWizard"), "1");
}

TEST_F(MainWindowStart, OpensTheLastFileStoredRelativeToTheDataFolder) {
    const auto file = MakeDataBase(DataFolder() / "Home.lgd");
    // The leading ".." climbs one level, so the path is resolved from a folder directly below
    // DataFolder(). The backslash must be accepted as a separator on this system too.
    SetIni("Main", "LastOpened", "..\\Home.lgd");
    TTestResponder dialogs(FailTheTest());
    Start();

    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().FileName(), file);
    // Kept in the same relative form, with this system's separator.
    EXPECT_EQ(Ini("Main", "LastOpened"), "../Home.lgd");
}

TEST_F(MainWindowStart, WithNeitherInstallsTheDemoAndShowsThisMonth) {
    InstallDemoFolder();
    TTestResponder dialogs(FailTheTest());
    Start();

    const auto demo = DataFolder() / "Demo.lgd";
    ASSERT_TRUE(std::filesystem::exists(demo));
    // Read after the start, so equal bytes show both that the demo was copied unchanged and that
    // opening it wrote nothing into it.
    EXPECT_EQ(ReadBytes(demo), ReadBytes(DemoFolder() / "demo_english.lgd"));
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().FileName(), demo);
    // The period takes in both ends of the month, 1 to 31 March, so it depends on the test's today
    // falling in March of kTestYear.
    EXPECT_EQ(Db().periodStart.count, Ymd(kTestYear, 3, 1));
    EXPECT_EQ(Db().periodEnd.count, Ymd(kTestYear, 3, 31));
    std::vector<tavix::TTransaction> transactions;
    Db().GetTransactions(transactions, false);
    // A loose lower bound proves the demo's contents were loaded without tying the test to their
    // exact number.
    EXPECT_GT(transactions.size(), 100u);
}

TEST_F(MainWindowStart, RussianInterfaceGetsTheRussianDemo) {
    InstallDemoFolder();
    SetIni("Main", "LocaleFileName", "Lang/Russian.txt");
    TTestResponder dialogs(FailTheTest());
    Start();

    ASSERT_TRUE(Db().IsOpen());
    // The installed file is named Demo.lgd in either language; only the source it is copied from
    // differs.
    EXPECT_EQ(ReadBytes(DataFolder() / "Demo.lgd"), ReadBytes(DemoFolder() / "demo_russian.lgd"));
    std::vector<tavix::TAccount> accounts;
    Db().GetAccounts(accounts, true);
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(accounts.front().name, u"Текущий счёт");
    EXPECT_EQ(Db().defaultCurrency, 100052u); // roubles
}

TEST_F(MainWindowStart, StartUpChoiceOpensTheDemoOnEscapeAndRemembersTheCheckBox) {
    InstallDemoFolder();
    SetIni("Main", "OpenBaseWizard", "1");
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectShellOpen(QStringLiteral("help_en"), false)
        .ExpectModal(QStringLiteral("FormOpenDemoWizard"), [](QDialog& form) {
            auto& wizard = static_cast<TFormOpenDemoWizard&>(form);
            EXPECT_TRUE(wizard.CBOpenThisDialog->isChecked());
            EXPECT_EQ(wizard.BtOpenDemo->text(), QStringLiteral("Open demo database"));
            // The box was checked, so this click clears it. Escape then opens the demo but does
            // not discard the cleared box: the setting ends as 0.
            QTest::mouseClick(wizard.CBOpenThisDialog, Qt::LeftButton);
            QTest::keyClick(&wizard, Qt::Key_Escape);
        });
    Start();

    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().FileName(), DataFolder() / "Demo.lgd");
    EXPECT_EQ(Ini("Main", "OpenBaseWizard"), "0");
}

TEST_F(MainWindowStart, StartUpChoiceCreatesANewDataBaseThroughTheWizard) {
    InstallDemoFolder();
    SetIni("Main", "OpenBaseWizard", "1");
    // Given without an extension on purpose: the data base is expected at Ours.lgd.
    const auto chosen = DataFolder() / "Ours";
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectShellOpen(QStringLiteral("help_en"), false)
        .ExpectModal(QStringLiteral("FormOpenDemoWizard"),
                     [](QDialog& form) {
                         QTest::mouseClick(static_cast<TFormOpenDemoWizard&>(form).BtCreate, Qt::LeftButton);
                     })
        .ExpectModal(QStringLiteral("FormNewBaseWizard"), [](QDialog& form) { form.accept(); })
        .ExpectSaveFile(PathToQString(chosen));
    Start();

    const auto created = DataFolder() / "Ours.lgd";
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().FileName(), created);
    // The check box was not touched this time, so creating a data base turns the choice off by
    // itself.
    EXPECT_EQ(Ini("Main", "OpenBaseWizard"), "0");
    // Made from the template: its accounts and categories, none of the demo's transactions.
    std::vector<tavix::TAccount> accounts;
    Db().GetAccounts(accounts, true);
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(accounts.front().name, u"Checking account");
    std::vector<tavix::TTransaction> transactions;
    Db().GetTransactions(transactions, false);
    EXPECT_TRUE(transactions.empty());
    // The template's default currency, in the file and in the opened data base.
    TDataBase stored;
    // A second TDataBase reads the header back from disk, apart from what the window holds in
    // memory.
    ASSERT_EQ(stored.Open(created), DataBaseResult::Done);
    EXPECT_EQ(stored.dataBaseHeader.defaultCurrencyId, tavix::kUsDollarId);
    EXPECT_EQ(Db().defaultCurrency, tavix::kUsDollarId);
}

TEST_F(MainWindowStart, FirstLaunchShowsTheSettingsAndAsksNoUpdateQuestion) {
    // The ini is written whole with this one setting, so it has no FirstLaunch key, which makes
    // this a first launch. The 0 keeps the start-up choice away.
    WriteBytes(IniPath(), "[Main]\nOpenBaseWizard=0\n");
    const auto file = MakeDataBase(folder / "First.lgd");
    TTestResponder dialogs(FailTheTest());
    // Only the settings form is queued; an update question would find no answer waiting.
    dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [](QDialog& form) {
        QTest::mouseClick(static_cast<TFormApplicationSettings&>(form).BtCancel, Qt::LeftButton);
    });
    TFormMain& main = Start({PathToQString(file)});

    // Cancelling the settings still uses up the first launch.
    EXPECT_EQ(Ini("Main", "FirstLaunch"), "0");
    EXPECT_TRUE(main.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(Db().IsOpen());
}

TEST_F(MainWindowStart, LaterStartAsksAboutUpdatesWhenTheLastCheckIsOld) {
    // The value is a day number, so 0 lies far enough back for a check to be due.
    SetIni("Main", "LastUpdatesCheck", "0");
    const auto file = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("Check for updates?"), MessageButton::Yes)
        .ExpectShellOpen(QStringLiteral("update.php?version="));
    Start({PathToQString(file)});

    EXPECT_EQ(Ini("Main", "LastUpdatesCheck"), std::to_string(DateTimeDaysFromDayCount(TestToday())));
}

TEST_F(MainWindowStart, StoredSizeIsKeptAboveTheMinimumAndMaximisedOnlyOnce) {
    // Both sizes are below the minimum, 600 against 950 and 400 against 500, so the minimum must
    // win.
    SetIni("Main", "WindowWidth", "600");
    SetIni("Main", "WindowHeight", "400");
    SetIni("Main", "WindowMaximized", "1");
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("Can't open file"), MessageButton::Ok);
    TFormMain& main = Start({PathToQString(folder / "missing.lgd")});

    EXPECT_GE(main.width(), 950);
    EXPECT_GE(main.height(), 500);
    EXPECT_TRUE(main.windowState().testFlag(Qt::WindowMaximized));
    // Restores the window as a user would, then calls the activation handler again: the stored
    // maximised state must not be applied a second time.
    main.setWindowState(Qt::WindowNoState);
    main.FormActivate();
    EXPECT_FALSE(main.windowState().testFlag(Qt::WindowMaximized));
    // With the file missing no data base opens, and no panel is active.
    EXPECT_EQ(main.ActivePanel(), -1);
}

} // namespace
