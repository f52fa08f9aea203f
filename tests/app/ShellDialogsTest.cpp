// The small dialogs of the shell, driven as the user would: the password prompt, the text input,
// the About box, the column chooser, the new-data-base wizard and the application settings.

#include "AppTestSupport.h"

#include "DataBaseAccess.h"
#include "Localizationkit.h"
#include "NewEntries.h"
#include "UnitAbout.h"
#include "UnitColumns.h"
#include "UnitColumnsFrame.h"
#include "UnitNewBaseWizard.h"
#include "UnitPasswordCheck.h"
#include "UnitTextInput.h"
#include "Unitapplicationsettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace {

// A check box toggles where its box is drawn, not anywhere in its row.
void ClickCheckBox(QCheckBox* box) {
    // Without a position QTest clicks the middle of the widget, which in a wide row can lie past
    // the box and its caption. Six pixels from the left at half height lands on the box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Base fixture for the dialogs. It creates the settings over the test's own ini file before the
// test body runs, and afterwards takes down what the test may have left for the whole process: the
// loaded language and the open data base. The tests script the user's answers first and then make
// the call that opens the dialog.
class ShellDialogs : public AppTest {
protected:
    // A fixed locale keeps formats and separators independent of the machine. The settings exist
    // from here on, so a test that changes stored values which a dialog must read at opening frees
    // and creates them again.
    ShellDialogs() { CreateSettings(IniPath(), FixedLocale()); }
    ~ShellDialogs() override {
        // All tests run in one process. Without these two calls, texts loaded by UseLanguage or a
        // data base opened through TheDataBase() would still be there for the next test.
        UnloadLanguage({});
        ReleaseDataBaseHolder();
    }
    // Writes a small language file of "number=text" lines and loads it at once. It may be called
    // in the middle of a test to check what a dialog shows before and after a change of language.
    void UseLanguage(const std::string& lines) {
        // The three leading bytes are the UTF-8 byte order mark. The literal is joined to a
        // std::string, so the lines follow it directly.
        WriteBytes(folder / "Lang" / "Test.txt", "\xEF\xBB\xBF" + lines);
        LoadLanguage(folder / "Lang" / "Test.txt");
    }
};

TEST_F(ShellDialogs, PasswordPromptRefusesADifferentCaseAndEnterModeTakesAnyText) {
    // The responder stands in for the user. ExpectModal queues a handler that runs while the named
    // dialog is open, so each expectation has to be made before the call that shows the dialog, as
    // that call does not return until the dialog closes.
    TTestResponder dialogs(FailTheTest());
    TFormPasswordCheck prompt(nullptr);
    // With false as the first argument no password is needed: the call answers true without
    // showing a window, so the empty matcher and the missing expectation do no harm.
    EXPECT_TRUE(prompt.CheckPassword(false, {}, QString()));

    // The prompt does not compare by itself but asks this function about the typed text. The
    // comparison is exact, so "SECRET" does not match "Secret".
    const auto matches = [](const std::u16string& typed) { return typed == u"Secret"; };
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog&) {
        EXPECT_EQ(prompt.LbHint->text(), QStringLiteral("our cat"));
        // The layout is brought up to date first, so that the width measured next is the one the
        // prompt really gets from its contents.
        prompt.layout()->activate();
        EXPECT_GE(prompt.width(), 320) << "a window manager cuts the title of a narrower prompt";
        // A widget reports the focus just while its window is the active one. Where the platform
        // does not activate the prompt, the second half lets the check pass instead of failing for
        // a reason outside the dialog.
        EXPECT_TRUE(prompt.EdPassword->hasFocus() || !prompt.isActiveWindow());
        // The message box opens inside the Return key press below, so its answer must be queued
        // before that key is sent.
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("SECRET"));
        QTest::keyClick(prompt.EdPassword, Qt::Key_Return);
        // A wrong password leaves the prompt open with an empty field, ready for another try. It
        // takes the Cancel click below to end the loop, and CheckPassword then answers false.
        EXPECT_TRUE(prompt.EdPassword->text().isEmpty());
        QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(prompt.CheckPassword(true, matches, QStringLiteral("our cat")));

    // EnterPassword uses the string both ways: its text fills the field on opening, and the
    // field's text comes back through it on OK. Cancel must leave it alone, which the first of the
    // two runs checks.
    QString text = QStringLiteral("kept");
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog&) {
        EXPECT_EQ(prompt.EdPassword->text(), QStringLiteral("kept"));
        QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(prompt.EnterPassword(text));
    EXPECT_EQ(text, QStringLiteral("kept"));

    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog&) {
        // In this mode there is no matcher, so an empty field is a valid answer: no message is
        // expected, the call returns true and "kept" is replaced by the empty string.
        prompt.EdPassword->clear();
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
    });
    EXPECT_TRUE(prompt.EnterPassword(text));
    EXPECT_TRUE(text.isEmpty());
}

