/*
 * Drives the real Qt dialogs behind DesktopDialogService and checks what the service reports back.
 * Each test first queues an action with WhenShown, then makes the blocking service call; the
 * action runs inside the dialog's own event loop, notes what the dialog shows and closes it. The
 * call then returns, and the test compares the notes and the result with its request. The order
 * matters: an action queued after the call would come too late to close the dialog.
 */
#include "DialogService.h"
#include "FileFilter.h"

#include "GuiTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

class DesktopDialogsTest : public GuiTest {
protected:
    // Acts on the real dialog once its event loop runs; a dialog that never shows up fails the
    // test instead of hanging it (nothing would then be waiting in exec()).
    template <typename Dialog> void WhenShown(std::function<void(Dialog&)> act) {
        // The timer fires only after WhenShown has returned, so the lambda keeps its own copy of
        // act. The test's locals that act refers to are still alive, since the test is then
        // waiting in the service call.
        QTimer::singleShot(0, [act] {
            Dialog* shown = nullptr;
            // Polls for up to 5000 ms and keeps handling events meanwhile, so a dialog that is
            // slow to appear still gets its chance.
            const bool appeared = QTest::qWaitFor(
                [&shown] {
                    // The cast skips other kinds of window, and hidden dialogs are passed over
                    // too. With several visible matches the last one in the list is taken.
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        if (auto* dialog = qobject_cast<Dialog*>(widget);
                            dialog != nullptr && dialog->isVisible())
                            shown = dialog;
                    }
                    return shown != nullptr;
                },
                5000);
            if (appeared)
                act(*shown);
            else
                ADD_FAILURE() << "the dialog was never shown";
        });
    }

    DesktopDialogService desktop;
};

TEST_F(DesktopDialogsTest, ConfirmationOffersYesAndNoWithNoAsDefaultAndEscapeAnswersNo) {
    QStringList buttons;
    QString defaultButton;
    QString shownText;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            buttons.append(box.standardButton(button) == QMessageBox::Yes ? QStringLiteral("Yes")
                                                                          : QStringLiteral("No"));
        // Any default other than No is noted as "?", which fails the comparison below.
        defaultButton =
            box.defaultButton() == box.button(QMessageBox::No) ? QStringLiteral("No") : QStringLiteral("?");
        shownText = box.text();
        QTest::keyClick(&box, Qt::Key_Escape);
    });

    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.text = QStringLiteral("Close anyway?");
    request.buttons = MessageButton::Yes | MessageButton::No;
    request.defaultButton = MessageButton::No;
    EXPECT_EQ(desktop.ShowMessage(request), MessageButton::No);
    // Button order in the box varies with the platform's layout, so the names are sorted before
    // they are compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    EXPECT_EQ(defaultButton, QStringLiteral("No"));
    EXPECT_EQ(shownText, request.text);
}

TEST_F(DesktopDialogsTest, MessageBoxWithoutChosenDefaultDefaultsToYesAndReportsTheClickedButton) {
    bool yesIsDefault = false;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        yesIsDefault = box.defaultButton() == box.button(QMessageBox::Yes);
        // No is clicked while Yes is expected to be the default, so an answer taken from the
        // default instead of the click would fail.
        QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    });
    // defaultButton is left untouched here; that is the case under test.
    MessageRequest request;
    request.text = QStringLiteral("Check for updates?");
    request.buttons = MessageButton::Yes | MessageButton::No;
    EXPECT_EQ(desktop.ShowMessage(request), MessageButton::No);
    EXPECT_TRUE(yesIsDefault);
}

TEST_F(DesktopDialogsTest, OpenDialogReportsThePositionOfTheChosenFilter) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString statement = folder.filePath(QStringLiteral("bank.ofx"));
    // The file has to exist on disk for a dialog that asks for existing files to accept it; its
    // content does not matter.
    QFile file(statement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList offered;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered = dialog.nameFilters();
        // value(2) is the third filter, and gives an empty string instead of an out-of-range
        // access if fewer were offered.
        dialog.selectNameFilter(offered.value(2));
        dialog.selectFile(statement);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog hides its accept()
    });

    FileDialogRequest request;
    request.filter =
        QStringLiteral("Verodavo database (*.lgd)|*.lgd|Quicken Interchange Format (*.qif)|*.qif|"
                       "Open Financial Exchange (*.ofx)|*.ofx|All files (*.*)|*.*");
    request.initialFolder = folder.path();
    const FileDialogResult result = desktop.ShowFileDialog(request);
    EXPECT_EQ(offered, ToQtNameFilters(ParseFileFilter(request.filter)));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.path, statement);
    // Positions count from 1: the *.ofx pair has list index 2 and is reported as 3.
    EXPECT_EQ(result.filterIndex, 3);
}

TEST_F(DesktopDialogsTest, CancelledFileDialogIsNotAccepted) {
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    EXPECT_FALSE(desktop.ShowFileDialog(request).accepted);
}

TEST_F(DesktopDialogsTest, FolderChooserOffersFoldersFromTheStartFolderAndGivesTheChosenOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A subfolder makes the chosen folder differ from the start folder, so returning the start
    // folder by mistake would show.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Backups")));
    const QString chosen = folder.filePath(QStringLiteral("Backups"));
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // Starts as AnyFile, so Directory can only have come from the dialog itself.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QString shownFolder;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            mode = dialog.fileMode();
            shownFolder = dialog.directory().absolutePath();
            // The folder is selected in both rounds, so the cancelled one must give no value
            // despite a selection.
            dialog.selectFile(chosen);
            if (accept)
                static_cast<QDialog&>(dialog).accept();
            else
                dialog.reject();
        });
        const std::optional<QString> result =
            desktop.ChooseFolder(nullptr, QStringLiteral("Select folder"), folder.path());
        EXPECT_EQ(mode, QFileDialog::Directory);
        EXPECT_EQ(shownFolder, QDir(folder.path()).absolutePath());
        if (accept)
            EXPECT_EQ(result, std::optional<QString>(chosen));
        else
            EXPECT_EQ(result, std::nullopt);
    }
}

} // namespace
