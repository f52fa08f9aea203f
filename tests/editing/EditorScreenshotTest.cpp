// Renders the transaction editor with its panels open into the build's screenshots folder, for
// people to look at; the test checks only that the pictures were written.

#include "EditorTestSupport.h"

#include "CollapsiblePanel.h"
#include "ScreenshotFolder.h"
#include "UnitFileSelectorFrame.h"
#include "UnitTransaction.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>

namespace {

// It adds nothing of its own; the accounts, categories, payee, project and tags used below come
// from the base fixture.
class EditorScreenshot : public EditorTest {};

TEST_F(EditorScreenshot, EditorWithItsPanelsExpanded) {
    tavix::TTransaction entry = Expense(kEditorToday, cash, 42.5, u"Groceries for the week");
    entry.category = groceries;
    entry.familyMember = me;
    entry.payee = market;
    entry.project = house;
    entry.tags = {holiday, work};
    entry.customText1 = u"receipt 118";
    std::ofstream(folder / "receipt.pdf") << "%PDF";
    // The list holds two paths, each closed by a semicolon. Of the two, this test creates just
    // receipt.pdf on disk.
    entry.attachedFiles = u".receipt.pdf;/srv/photo.jpg;";
    const std::uint64_t id = db->AddTransaction(entry);
    // Written before the form is constructed, so the editor can find the setting when it opens.
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 1);

    TTestResponder dialogs(FailTheTest());
    // The script is queued first because ExecuteEdit does not return until the dialog closes.
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        form.resize(900, 700);
        // Lets the resize and layout events run before the picture is taken; the same is needed
        // after each click on a panel header.
        QCoreApplication::processEvents();
        ExpectScreenshot(form, QStringLiteral("transaction_editor_categorize.png"));
        QTest::mouseClick(form.Panel(TFormTransaction::TagFiles)->Header(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ExpectScreenshot(form, QStringLiteral("transaction_editor_files.png"));
        QTest::mouseClick(form.Panel(TFormTransaction::TagExtraFields)->Header(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ExpectScreenshot(form, QStringLiteral("transaction_editor_extra_fields.png"));
        // Closing by reject stores nothing, which is why ExecuteEdit is expected to return 0
        // rather than the entry's id.
        form.reject();
    });
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteEdit(false, id), 0u);
}

} // namespace