// One input object is executed three times here, so the test also shows that Execute sets up
// title, text and captions anew on each call.
TEST_F(ShellDialogs, TextInputHandsBackTheTextOnlyOnOk) {
    TTestResponder dialogs(FailTheTest());
    TFormTextInput input(nullptr);
    QString text = QStringLiteral("Old comment");
    dialogs.ExpectModal(QStringLiteral("FormTextInput"), [&](QDialog&) {
        EXPECT_EQ(input.windowTitle(), QStringLiteral("Comment"));
        EXPECT_EQ(input.EdText->text(), QStringLiteral("Old comment"));
        // The typing changes the field but not the caller's string, so a dialog that wrote through
        // on each key would be caught by the check after Cancel.
        QTest::keyClicks(input.EdText, QStringLiteral("New"));
        QTest::mouseClick(input.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(input.Execute(QStringLiteral("Comment"), text));
    EXPECT_EQ(text, QStringLiteral("Old comment"));

    dialogs.ExpectModal(QStringLiteral("FormTextInput"), [&](QDialog&) {
        // An emptied field confirmed with OK is a real result, the way to delete a comment.
        // Execute must return true and hand back the empty text rather than treat it as a cancel.
        input.EdText->clear();
        QTest::mouseClick(input.BtOk, Qt::LeftButton);
    });
    EXPECT_TRUE(input.Execute(QStringLiteral("Comment"), text));
    EXPECT_TRUE(text.isEmpty());

    // The input object was built before this language was loaded. Its buttons still have to show
    // the new texts, numbers 1 and 2, at the next Execute.
    UseLanguage("1=Einverstanden\n2=Abbrechen\n");
    dialogs.ExpectModal(QStringLiteral("FormTextInput"), [&](QDialog&) {
        EXPECT_EQ(input.BtOk->text(), QStringLiteral("Einverstanden"));
        EXPECT_EQ(input.BtCancel->text(), QStringLiteral("Abbrechen"));
        // Escape counts as Cancel: the call below returns false.
        QTest::keyClick(input.EdText, Qt::Key_Escape);
    });
    EXPECT_FALSE(input.Execute(QStringLiteral("Comment"), text));
}

TEST_F(ShellDialogs, AboutBoxShowsTheVersionAndTheTranslator) {
    TTestResponder dialogs(FailTheTest());
    {
        // The inner block ends the first box before a language is loaded. The texts are checked
        // right after construction, without showing the box, so the second half needs a box built
        // after the change.
        TAboutBox about(nullptr);
        // With no language loaded there is no translator to name, and both labels stay empty
        // instead of showing a heading without a name.
        EXPECT_TRUE(about.LbTranslation->text().isEmpty());
        EXPECT_TRUE(about.LbTranslatorName->text().isEmpty());
        // Three dots mean a version of four parts, in the form 1.2.3.4. The number itself is left
        // open so that a new version does not break the test.
        EXPECT_EQ(about.LbVersion->text().count(QLatin1Char('.')), 3);
        dialogs.ExpectModal(QStringLiteral("AboutBox"),
                            [&](QDialog&) { QTest::keyClick(&about, Qt::Key_Escape); });
        // A plain QDialog answers Escape with Rejected. This box has nothing to cancel, and
        // closing it by key is expected to give Accepted.
        EXPECT_EQ(Dialogs().ExecModal(about), QDialog::Accepted);
    }
    // The second value stands in quotes in the file, and the label must show it without them.
    UseLanguage("10002=Translation:\n10003=\"Ann Example\"\n");
    TAboutBox about(nullptr);
    EXPECT_EQ(about.LbTranslation->text(), QStringLiteral("Translation:"));
    EXPECT_EQ(about.LbTranslatorName->text(), QStringLiteral("Ann Example"));
    // The click would start the system's browser. The responder takes the request instead and
    // checks that it carries the home page link.
    dialogs.ExpectShellOpen(HomePageLink());
    QTest::mouseClick(about.CompanyURL, Qt::LeftButton);
}

// Adds to the base fixture three sample columns and a compact way to compare the list, so that
// each step of a test can check order and visibility together.
class ColumnChooser : public ShellDialogs {
protected:
    // The tags 0, 3 and 5 differ from the positions 0, 1 and 2 on purpose: a layout stored by
    // position instead of by tag would write other keys and be noticed.
    static std::vector<Settings::TColumn> Columns() {
        std::vector<Settings::TColumn> columns(3);
        columns[0].Tag = 0;
        columns[0].Caption = u"Date";
        columns[0].Visible = true;
        columns[1].Tag = 3;
        columns[1].Caption = u"Amount";
        columns[1].Visible = true;
        columns[2].Tag = 5;
        columns[2].Caption = u"Payee";
        columns[2].Visible = false;
        return columns;
    }
    // Turns the list into one string per row, the caption followed by "+" when its box is checked
    // and "-" when it is not. A visible Date column becomes "Date+".
    static QStringList Shown(const QListWidget& list) {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i)
            rows << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? "+" : "-");
        return rows;
    }
};

TEST_F(ColumnChooser, MovesAndShowsColumnsAndWritesTheLayoutOnOk) {
    TTestResponder dialogs(FailTheTest());
    TFormColumns chooser(nullptr);
    TColumnsFrame& frame = *chooser.ColumnsFrame1;
    const std::vector<Settings::TColumn> columns = Columns();
    dialogs.ExpectModal(QStringLiteral("FormColumns"), [&](QDialog&) {
        EXPECT_EQ(Shown(*frame.ColumnsList), (QStringList{"Date+", "Amount+", "Payee-"}));
        EXPECT_EQ(frame.ColumnsList->currentRow(), 0);
        // The first row is chosen on opening, so the two buttons that move upwards have nowhere to
        // move it and are off.
        EXPECT_FALSE(frame.BtColumnTop->isEnabled());
        EXPECT_FALSE(frame.BtColumnUp->isEnabled());
        EXPECT_TRUE(frame.BtColumnDown->isEnabled());

        frame.ColumnsList->setCurrentRow(2);
        // "Top" exchanges the chosen row with the first one; it does not push the others down.
        // Date, Amount, Payee becomes Payee, Amount, Date, where a shift would have given Payee,
        // Date, Amount. The selection goes along with the moved row.
        QTest::mouseClick(frame.BtColumnTop, Qt::LeftButton);
        EXPECT_EQ(Shown(*frame.ColumnsList), (QStringList{"Payee-", "Amount+", "Date+"}));
        EXPECT_EQ(frame.ColumnsList->currentRow(), 0);
        // Space switches the box of the current row, which is still Payee after the move. From
        // here on it is shown as "Payee+".
        QTest::keyClick(frame.ColumnsList, Qt::Key_Space);
        QTest::mouseClick(frame.BtColumnDown, Qt::LeftButton);
        EXPECT_EQ(Shown(*frame.ColumnsList), (QStringList{"Amount+", "Payee+", "Date+"}));
        // "Bottom" is an exchange as well: Payee in the second row and Date in the last one change
        // places. Now the two buttons that move downwards must go off.
        QTest::mouseClick(frame.BtColumnBottom, Qt::LeftButton);
        EXPECT_EQ(Shown(*frame.ColumnsList), (QStringList{"Amount+", "Date+", "Payee+"}));
        EXPECT_FALSE(frame.BtColumnDown->isEnabled());
        EXPECT_FALSE(frame.BtColumnBottom->isEnabled());
        QTest::mouseClick(chooser.BtOk, Qt::LeftButton);
    });
    // The first argument names the ini section the layout is written to. The handler's steps have
    // all run by the time this call returns.
    ASSERT_TRUE(chooser.Execute("TransactionsFrame_0", columns));

    // Each column is stored under its tag with its new position as the value. The final order is
    // Amount, Date, Payee, so tag 3 gets 0, tag 0 gets 1 and tag 5 gets 2.
    EXPECT_EQ(Ini("TransactionsFrame_0", "ColumnsOrder_3"), "0");
    EXPECT_EQ(Ini("TransactionsFrame_0", "ColumnsOrder_0"), "1");
    EXPECT_EQ(Ini("TransactionsFrame_0", "ColumnsOrder_5"), "2");
    // Payee started hidden and was switched on by Space, while Date kept its state through all the
    // moves.
    EXPECT_EQ(Ini("TransactionsFrame_0", "ShowColumns_5"), "1");
    EXPECT_EQ(Ini("TransactionsFrame_0", "ShowColumns_0"), "1");
    // The window's own size goes to a section of its own, apart from the layout, so it is shared
    // by whatever lists use this chooser.
    EXPECT_EQ(Ini("ColumnsWindow", "WindowMaximized"), "0");
    EXPECT_EQ(Ini("ColumnsWindow", "WindowWidth"), std::to_string(chooser.width()));
    // The caller's columns are left as they were.
    EXPECT_EQ(columns[2].Caption, u"Payee");
    EXPECT_FALSE(columns[2].Visible);
}

// By keys alone: Tab leaves the list for the move buttons, and Enter presses the one that has the
// keys, as Space does; it had gone to OK and closed the chooser with nothing moved.
TEST_F(ColumnChooser, EnterPressesTheFocusedMoveButton) {
    TTestResponder dialogs(FailTheTest());
    TFormColumns chooser(nullptr);
    TColumnsFrame& frame = *chooser.ColumnsFrame1;
    dialogs.ExpectModal(QStringLiteral("FormColumns"), [&](QDialog& dialog) {
        // Focus can be checked just in an active window, so the test waits for it. An ASSERT
        // inside the handler leaves the handler and not the whole test.
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }));
        frame.ColumnsList->setFocus();
        // End chooses the last row, Payee. That switches "Top" on, which a disabled button needs
        // to be a Tab stop.
        QTest::keyClick(frame.ColumnsList, Qt::Key_End);
        QTest::keyClick(frame.ColumnsList, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), frame.BtColumnTop);
        QTest::keyClick(frame.BtColumnTop, Qt::Key_Return);
        EXPECT_EQ(Shown(*frame.ColumnsList), (QStringList{"Payee-", "Amount+", "Date+"}));
        EXPECT_TRUE(dialog.isVisible());
        // "Top" is off with the first row chosen; the keys went on to "Down".
        ASSERT_EQ(QApplication::focusWidget(), frame.BtColumnDown);
        // Key_Enter with the keypad modifier is the Enter of the number pad, which Qt reports as a
        // different key from Return. Both have to press the focused button. Payee moves from the
        // first row to the second.
        QTest::keyClick(frame.BtColumnDown, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(Shown(*frame.ColumnsList), (QStringList{"Amount+", "Payee-", "Date+"}));
        EXPECT_TRUE(dialog.isVisible());
        // Enter in the list is still the dialog's: OK.
        frame.ColumnsList->setFocus();
        QTest::keyClick(frame.ColumnsList, Qt::Key_Return);
    });
    ASSERT_TRUE(chooser.Execute("TransactionsFrame_0", Columns()));
    // The Enter in the list accepted the order Amount, Payee, Date, so Payee with tag 5 is stored
    // at 1 and Amount with tag 3 at 0.
    EXPECT_EQ(Ini("TransactionsFrame_0", "ColumnsOrder_5"), "1");
    EXPECT_EQ(Ini("TransactionsFrame_0", "ColumnsOrder_3"), "0");
}

