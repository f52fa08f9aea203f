#include "TestResponder.h"

#include "GuiTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A small form like the program's modal editors: an edit field, OK and Cancel; OK refuses an
// empty field with a warning box, as the password prompt does.
class SampleForm final : public QDialog {
public:
    // The form is matched by this object name in ExpectModal. The widgets and the layout get the
    // form as parent, so Qt deletes them with it.
    SampleForm() {
        setObjectName(QStringLiteral("FormSample"));
        edit = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        // With an empty field neither accept nor reject runs, so the form stays open after the
        // warning and a script has to end it in another way.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (edit->text().isEmpty())
                ShowWarningBox(this, QStringLiteral("Please type a name."));
            else
                accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // Public so that a script can type into and click the widgets; the pointers are valid only as
    // long as the form lives.
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* cancel;
};

class ResponderTest : public GuiTest {
protected:
    // A fixture member outlives the responders local to a test body, so reports made while a
    // responder is being destroyed still reach a live list.
    QStringList failures;
    TTestResponder::FailureHook Collect() {
        return [this](const QString& failure) { failures.append(failure); };
    }
};

TEST_F(ResponderTest, AnswersEachExpectedDialogInOrderAndRecordsWhatWasAsked) {
    TTestResponder dialogs(FailTheTest());
    // The queue order must match the order of the calls below. For the save dialog, 2 is the
    // filter index handed back; nullopt for the open dialog means the user cancels.
    dialogs.ExpectMessage(QStringLiteral("Close anyway"), MessageButton::Yes)
        .ExpectSaveFile(QStringLiteral("/tmp/copy.lgd"), 2)
        .ExpectOpenFile(std::nullopt)
        .ExpectFolder(QStringLiteral("/tmp/backup"))
        .ExpectPrintDialog(false)
        .ExpectShellOpen(QStringLiteral("update.php"));

    EXPECT_TRUE(
        AskYesNo(nullptr, QStringLiteral("Failed to save file. Close anyway (unsaved data will be lost)?")));

    FileDialogRequest save;
    save.kind = FileDialogKind::Save;
    save.filter = QStringLiteral("Verodavo database (*.lgd)|*.lgd|All files (*.*)|*.*");
    save.fileName = QStringLiteral("/data/home.lgd");
    const FileDialogResult saved = Dialogs().ShowFileDialog(save);
    EXPECT_TRUE(saved.accepted);
    EXPECT_EQ(saved.path, QStringLiteral("/tmp/copy.lgd"));
    EXPECT_EQ(saved.filterIndex, 2);

    // The kind is left at its default, which asked[2] below shows to be an open dialog.
    FileDialogRequest open;
    open.filterIndex = 3;
    EXPECT_FALSE(Dialogs().ShowFileDialog(open).accepted);

    EXPECT_EQ(Dialogs().ChooseFolder(nullptr, QStringLiteral("Select folder"), QStringLiteral("/tmp")),
              QStringLiteral("/tmp/backup"));
    QPrinter printer;
    EXPECT_FALSE(Dialogs().ShowPrintDialog(printer, nullptr));
    // The scripted text is only a part of the target: "update.php" matches although a scheme, a
    // host and a query surround it.
    EXPECT_TRUE(Dialogs().ShellOpen(QStringLiteral("https://example.org/update.php?version=1")));

    EXPECT_EQ(dialogs.Unanswered(), 0u);
    const std::vector<AskedDialog>& asked = dialogs.Asked();
    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter list.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].kind, DialogKind::Message);
    EXPECT_EQ(asked[0].messageKind, MessageKind::Confirmation);
    EXPECT_EQ(asked[0].buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(asked[0].defaultButton, MessageButton::No);
    EXPECT_EQ(asked[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(asked[1].fileName, QStringLiteral("/data/home.lgd"));
    EXPECT_EQ(asked[1].filter, save.filter);
    EXPECT_EQ(asked[2].kind, DialogKind::OpenFile);
    EXPECT_EQ(asked[3].folder, QStringLiteral("/tmp"));
    EXPECT_EQ(asked[5].kind, DialogKind::ShellOpen);
}

TEST_F(ResponderTest, FileAnswerWithoutFilterKeepsTheWindowsChoice) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectOpenFile(QStringLiteral("/tmp/statement.qif"));
    FileDialogRequest request;
    request.filterIndex = 2;
    EXPECT_EQ(Dialogs().ShowFileDialog(request).filterIndex, 2);
}

TEST_F(ResponderTest, UnexpectedDialogIsReportedAndAnsweredAsCancelled) {
    {
        TTestResponder dialogs(Collect());
        EXPECT_FALSE(AskYesNo(nullptr, QStringLiteral("Check for updates?")));
        FileDialogRequest request;
        EXPECT_FALSE(Dialogs().ShowFileDialog(request).accepted);
        // Read inside the block, while the responder exists; the list checked after the block
        // shows that its end added no third report.
        EXPECT_EQ(dialogs.Failures().size(), 2);
    }
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Check for updates?")));
}

TEST_F(ResponderTest, DialogOfAnotherKindThanExpectedIsReportedAndTheExpectationWaits) {
    TTestResponder dialogs(Collect());
    dialogs.ExpectSaveFile(QStringLiteral("/tmp/a.lgd"));

    ShowErrorBox(nullptr, QStringLiteral("Can't open file"));
    // The mismatch costs one report and leaves the save expectation queued, so the matching
    // request further down is accepted and the count stays at 1.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("save dialog")));
    EXPECT_EQ(dialogs.Unanswered(), 1u);

    FileDialogRequest save;
    save.kind = FileDialogKind::Save;
    EXPECT_TRUE(Dialogs().ShowFileDialog(save).accepted);
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(ResponderTest, MessageTextThatDoesNotMatchIsReported) {
    TTestResponder dialogs(Collect());
    dialogs.ExpectMessage(QStringLiteral("Import complete"), MessageButton::Ok);
    ShowInformationBox(nullptr, QStringLiteral("Import failed"));
    EXPECT_EQ(failures.size(), 1);
    // The mismatched box did not use up its expectation, so this check reports it as unanswered
    // and the count goes from 1 to 2.
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(failures.size(), 2);
}

TEST_F(ResponderTest, ScriptedAnswerTheBoxDoesNotOfferIsReported) {
    TTestResponder dialogs(Collect());
    dialogs.ExpectMessage(QStringLiteral("Import failed"), MessageButton::Yes);
    ShowWarningBox(nullptr, QStringLiteral("Import failed"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("no button")));
}

TEST_F(ResponderTest, ExpectationLeftUnansweredIsReportedWhenTheResponderEnds) {
    // Kept to show that the earlier service is back in place once the responder is gone.
    DialogService* before = &Dialogs();
    {
        TTestResponder dialogs(Collect());
        EXPECT_EQ(&Dialogs(), &dialogs);
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        dialogs.ExpectModal(QStringLiteral("FormSample"), nullptr);
    }
    // One report for each expectation left over, in the order they were queued.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Invalid password!")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("FormSample")));
    EXPECT_EQ(&Dialogs(), before);
}

TEST_F(ResponderTest, ModalFormIsShownAndDrivenByClicks) {
    TTestResponder dialogs(FailTheTest());
    SampleForm form;
    bool wasVisible = false;
    dialogs.ExpectModal(QStringLiteral("FormSample"), [&](QDialog& shown) {
        wasVisible = shown.isVisible();
        // The cast holds because the dialog handed to the script is the SampleForm passed to
        // ExecModal below.
        auto& sample = static_cast<SampleForm&>(shown);
        QTest::keyClicks(sample.edit, QStringLiteral("Groceries"));
        QTest::mouseClick(sample.ok, Qt::LeftButton);
    });

    EXPECT_EQ(Dialogs().ExecModal(form), QDialog::Accepted);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.edit->text(), QStringLiteral("Groceries"));
}

TEST_F(ResponderTest, FormFoundByClassNameAndItsOwnMessageBoxesAnsweredInTurn) {
    TTestResponder dialogs(FailTheTest());
    QDialog plain; // no object name: matched by its class
    dialogs.ExpectModal(QStringLiteral("QDialog"), [](QDialog& shown) { shown.reject(); });
    EXPECT_EQ(Dialogs().ExecModal(plain), QDialog::Rejected);

    SampleForm form;
    dialogs.ExpectModal(QStringLiteral("FormSample"), [](QDialog& shown) {
        auto& sample = static_cast<SampleForm&>(shown);
        // The click returns only after the warning has been answered from the queue, so the next
        // line already sees the form's state after it.
        QTest::mouseClick(sample.ok, Qt::LeftButton); // empty field: the form warns and stays
        EXPECT_TRUE(sample.isVisible());
        QTest::mouseClick(sample.cancel, Qt::LeftButton);
    });
    // Queued after the form because the box appears while the form's script is running; Asked()
    // accordingly holds the plain dialog, the form and then the message at index 2.
    dialogs.ExpectMessage(QStringLiteral("Please type a name."), MessageButton::Ok);

    EXPECT_EQ(Dialogs().ExecModal(form), QDialog::Rejected);
    EXPECT_EQ(dialogs.Unanswered(), 0u);
    ASSERT_EQ(dialogs.Asked().size(), 3u);
    EXPECT_EQ(dialogs.Asked()[2].kind, DialogKind::Message);
}

TEST_F(ResponderTest, FormLeftOpenByItsScriptIsReportedAndRejected) {
    TTestResponder dialogs(Collect());
    SampleForm form;
    // The script returns without closing the form, yet ExecModal must still come back, with
    // Rejected, instead of waiting for a user.
    dialogs.ExpectModal(QStringLiteral("FormSample"), [](QDialog&) {});
    EXPECT_EQ(Dialogs().ExecModal(form), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("left open")));
}

TEST_F(ResponderTest, UnexpectedModalFormIsNotShown) {
    TTestResponder dialogs(Collect());
    SampleForm form;
    EXPECT_EQ(Dialogs().ExecModal(form), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(ResponderTest, ShellOpenOfARefusedTargetFailsEvenWhenScriptedToOpen) {
    TTestResponder dialogs(FailTheTest());
    // The second argument scripts a successful opening; the result is still false, so a script
    // cannot override the refusal of a target.
    dialogs.ExpectShellOpen(QStringLiteral("rm"), true);
    EXPECT_FALSE(Dialogs().ShellOpen(QStringLiteral("sh -c 'rm -rf ~'")));
}

} // namespace
