// The dictionaries window opened from the main window over an open data base: every kind filled
// through the editor, an entry moved and one deleted, each change left for Undo.

#include "AppTestSupport.h"

#include "ProgramWindows.h"

#include "UnitEditType.h"
#include "UnitFrameCategories.h"
#include "UnitTypes.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Drives the real main window through its menu actions and checks the outcome in the data base
// rather than in the dialogs. The fixture installs the program's own shell windows for the length
// of a test, so a menu action opens a real modal dialog. Each dialog blocks the call that opens
// it, so its handler is queued beforehand and runs inside that call; the editor's handler is
// queued from within the dictionaries window's handler. Ids noted there are used after the window
// closes.
class DictionariesWindow : public AppTest {
protected:
    DictionariesWindow() : previous_(InstallShellWindows(&programWindows_)) {}
    // Runs before the base destructor resets the main window, so the pointer to programWindows_ is
    // replaced before that member dies.
    ~DictionariesWindow() override { InstallShellWindows(previous_); }

    // The names of one kind's entries in the data base, hidden ones aside.
    std::vector<std::u16string> NamesBelow(std::uint64_t parent) {
        std::vector<tavix::TCategory> children;
        Db().GetChildren(parent, children, true);
        std::vector<std::u16string> names;
        // Keeps direct children only, so an entry moved to another level leaves one list and
        // appears in the other.
        for (const tavix::TCategory& child : children)
            if (child.parentId == parent) names.push_back(child.name);
        // Sorted because the checks compare whole vectors, whatever order the data base returns.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // Must stay declared before previous_, whose initializer passes this object's address.
    TProgramWindows programWindows_;
    IShellWindows* previous_;
};

TEST_F(DictionariesWindow, EveryKindIsFilledMovedAndPrunedFromTheMainWindow) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(MakeDataBase(folder / "Home.lgd"))});
    ASSERT_TRUE(Db().IsOpen());

    auto addThroughEditor = [&dialogs](TFrameCategories& frame, const QString& name, bool child) {
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [name](QDialog& form) {
            auto& editor = static_cast<TFormEditType&>(form);
            QTest::keyClicks(editor.EdName, name);
            QTest::mouseClick(editor.BtOk, Qt::LeftButton);
        });
        QTest::mouseClick(child ? frame.BtAddSub : frame.BtAdd, Qt::LeftButton);
        // The new entry is the selected one once the editor closes, which is how its id is
        // obtained.
        return frame.GetSelectedId();
    };
    std::uint64_t moved = 0;
    std::uint64_t firstTag = 0;
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTypes&>(dialog);
        EXPECT_TRUE(form.BtPayee->isChecked());
        for (QToolButton* button : form.KindButtons()) {
            QTest::mouseClick(button, Qt::LeftButton);
            TFrameCategories& frame = *form.FrameCategories1;
            // Clears the selection so that "First ..." lands directly below the kind's root.
            frame.SelectById(0);
            const std::uint64_t parent =
                addThroughEditor(frame, QStringLiteral("First ") + button->text(), false);
            EXPECT_NE(parent, 0u) << button->objectName().toStdString();
            // A child of the first, then a sibling of that child.
            moved = addThroughEditor(frame, QStringLiteral("Inner"), true);
            addThroughEditor(frame, QStringLiteral("Doomed"), false);
            // Overwritten on each round, as is moved, so both end up with ids from the last kind.
            firstTag = parent;
        }
        // The last kind shown is the tags: move the inner entry up.
        TFrameCategories& frame = *form.FrameCategories1;
        frame.SelectById(moved);
        frame.BtMoveToRoot->trigger();
        QTest::mouseClick(frame.BtCancel, Qt::LeftButton);
    });
    main.Action("BtMenuPayee")->trigger();

    for (std::uint64_t kind :
         {tavix::kRootTransactions, tavix::kRootEvents, tavix::kRootBudgets, tavix::kRootLoans,
          tavix::kRootFamilyMembers, tavix::kRootPayees, tavix::kRootProjects})
        EXPECT_EQ(NamesBelow(kind).size(), 1u) << kind;
    // Inner now stands beside its former parent, hence two names here and one for the other kinds.
    EXPECT_EQ(NamesBelow(tavix::kRootTags), (std::vector<std::u16string>{u"First Tags", u"Inner"}));
    EXPECT_EQ(NamesBelow(firstTag), std::vector<std::u16string>{u"Doomed"});
    EXPECT_TRUE(main.BtUndo->isEnabled());
    main.BtUndo->trigger();
    // One Undo takes back just the move: Inner returns below the first tag and Doomed stays.
    EXPECT_EQ(NamesBelow(firstTag), (std::vector<std::u16string>{u"Doomed", u"Inner"}));

    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTypes&>(dialog);
        EXPECT_TRUE(form.BtTags->isChecked());
        TFrameCategories& frame = *form.FrameCategories1;
        frame.BtExpandAllClick();
        // The id was not kept when Doomed was added, so the entry is found by its text.
        for (QTreeWidgetItemIterator it(frame.CategoriesTree); *it != nullptr; ++it)
            if ((*it)->text(0) == QStringLiteral("Doomed"))
                frame.SelectById(static_cast<TCategoryItem*>(*it)->info.id);
        dialogs.ExpectMessage(QStringLiteral("Delete \"Doomed\"?"), MessageButton::Yes);
        QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    main.Action("BtMenuTags")->trigger();
    EXPECT_EQ(NamesBelow(firstTag), std::vector<std::u16string>{u"Inner"});
}

} // namespace