TEST_F(ColumnChooser, CancelWritesNothingAndTheStoredSizeIsKeptOnScreen) {
    // One stored value is far too small and the other far too large, so both ends of the size
    // limits are checked in one opening.
    SetIni("ColumnsWindow", "WindowWidth", "100");
    SetIni("ColumnsWindow", "WindowHeight", "9000");
    TTestResponder dialogs(FailTheTest());
    TFormColumns chooser(nullptr);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    dialogs.ExpectModal(QStringLiteral("FormColumns"), [&](QDialog&) {
        // The stored 100 is raised to the least width of 240. The height is cut to the free height
        // of the screen but not below 300: a free height of 1000 gives 1000, one of 250 gives 300.
        EXPECT_EQ(chooser.width(), 240);
        EXPECT_EQ(chooser.height(), std::max(300, screen.height()));
        // A row is moved and the window resized before Cancel, so that there is both a layout and
        // a size that could wrongly be written.
        chooser.ColumnsFrame1->ColumnsList->setCurrentRow(1);
        QTest::mouseClick(chooser.ColumnsFrame1->BtColumnUp, Qt::LeftButton);
        chooser.resize(400, 400);
        QTest::mouseClick(chooser.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(chooser.Execute("TransactionsFrame_0", Columns()));
    // Ini gives an empty string for a key that is not in the file. The width below is still the
    // 100 from the start, neither the corrected 240 nor the 400 of the resize.
    EXPECT_EQ(Ini("TransactionsFrame_0", "ColumnsOrder_3"), "");
    EXPECT_EQ(Ini("ColumnsWindow", "WindowWidth"), "100");
}

TEST_F(ShellDialogs, WizardWithoutAnOpenDataBaseOffersOnlyAnEmptyOne) {
    TTestResponder dialogs(FailTheTest());
    TFormNewBaseWizard wizard(nullptr);
    // A recognizable value in the output argument shows whether Execute wrote to it although it
    // failed.
    QString fileName = QStringLiteral("unchanged");
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [&](QDialog&) {
        EXPECT_FALSE(wizard.RBCopy->isEnabled());
        EXPECT_TRUE(wizard.RBCreateEmpty->isChecked());
        // The four boxes choose what to take from the open data base. With none open there is no
        // source, so they are off together with the copy choice.
        for (QCheckBox* box : {wizard.CBAccounts, wizard.CBCurrencies, wizard.CBCategories, wizard.CBUsers})
            EXPECT_FALSE(box->isEnabled());
        QTest::mouseClick(wizard.BtOk, Qt::LeftButton);
    });
    // The file chooser comes after the wizard's OK. An empty answer means the user cancelled it,
    // which makes the whole wizard fail and leaves the file name as it was.
    dialogs.ExpectSaveFile(std::nullopt);
    EXPECT_FALSE(wizard.Execute(fileName));
    EXPECT_EQ(fileName, QStringLiteral("unchanged"));
}

TEST_F(ShellDialogs, WizardCopiesTheChosenPartsOfTheOpenDataBase) {
    const auto home = MakeDataBase(folder / "Home.lgd");
    TDataBase& db = TheDataBase();
    ASSERT_EQ(db.Open(home), DataBaseResult::Done);
    db.SetCurrentUser(0);
    // The category is added after opening and is not saved by the test. That makes it useful
    // twice: it must reach the copy, and it must reach the original file through the save the
    // wizard does first.
    const std::uint64_t garden = AddCategoryBelow(db, tavix::kRootExpense, u"Garden");

    TTestResponder dialogs(FailTheTest());
    TFormNewBaseWizard wizard(nullptr);
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), [&](QDialog&) {
        EXPECT_TRUE(wizard.RBCopy->isEnabled());
        // The part boxes wait for the copy choice, even though a data base is open; they come on
        // with the click on it.
        EXPECT_FALSE(wizard.CBCategories->isEnabled());
        QTest::mouseClick(wizard.RBCopy, Qt::LeftButton);
        EXPECT_TRUE(wizard.CBCategories->isEnabled());
        // The accounts box is the one part switched here. The categories box is left as the wizard
        // shows it, and the checks below expect the category in the copy.
        ClickCheckBox(wizard.CBAccounts);
        QTest::mouseClick(wizard.BtOk, Qt::LeftButton);
    });
    // The chosen name has no extension. The wizard adds ".lgd", and the name it hands back and the
    // file on disk both carry it.
    dialogs.ExpectSaveFile(PathToQString(folder / "Copy"));
    QString fileName;
    ASSERT_TRUE(wizard.Execute(fileName));
    EXPECT_EQ(fileName, PathToQString(folder / "Copy.lgd"));
    // A finished run also stores that the wizard need not open again.
    EXPECT_EQ(Ini("Main", "OpenBaseWizard"), "0");

    // The result is read back from disk through a separate object. Looking into the open data base
    // would not prove that the file was written. The category is found under the same id as in the
    // source.
    TDataBase copy;
    ASSERT_EQ(copy.Open(folder / "Copy.lgd"), DataBaseResult::Done);
    EXPECT_NE(copy.FindEntry(garden, tavix::kTableGeneral), nullptr);
    std::vector<tavix::TAccount> accounts;
    copy.GetAccounts(accounts, true);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts.front().name, u"Main");
    // The open data base was saved first, so its own file keeps the category too.
    TDataBase original;
    ASSERT_EQ(original.Open(home), DataBaseResult::Done);
    EXPECT_NE(original.FindEntry(garden, tavix::kTableGeneral), nullptr);
}

