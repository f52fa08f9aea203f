// Renders the shell's small dialogs into the build folder, for people to look at, each as it opens
// through its own Execute where it has one: the About box, the application settings, the column chooser, the
// new-data-base wizard over the open demo data base, the start-up choice and the text input.

#include "AppTestSupport.h"

#include "DataBaseAccess.h"
#include "ScreenshotFolder.h"
#include "UnitAbout.h"
#include "UnitColumns.h"
#include "UnitNewBaseWizard.h"
#include "UnitOpenDemoWizard.h"
#include "UnitTextInput.h"
#include "Unitapplicationsettings.h"

#include <QPushButton>

namespace {

class ShellDialogScreenshots : public AppTest {
protected:
    ShellDialogScreenshots() { CreateSettings(IniPath(), FixedLocale()); }
    ~ShellDialogScreenshots() override { ReleaseDataBaseHolder(); }

    // The dialog as the user sees it, with its layout's pending work done; its picture is as large
    // as the dialog and not empty.
    static void Shoot(QDialog& dialog, const QString& name) {
        dialog.show();
        QCoreApplication::processEvents();
        ExpectScreenshot(dialog, name + QStringLiteral(".png"));
        EXPECT_GT(dialog.width(), 100);
        EXPECT_GT(dialog.height(), 50);
    }
};

TEST_F(ShellDialogScreenshots, EachShellDialogAsItOpens) {
    InstallDemoFolder();
    TDataBase& db = TheDataBase();
    ASSERT_EQ(db.Open(DemoFolder() / "demo_english.lgd"), DataBaseResult::Done);
    db.SetCurrentUser(0);
    TTestResponder dialogs(FailTheTest());

    TAboutBox about(nullptr);
    dialogs.ExpectModal(QStringLiteral("AboutBox"), [&](QDialog& form) {
        Shoot(form, QStringLiteral("about_box"));
        QTest::mouseClick(about.BtOk, Qt::LeftButton);
    });
    Dialogs().ExecModal(about);

    TFormApplicationSettings settings(nullptr);
    dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog& form) {
        Shoot(form, QStringLiteral("application_settings"));
        QTest::mouseClick(settings.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(settings.Execute());

    std::vector<Settings::TColumn> columns(4);
    const char16_t* captions[] = {u"Date", u"Description", u"Amount", u"Payee"};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].Tag = static_cast<int>(i);
        columns[i].Caption = captions[i];
        columns[i].Visible = i != 3;
    }
    TFormColumns chooser(nullptr);
    dialogs.ExpectModal(QStringLiteral("FormColumns"), [&](QDialog& form) {
        Shoot(form, QStringLiteral("columns"));
        QTest::mouseClick(chooser.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(chooser.Execute("TransactionsFrame_0", columns));

    TFormNewBaseWizard wizard(nullptr);
    QString fileName;
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [&](QDialog& form) {
        Shoot(form, QStringLiteral("new_base_wizard"));
        QTest::mouseClick(wizard.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(wizard.Execute(fileName));

    // The start-up choice as it stands before the user picks (its Execute opens the help beside it).
    TFormOpenDemoWizard start(nullptr);
    Shoot(start, QStringLiteral("open_demo_wizard"));
    start.close();

    TFormTextInput input(nullptr);
    QString text = QStringLiteral("Weekly shopping at the market");
    dialogs.ExpectModal(QStringLiteral("FormTextInput"), [&](QDialog& form) {
        Shoot(form, QStringLiteral("text_input"));
        QTest::mouseClick(input.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(input.Execute(QStringLiteral("Comment"), text));
}

} // namespace