// The open data base's changes are written before its content is replaced: when that fails, the
// user is told why and No keeps everything as it was; a new file that cannot be written is reported
// and not claimed as created.
TEST_F(ShellDialogs, WizardWhoseSaveFailsAsksBeforeLosingChangesAndReportsAFileNotWritten) {
    // The file lies in a folder of its own, so that removing that folder later makes saving fail
    // without touching the rest of the test's files.
    const auto home = MakeDataBase(folder / "gone" / "Home.lgd");
    TDataBase& db = TheDataBase();
    ASSERT_EQ(db.Open(home), DataBaseResult::Done);
    db.SetCurrentUser(0);
    // Opening an undo step first gives the change a kind that can be asked for afterwards, as a
    // sign that nothing was dropped.
    db.BeginUndoStep(tavix::kUndoAdd);
    const std::uint64_t garden = AddCategoryBelow(db, tavix::kRootExpense, u"Garden");
    ASSERT_NE(garden, 0u);
    // The data base is already loaded, so its content stays in memory; what is gone is the place
    // to save it to.
    std::filesystem::remove_all(folder / "gone");

    TTestResponder dialogs(FailTheTest());
    TFormNewBaseWizard wizard(nullptr);
    // Both runs make the same choices in the wizard and differ in the answers that follow, so the
    // handler is shared.
    const auto chooseCopy = [&](QDialog&) {
        QTest::mouseClick(wizard.RBCopy, Qt::LeftButton);
        QTest::mouseClick(wizard.BtOk, Qt::LeftButton);
    };
    // The question comes first, then after an empty line the reason and the path of the open file,
    // not of the new one.
    const QString lost = QStringLiteral("Failed to save file. Close anyway (unsaved data will be lost)?\n\n"
                                        "Can't open file\n") +
                         PathToQString(home);
    // The chain follows the order in which the windows appear: wizard, file chooser, then the
    // question about the failed save.
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), chooseCopy)
        .ExpectSaveFile(PathToQString(folder / "Copy"))
        .ExpectMessage(lost, MessageButton::No);
    QString fileName = QStringLiteral("unchanged");
    EXPECT_FALSE(wizard.Execute(fileName));
    EXPECT_EQ(fileName, QStringLiteral("unchanged"));
    // After No the data base is still open, the category is still in it, the undo step is intact
    // and no new file was begun.
    EXPECT_TRUE(db.IsOpen());
    EXPECT_NE(db.FindEntry(garden, tavix::kTableGeneral), nullptr);
    EXPECT_EQ(db.GetUndoKind(), tavix::kUndoAdd) << "the change is still there to save or undo";
    EXPECT_FALSE(std::filesystem::exists(folder / "Copy.lgd"));

    // Yes lets the changes go; the copy then goes to a folder that does not exist either.
    const std::filesystem::path nowhere = folder / "missing" / "Copy.lgd";
    // The change survived the No and its folder is still missing, so the same question comes
    // again. After Yes a second message names the new file, with its extension, as the one that
    // could not be written.
    dialogs.ExpectModal(QStringLiteral("FormNewBaseWizard"), chooseCopy)
        .ExpectSaveFile(PathToQString(folder / "missing" / "Copy"))
        .ExpectMessage(lost, MessageButton::Yes)
        .ExpectMessage(QStringLiteral("Failed to save file.\nCan't open file\n") + PathToQString(nowhere),
                       MessageButton::Ok);
    // Answering Yes is not enough for success: Execute reports failure and leaves the file name
    // alone, because there is no new file to open.
    EXPECT_FALSE(wizard.Execute(fileName));
    EXPECT_EQ(fileName, QStringLiteral("unchanged"));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// Adds three language files to the base fixture, since the dialog fills its language list from the
// files it finds. They hold no numbered texts; the tests use just their names.
class SettingsDialog : public ShellDialogs {
protected:
    SettingsDialog() {
        for (const char* language : {"English.txt", "German.txt", "Russian.txt"})
            WriteBytes(folder / "Lang" / language, "\xEF\xBB\xBF; texts\n");
    }
};

TEST_F(SettingsDialog, EverySettingRoundTripsThroughTheSettingsFile) {
    // Each row is a section, a key and a value. The values differ from those chosen later in the
    // dialog, so a setting that is not written back shows up. The font size 18 lies beyond the end
    // of the list.
    const char* stored[][3] = {
        {"Main", "LocaleFileName", "Lang/German.txt"},
        {"Settings", "ToolbarMenuCaptions", "0"},
        {"Settings", "DateFormat", "dd.MM.yyyy"},
        {"Settings", "DecimalSeparator", ","},
        {"Settings", "ThousandSeparator", "'"},
        {"Main", "FirstDayOfWeek", "6"},
        {"Main", "FontSize", "18"},
        {"Settings", "AutomaticBackup", "0"},
        {"Settings", "BackupTime", "5"},
        {"Settings", "BackupFolder", "../Copies"},
    };
    for (const auto& [section, key, value] : stored)
        SetIni(section, key, value);
    // The settings have to be created anew, so that they start from the values just put into the
    // file.
    FreeSettings();
    CreateSettings(IniPath(), FixedLocale());

    TTestResponder dialogs(FailTheTest());
    TFormApplicationSettings settings(nullptr);
    dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog&) {
        EXPECT_EQ(settings.windowTitle(), QStringLiteral("Application settings"));
        EXPECT_EQ(settings.CBLanguage->currentText(), QStringLiteral("German"));
        EXPECT_FALSE(settings.CBToolbarMenuCaptions->isChecked());
        EXPECT_EQ(settings.CBDateFormat->currentText(), QStringLiteral("dd.MM.yyyy"));
        // The example shows a fixed date, 15 March 2027, in the chosen format. With a day above
        // 12, day and month cannot be mistaken for each other.
        EXPECT_EQ(settings.LbDateFormatExample->text(), QStringLiteral("15.03.2027"));
        EXPECT_EQ(settings.CBDecimalSeparator->currentText(), QStringLiteral(","));
        EXPECT_EQ(settings.CBThousandSeparator->currentText(), QStringLiteral("'"));
        // The stored day counts from Monday as 0, so 6 is Sunday.
        EXPECT_EQ(settings.CBFirstDayOfWeek->currentText(), QStringLiteral("Sunday"));
        // The stored 18 is above the largest size offered and is shown as the last entry, 13.
        EXPECT_EQ(settings.CBFontSize->currentText(), QStringLiteral("13"));
        EXPECT_FALSE(settings.CBBackup->isChecked());
        // The list holds fewer choices than the range of stored numbers: the stored 5 belongs to
        // the entry "Month", not to a sixth row.
        EXPECT_EQ(settings.CBBackupTime->currentText(), QStringLiteral("Month"));
        EXPECT_EQ(settings.EdBackupFolder->text(), QStringLiteral("../Copies"));

        settings.CBLanguage->setCurrentIndex(settings.CBLanguage->findText(QStringLiteral("Russian")));
        ClickCheckBox(settings.CBToolbarMenuCaptions);
        settings.CBDateFormat->setCurrentText(QStringLiteral("d-MMM-yyyy"));
        // The example follows the format at once, before OK: d-MMM-yyyy gives 15-Mar-2027.
        EXPECT_EQ(settings.LbDateFormatExample->text(), QStringLiteral("15-Mar-2027"));
        settings.CBDecimalSeparator->setCurrentText(QStringLiteral("."));
        // The thousand separator is emptied on purpose. An empty field is not stored as such but
        // becomes the comma, as the table after OK expects.
        settings.CBThousandSeparator->setCurrentText(QString());
        settings.CBFirstDayOfWeek->setCurrentIndex(0);
        settings.CBFontSize->setCurrentIndex(1);
        ClickCheckBox(settings.CBBackup);
        settings.CBBackupTime->setCurrentIndex(0);
        // The chooser opens inside the trigger call, so its answer is queued first, from within
        // the running handler.
        dialogs.ExpectFolder(PathToQString(DataFolder() / "Elsewhere"));
        settings.BtBrowseBackupFolder->trigger();
        // A folder inside the data folder is kept in relative form. Here "../" stands for the data
        // folder itself, so DataFolder() / "Elsewhere" becomes "../Elsewhere".
        EXPECT_EQ(settings.EdBackupFolder->text(), QStringLiteral("../Elsewhere"));
        QTest::mouseClick(settings.BtOk, Qt::LeftButton);
    });
    ASSERT_TRUE(settings.Execute());

    // What the ini file must hold after OK, row by row for the same keys as above. Font index 1 is
    // stored as the size 8 and not as the index.
    const char* expected[][3] = {
        {"Main", "LocaleFileName", "Lang/Russian.txt"},
        {"Settings", "ToolbarMenuCaptions", "1"},
        {"Settings", "DateFormat", "d-MMM-yyyy"},
        {"Settings", "DecimalSeparator", "."},
        {"Settings", "ThousandSeparator", ","},
        {"Main", "FirstDayOfWeek", "0"},
        {"Main", "FontSize", "8"},
        {"Settings", "AutomaticBackup", "1"},
        {"Settings", "BackupTime", "0"},
        {"Settings", "BackupFolder", "../Elsewhere"},
    };
    for (const auto& [section, key, value] : expected)
        EXPECT_EQ(Ini(section, key), value) << section << "/" << key;
    // The settings in memory have to change along with the file, as the running program reads them
    // from there.
    EXPECT_EQ(GetSettings()->FontSize, 8);
}

// On a first start neither the backup folder nor anything the user typed exists yet: the chooser
// opens where the copies will go, never on whatever folder the process was started in.
TEST_F(SettingsDialog, FolderChooserOpensOnTheNearestFolderOnTheWayToTheBackupFolder) {
    // Just these two folders are made: one inside the data folder and one beside it. The folders
    // below Copies that the cases name stay missing, so the search has to climb.
    std::filesystem::create_directories(DataFolder() / "Copies");
    std::filesystem::create_directories(folder / "Elsewhere");
    struct Case {
        const char* name;
        std::u16string typed;
        std::filesystem::path opens;
    };
    // The search climbs from the typed folder until one exists: for "../Copies/2027/March" both
    // March and 2027 are missing, so Copies is opened. A plain "Copies" without "../" does not
    // mean that folder and ends at the data folder itself.
    const Case cases[] = {
        {"nothing typed, no backup folder yet", u"", DataFolder()},
        {"inside the data folder, not made yet", u"../Copies/2027/March", DataFolder() / "Copies"},
        {"the old backslash form", u"..\\Copies\\2027", DataFolder() / "Copies"},
        {"an existing folder of its own", (folder / "Elsewhere").u16string(), folder / "Elsewhere"},
        {"a folder given with a final slash", (folder / "Elsewhere").u16string() + u"/",
         folder / "Elsewhere"},
        {"a relative path goes by the data folder", u"Copies", DataFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round has its own responder and dialog, so the list of asked dialogs holds nothing
        // from the case before.
        TTestResponder dialogs(FailTheTest());
        TFormApplicationSettings settings(nullptr);
        dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog&) {
            settings.EdBackupFolder->setText(ToQString(c.typed));
            // Cancelling the chooser is enough here, since the test is about where it opens. It
            // also shows that a cancel leaves the typed text untouched.
            dialogs.ExpectFolder(std::nullopt);
            settings.BtBrowseBackupFolder->trigger();
            EXPECT_EQ(settings.EdBackupFolder->text(), ToQString(c.typed))
                << "cancelled: the edit keeps its text";
            QTest::mouseClick(settings.BtCancel, Qt::LeftButton);
        });
        EXPECT_FALSE(settings.Execute());
        // The responder records the dialogs it was asked for together with their start folder. The
        // settings window may be recorded too, so the chooser is searched for by its kind.
        const auto& asked = dialogs.Asked();
        const auto chooser = std::find_if(
            asked.begin(), asked.end(), [](const auto& dialog) { return dialog.kind == DialogKind::Folder; });
        // Without a recorded chooser the iterator would point past the end, so the test stops
        // before reading from it.
        ASSERT_NE(chooser, asked.end());
        EXPECT_EQ(chooser->folder, PathToQString(c.opens));
    }
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Backup")) << "looking makes no folder";
}

// The folder picker inside the backup-folder field is no Tab stop: Tab reaches the field and
// Alt+Down there opens the picker, whose folder goes into the field. A drop-down field keeps
// Alt+Down for its own list.
TEST_F(SettingsDialog, AltDownInTheBackupFolderFieldOpensTheFolderPicker) {
    std::filesystem::create_directories(DataFolder() / "Copies");
    TTestResponder dialogs(FailTheTest());
    TFormApplicationSettings settings(nullptr);
    dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog& dialog) {
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }));
        settings.CBFontSize->setFocus(Qt::TabFocusReason);
        QTest::keyClick(settings.CBFontSize, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return settings.CBFontSize->view()->isVisible(); }));
        // An empty record is tested first, because back() may not be called on an empty list.
        EXPECT_TRUE(dialogs.Asked().empty() || dialogs.Asked().back().kind != DialogKind::Folder);
        // The open list takes the keyboard, so it is closed before the test goes on with other
        // fields.
        settings.CBFontSize->hidePopup();

        EXPECT_EQ(settings.BtBrowseBackupFolder->toolTip(), QStringLiteral("Select folder (Alt+Down)"));
        settings.CBBackupTime->setFocus(Qt::TabFocusReason);
        // One Tab from the field before must land in the folder field, not on the picker inside
        // it.
        QTest::keyClick(settings.CBBackupTime, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), settings.EdBackupFolder);
        dialogs.ExpectFolder(PathToQString(DataFolder() / "Copies"));
        QTest::keyClick(settings.EdBackupFolder, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(settings.EdBackupFolder->text(), QStringLiteral("../Copies"));
        EXPECT_TRUE(dialog.isVisible());
        // Return in the field accepts the window, which writes the folder that was picked.
        QTest::keyClick(settings.EdBackupFolder, Qt::Key_Return);
    });
    ASSERT_TRUE(settings.Execute());
    // Makes sure the queued folder choice was really used, and not left over because the handler
    // ended early.
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Ini("Settings", "BackupFolder"), "../Copies");
}

// Enter in a field that takes typing is OK, as in every other field of the window, and the field
// keeps what it shows. A stored format was shown as mere text over the list's first item: Enter
// put that item back ("MM/dd/yy" became "dd/MM/yy") and the window stayed open.
TEST_F(SettingsDialog, EnterInATypedFieldIsOkAndKeepsWhatItShows) {
    // A pointer to member names the field of each case, so one loop can drive three different
    // combo boxes. The cases cover a listed text, one that is not in the list and one typed over
    // the old text.
    const struct {
        const char* name;
        const char* key;
        const char* stored;
        QComboBox* TFormApplicationSettings::*field;
        QString typed; // over the whole text; none: Enter on the field as it opens
        const char* kept;
    } cases[] = {
        {"a format of the list", "DateFormat", "MM/dd/yy", &TFormApplicationSettings::CBDateFormat, QString(),
         "MM/dd/yy"},
        {"a format of the user's own", "DateFormat", "yyyy-MM-dd", &TFormApplicationSettings::CBDateFormat,
         QString(), "yyyy-MM-dd"},
        {"a format typed over it", "DateFormat", "MM/dd/yy", &TFormApplicationSettings::CBDateFormat,
         QStringLiteral("dd.MM.yyyy"), "dd.MM.yyyy"},
        {"a decimal comma", "DecimalSeparator", ",", &TFormApplicationSettings::CBDecimalSeparator, QString(),
         ","},
        {"a thousands point typed", "ThousandSeparator", ",", &TFormApplicationSettings::CBThousandSeparator,
         QStringLiteral("."), "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetIni("Settings", c.key, c.stored);
        FreeSettings();
        CreateSettings(IniPath(), FixedLocale());
        TTestResponder dialogs(FailTheTest());
        TFormApplicationSettings settings(nullptr);
        QComboBox& field = *(settings.*c.field);
        dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog& dialog) {
            ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }));
            EXPECT_EQ(field.currentText(), QString::fromLatin1(c.stored));
            field.setFocus(Qt::TabFocusReason);
            if (!c.typed.isEmpty()) {
                // Ctrl+A selects the shown text so that the typing replaces it. Without it
                // "dd.MM.yyyy" would be added to "MM/dd/yy".
                QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(&field, c.typed);
            }
            QTest::keyClick(&field, Qt::Key_Return);
            // If Enter did not close the window, the modal call would wait forever. Rejecting it
            // lets Execute return false, and the check below then reports the failure.
            if (dialog.isVisible()) dialog.reject();
        });
        EXPECT_TRUE(settings.Execute());
        EXPECT_EQ(Ini("Settings", c.key), c.kept);
    }
}

TEST_F(SettingsDialog, OpenDataBaseGivesTheFirstDayAndCancelWritesNothing) {
    const auto home = MakeDataBase(folder / "Home.lgd");
    TDataBase& db = TheDataBase();
    ASSERT_EQ(db.Open(home), DataBaseResult::Done);
    // The data base holds 2 and the ini file 4. The dialog must show 2: while a data base is open,
    // its own first day counts.
    db.SetFirstDayOfWeek(2);
    SetIni("Main", "FirstDayOfWeek", "4");
    // The language file is chosen once, at the program's first start, before any dialog.
    GetSettings()->GetLanguageFileName();
    // Taken after the language file has been settled, so that a choice stored at that point is not
    // mistaken for something the cancelled dialog wrote.
    const std::string before = ReadBytes(IniPath());

    TTestResponder dialogs(FailTheTest());
    TFormApplicationSettings settings(nullptr);
    dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog&) {
        EXPECT_EQ(settings.CBFirstDayOfWeek->currentIndex(), 2);
        settings.CBFirstDayOfWeek->setCurrentIndex(5);
        QTest::mouseClick(settings.BtCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(settings.Execute());
    // The whole file is compared byte for byte, which covers each setting and the order of the
    // lines, not just the day that was changed.
    EXPECT_EQ(ReadBytes(IniPath()), before);
    EXPECT_EQ(db.dataBaseHeader.firstDayOfWeek, 2);

    dialogs.ExpectModal(QStringLiteral("FormApplicationSettings"), [&](QDialog&) {
        settings.CBFirstDayOfWeek->setCurrentIndex(5);
        QTest::mouseClick(settings.BtOk, Qt::LeftButton);
    });
    EXPECT_TRUE(settings.Execute());
    // OK writes the day to both places, the header of the open data base and the ini file, so both
    // now hold 5.
    EXPECT_EQ(db.dataBaseHeader.firstDayOfWeek, 5);
    EXPECT_EQ(Ini("Main", "FirstDayOfWeek"), "5");
}

} // namespace
