// The windows around the category tree: the picker for one entry or several, the category
// editor, the icon picker and the dictionaries window, each answered through the test responder.

#include "CategoryTestSupport.h"

#include "FrameAccessRestrictions.h"
#include "IconGroups.h"
#include "LayoutChecks.h"
#include "TabThroughNotes.h"
#include "UnitEditType.h"
#include "UnitImagePicker.h"
#include "UnitSelectType.h"
#include "UnitTypes.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

// Drives the modal windows around the category tree. A test fills the fixture's database,
// registers a script with a TTestResponder under the class name of the dialog it expects, and then
// makes the call that opens the dialog. That call blocks until the script has closed the window,
// so an expectation has to be registered before its window opens, and a script whose click opens a
// second dialog registers that one first. Afterwards the test compares the returned value with the
// database or the settings.
class CategoryWindows : public CategoryTest {};

// Finds the frame by type at any depth, so the scripts need not know how the picker nests it. The
// result is dereferenced unchecked: the form passed in must contain a TFrameCategories.
TFrameCategories& FrameOf(QDialog& form) {
    return *form.findChild<TFrameCategories*>();
}

// ---- The picker ----

TEST_F(CategoryWindows, SelectOneReturnsTheFocusedEntryNoneOrTheIdPassedIn) {
    const std::uint64_t anna = Add(u"Anna", tavix::kRootFamilyMembers);
    const std::uint64_t ben = Add(u"Ben", tavix::kRootFamilyMembers);
    struct Case {
        const char* name;
        std::uint64_t current;
        // Each script closes the dialog itself, because SelectOne does not return before that. The
        // lambdas capture ben by value, which keeps the table independent of the locals.
        std::function<void(QDialog&)> script;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"OK on another entry", anna,
         [ben](QDialog& form) {
             ClickRow(FrameOf(form), ben);
             QTest::mouseClick(FrameOf(form).BtOK, Qt::LeftButton);
         },
         ben},
        {"OK on the none row", anna,
         [](QDialog& form) {
             // The none row is the row with id 0, so OK on it returns 0. Cancel instead returns
             // the id passed in, anna, which is why these cases start from an entry and not from
             // 0.
             ClickRow(FrameOf(form), 0);
             QTest::mouseClick(FrameOf(form).BtOK, Qt::LeftButton);
         },
         0},
        {"Cancel", anna,
         [ben](QDialog& form) {
             ClickRow(FrameOf(form), ben);
             QTest::mouseClick(FrameOf(form).BtCancel, Qt::LeftButton);
         },
         anna},
        {"Escape with none passed in", 0, [](QDialog& form) { QTest::keyClick(&form, Qt::Key_Escape); }, 0},
        {"Enter in the tree is OK", anna,
         [ben](QDialog& form) {
             // The key is meant to arrive as it would from a user, in the active window with the
             // clicked tree focused. ASSERT_TRUE leaves only this lambda when it fails, not the
             // whole test.
             form.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
             ClickRow(FrameOf(form), ben);
             QTest::keyClick(FrameOf(form).CategoriesTree, Qt::Key_Return);
         },
         ben},
        {"double click on a leaf", 0,
         [ben](QDialog& form) {
             DoubleClickRow(FrameOf(form), ben);
             // Polls until the window is hidden, so the case also holds when the double click
             // closes the dialog only after further events have been processed.
             QTRY_VERIFY(!form.isVisible());
         },
         ben},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh responder for each case keeps an unanswered expectation of one case from
        // answering the dialog of the next.
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [&c](QDialog& form) { c.script(form); });
        TFormSelectType picker(nullptr);
        EXPECT_EQ(picker.SelectOne(c.current, tavix::kRootFamilyMembers), c.expected);
        // The caption comes from the root passed to SelectOne, and it can still be read here
        // because the closed dialog object lives to the end of the loop body.
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Family members"));
    }
}

TEST_F(CategoryWindows, TheEditorsSelectorFramesGetThisPicker) {
    const std::uint64_t anna = Add(u"Anna", tavix::kRootFamilyMembers);
    InstallCategoryPicker();
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [anna](QDialog& form) {
        ClickRow(FrameOf(form), anna);
        QTest::mouseClick(FrameOf(form).BtOK, Qt::LeftButton);
    });
    // Stops the test before the next line dereferences what MakeCategoryPicker returns, should no
    // maker be installed.
    ASSERT_TRUE(HasCategoryPicker());
    EXPECT_EQ(MakeCategoryPicker(nullptr)->SelectOne(0, tavix::kRootFamilyMembers), anna);
    // The maker is set through free functions and so outlives this test's objects. Putting an
    // empty one back keeps later tests from finding a picker they did not install.
    SetCategoryPickerMaker({});
}

TEST_F(CategoryWindows, DoubleClickOnACollapsedParentExpandsWithoutChoosing) {
    const std::uint64_t work = Add(u"Work", tavix::kRootProjects);
    Add(u"Site", work);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [this, work](QDialog& form) {
        DoubleClickRow(FrameOf(form), work);
        // Runs the events still waiting, so a close that was merely queued by the double click
        // would have happened before the visibility check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(FrameOf(form).ItemOf(work)->isExpanded());
        // The window has to be closed by the script, since the double click must not do it.
        // Rejecting hands back the id passed in, here 0.
        form.reject();
    });
    TFormSelectType picker(nullptr);
    EXPECT_EQ(picker.SelectOne(0, tavix::kRootProjects), 0u);
}

TEST_F(CategoryWindows, SelectManyReplacesTheListOnOkOnly) {
    const std::uint64_t red = Add(u"Red", tavix::kRootTags);
    const std::uint64_t green = Add(u"Green", tavix::kRootTags);
    const std::uint64_t blue = Add(u"Blue", tavix::kRootTags);
    TTestResponder dialogs(FailTheTest());

    std::vector<std::uint64_t> ids{blue};
    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [&](QDialog& form) {
        // Clicking toggles an entry and leaves the others chosen. From {blue}, the none row adds
        // nothing and red joins, which gives {red, blue}: red stands first because the tree
        // decides the order, not the order of choosing.
        ClickRow(FrameOf(form), 0);
        ClickRow(FrameOf(form), red);
        QTest::mouseClick(FrameOf(form).BtOK, Qt::LeftButton);
    });
    {
        TFormSelectType picker(nullptr);
        EXPECT_TRUE(picker.SelectMany(ids, tavix::kRootTags));
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Tags"));
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{red, blue})) << "tree order, never the none row";

    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [&](QDialog& form) {
        // Green would be added by OK. With Cancel the list must stay {red, blue}, and SelectMany
        // returns false.
        ClickRow(FrameOf(form), green);
        QTest::mouseClick(FrameOf(form).BtCancel, Qt::LeftButton);
    });
    {
        TFormSelectType picker(nullptr);
        EXPECT_FALSE(picker.SelectMany(ids, tavix::kRootTags));
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{red, blue}));

    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [&](QDialog& form) {
        // Both entries are already chosen, so a click on each takes it out again. OK with nothing
        // chosen still returns true and empties the list, which differs from Cancel.
        ClickRow(FrameOf(form), red);
        ClickRow(FrameOf(form), blue);
        QTest::mouseClick(FrameOf(form).BtOK, Qt::LeftButton);
    });
    TFormSelectType picker(nullptr);
    EXPECT_TRUE(picker.SelectMany(ids, tavix::kRootTags));
    EXPECT_TRUE(ids.empty());
}

TEST_F(CategoryWindows, PickerClosedMaximisedKeepsTheLastNormalSize) {
    // Stored before the picker opens, because the window takes its size from these settings when
    // it is shown. 500 by 400 is then checked inside the script.
    GetSettings()->WriteInteger("SelectCategoryWindow", "WindowWidth", 500);
    GetSettings()->WriteInteger("SelectCategoryWindow", "WindowHeight", 400);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [](QDialog& form) {
        EXPECT_EQ(form.size(), QSize(500, 400));
        form.showMaximized();
        // Closes the window while it is maximised. The flag must be saved as 1 while the width
        // stays 500; saving the maximised width would lose the size to go back to.
        form.reject();
    });
    TFormSelectType picker(nullptr);
    picker.SelectOne(0, tavix::kRootPayees);
    EXPECT_EQ(GetSettings()->ReadInteger("SelectCategoryWindow", "WindowMaximized", 0), 1);
    EXPECT_EQ(GetSettings()->ReadInteger("SelectCategoryWindow", "WindowWidth", 0), 500);
}

TEST_F(CategoryWindows, PickerScreenshotStartsOnTheCurrentEntry) {
    const std::uint64_t home = Add(u"Home", tavix::kRootExpense, u"Rent and repairs");
    // Garden lies below Home, which lies below the expense root, so starting on it means that the
    // picker has to find a nested row and not just one at the top.
    const std::uint64_t garden = Add(u"Garden", home);
    Add(u"Salary", tavix::kRootIncome);
    QString file;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormSelectType"), [&](QDialog& form) {
        EXPECT_EQ(FrameOf(form).GetSelectedId(), garden);
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        file = Screenshot(form, QStringLiteral("category-picker"));
        form.reject();
    });
    TFormSelectType picker(nullptr);
    // The script rejects the dialog, so the result is the id passed in although no row was
    // clicked.
    EXPECT_EQ(picker.SelectOne(garden, tavix::kRootTransactions), garden);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Categories"));
    EXPECT_FALSE(file.isEmpty());
}

// ---- The category editor ----

TEST_F(CategoryWindows, EditorCaptionAndTypeButtonFollowTheParent) {
    const std::uint64_t payee = Add(u"Shop", tavix::kRootPayees);
    const std::uint64_t food = Add(u"Food", tavix::kRootExpense);
    struct Case {
        std::uint64_t parent;
        const char* caption;
        // The type button is expected only when the parent is the transactions, income or expense
        // root itself. Below an ordinary category such as food it is hidden. The caption likewise
        // goes by the direct parent: an entry below the payee Shop is a "Category", not a "Payee".
        bool typeButton;
    };
    const Case cases[] = {
        {tavix::kRootTransactions, "Category", true},
        {tavix::kRootIncome, "Category", true},
        {tavix::kRootExpense, "Category", true},
        {food, "Category", false},
        {tavix::kRootPayees, "Payee", false},
        {payee, "Category", false},
        {tavix::kRootFamilyMembers, "Family member", false},
        {tavix::kRootProjects, "Project", false},
        {tavix::kRootTags, "Tag", false},
        {tavix::kRootEvents, "Category", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [&c](QDialog& form) {
            // The cast relies on the class name given to ExpectModal just above. The same holds
            // for the other casts in these scripts.
            auto& editor = static_cast<TFormEditType&>(form);
            EXPECT_EQ(editor.windowTitle(), QString::fromLatin1(c.caption));
            EXPECT_EQ(editor.TypeButton->isVisible(), c.typeButton);
            EXPECT_EQ(layoutchecks::Faults(editor), QStringList());
            // OK is available from the start, before anything has been typed for the new entry.
            EXPECT_TRUE(editor.BtOk->isEnabled());
            form.reject();
        });
        TFormEditType editor(nullptr);
        // An id of 0 with a parent asks for a new entry below that parent; an id with parent 0, as
        // in later tests, edits that entry. A rejected editor returns 0 either way.
        EXPECT_EQ(editor.Execute(0, c.parent), 0u);
    }
}

TEST_F(CategoryWindows, EditorStoresTypeIconAndTextsOnOkOnly) {
    const std::uint64_t food = Add(u"Food", tavix::kRootTransactions);
    TTestResponder dialogs(FailTheTest());

    // Cancel after changing the type and the icon stores nothing.
    dialogs.ExpectModal(QStringLiteral("TFormEditType"), [&](QDialog& form) {
        auto& editor = static_cast<TFormEditType&>(form);
        editor.BtIncome->trigger();
        // Registered inside the running script because the icon picker opens from within the
        // editor. It has to come before the click on BtIcon, which does not return until the
        // picker is closed.
        dialogs.ExpectModal(QStringLiteral("TFormImagePicker"), [](QDialog& picker) {
            QTest::mouseClick(static_cast<TFormImagePicker&>(picker).BtNone, Qt::LeftButton);
        });
        QTest::mouseClick(editor.BtIcon, Qt::LeftButton);
        form.reject();
    });
    {
        TFormEditType editor(nullptr);
        EXPECT_EQ(editor.Execute(food, 0), 0u);
    }
    // The type is held as the parent: choosing income would have moved food below kRootIncome. An
    // unchanged parent and an undo kind of 0 show that neither choice reached the database.
    EXPECT_EQ(ParentOf(food), tavix::kRootTransactions);
    EXPECT_EQ(db->GetUndoKind(), 0);

    auto stored = std::make_unique<tavix::TCategory>(*Stored(food));
    // Loads the texts into the copy before it is stored, so that the entry keeps its name; the
    // editor is expected to show "Food" below.
    stored->GetStrings(*db);
    // Gives the None button something to clear. With an icon other than 0 beforehand, the 0
    // checked at the end can come only from the stored choice.
    stored->icon = 7;
    ASSERT_TRUE(db->StoreEntry(stored));
    QString file;
    dialogs.ExpectModal(QStringLiteral("TFormEditType"), [&](QDialog& form) {
        auto& editor = static_cast<TFormEditType&>(form);
        EXPECT_EQ(editor.EdName->text(), QStringLiteral("Food"));
        file = Screenshot(form, QStringLiteral("category-editor"));
        editor.BtIncome->trigger();
        dialogs.ExpectModal(QStringLiteral("TFormImagePicker"), [](QDialog& picker) {
            QTest::mouseClick(static_cast<TFormImagePicker&>(picker).BtNone, Qt::LeftButton);
        });
        QTest::mouseClick(editor.BtIcon, Qt::LeftButton);
        // The spaces at both ends are deliberate: the comment must be stored exactly as typed,
        // without trimming.
        editor.EdComment->setPlainText(QStringLiteral("  groceries "));
        QTest::mouseClick(editor.BtOk, Qt::LeftButton);
    });
    TFormEditType editor(nullptr);
    EXPECT_EQ(editor.Execute(food, 0), food);
    EXPECT_EQ(ParentOf(food), tavix::kRootIncome);
    EXPECT_EQ(Stored(food)->icon, 0);
    tavix::TCategory copy = *Stored(food);
    // The copy's texts are fetched from the database before the comment is compared, as in the
    // other tests that read a name or comment.
    copy.GetStrings(*db);
    EXPECT_EQ(copy.comment, u"  groceries ");
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
    EXPECT_FALSE(file.isEmpty());
}

// OK on a category left as it was stores nothing: no undo step, and its change time stays.
TEST_F(CategoryWindows, OkOnAnUnchangedCategoryStoresNothing) {
    const std::uint64_t food = Add(u"Food", tavix::kRootTransactions);
    // The stamp, the number of steps and the undo kind are taken before the editor opens, because
    // adding the category may already have set them. Only a comparison with these values shows
    // that OK added nothing.
    const std::uint64_t stamp = Stored(food)->header.stamp;
    const std::size_t steps = db->UndoStepCount();
    const int undo = db->GetUndoKind();
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormEditType"), [](QDialog& form) {
        QTest::mouseClick(static_cast<TFormEditType&>(form).BtOk, Qt::LeftButton);
    });
    TFormEditType editor(nullptr);
    // Execute returns the id even when nothing was stored, so a caller cannot tell from the result
    // whether the entry changed.
    EXPECT_EQ(editor.Execute(food, 0), food);
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(db->GetUndoKind(), undo);
    EXPECT_EQ(Stored(food)->header.stamp, stamp);
}

TEST_F(CategoryWindows, TabLeavesTheNotesAndEnterStoresWhatWasTyped) {
    const std::uint64_t food = Add(u"Food", tavix::kRootTransactions);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormEditType"), [&](QDialog& form) {
        auto& editor = static_cast<TFormEditType&>(form);
        // The two texts end up in different fields: "weekly" becomes the comment, while " shop" is
        // appended to the name already there, so "Food" is stored as "Food shop". No click on BtOk
        // follows, so the helper's keys have to close the editor.
        TabThroughNotes(editor, *editor.EdName, *editor.EdComment, QStringLiteral("weekly"),
                        QStringLiteral(" shop"));
    });
    TFormEditType editor(nullptr);
    EXPECT_EQ(editor.Execute(food, 0), food);
    tavix::TCategory stored = *Stored(food);
    stored.GetStrings(*db);
    EXPECT_EQ(stored.name, u"Food shop");
    EXPECT_EQ(stored.comment, u"weekly");
    EXPECT_EQ(dialogs.Unanswered(), 0u);
}

TEST_F(CategoryWindows, NewEntryTakesTheAccessTheBarHoldsAtOk) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormEditType"), [](QDialog& form) {
        auto& editor = static_cast<TFormEditType&>(form);
        EXPECT_FALSE(editor.FrameAccessRestrictions1->ReadOnly());
        EXPECT_FALSE(editor.FrameAccessRestrictions1->Hidden());
        QTest::keyClicks(editor.EdName, QStringLiteral("Private"));
        // Switches on hidden alone, after both flags were seen to be off. The stored entry must
        // then hold hidden 1 and readOnly 0, which shows that the two are kept apart and are read
        // when OK is pressed.
        editor.FrameAccessRestrictions1->HiddenItem()->trigger();
        QTest::mouseClick(editor.BtOk, Qt::LeftButton);
    });
    TFormEditType editor(nullptr);
    const std::uint64_t added = editor.Execute(0, tavix::kRootTags);
    ASSERT_NE(added, 0u);
    EXPECT_EQ(Stored(added)->header.hidden, 1);
    EXPECT_EQ(Stored(added)->header.readOnly, 0);
    EXPECT_EQ(NameOf(added), u"Private");
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoAdd);
}

TEST_F(CategoryWindows, EditorIsLockedForEntriesReadOnlyThroughAParent) {
    const std::uint64_t locked = Add(u"Locked", tavix::kRootPayees, {}, true);
    const std::uint64_t inside = Add(u"Inside", locked);
    // Comes after both entries are added, so the set-up is done before the user's restrictions
    // apply. Only the parent was added with the last argument true; Inside has to be locked
    // through it.
    LogInAsUser();
    // The first pair edits Inside, the second adds a new entry below it. The lock must hold for
    // both.
    for (auto [id, parent] : {std::pair<std::uint64_t, std::uint64_t>{inside, 0}, {0, inside}}) {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [](QDialog& form) {
            auto& editor = static_cast<TFormEditType&>(form);
            EXPECT_FALSE(editor.BtOk->isEnabled());
            // Enter in the name field could store the entry past the disabled button. The
            // visibility check that follows allows for a dialog that the key has already closed.
            QTest::keyClick(editor.EdName, Qt::Key_Return);
            if (form.isVisible()) form.reject();
        });
        TFormEditType editor(nullptr);
        EXPECT_EQ(editor.Execute(id, parent), 0u);
    }
    EXPECT_EQ(db->GetUndoKind(), 0);
}

// ---- The icon picker ----

class IconPicker : public CategoryWindows {
protected:
    // Runs the picker on the 24-pixel list starting at `index`; the script chooses.
    bool Pick(std::int32_t& index, std::function<void(TFormImagePicker&)> script) {
        // The responder lives just for this call, so the script may be captured by reference: it
        // runs while Pick blocks. The index is passed in and out, and callers reuse one variable
        // to see what each way of closing leaves in it.
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("TFormImagePicker"),
                            [&script](QDialog& form) { script(static_cast<TFormImagePicker&>(form)); });
        TFormImagePicker picker(nullptr);
        return picker.Pick(icons24, index);
    }
};

TEST_F(IconPicker, EachGroupHandsOutItsOwnIndexes) {
    const std::vector<IconGroup> groups = IconGroupsFor(icons24.Count());
    // The same 13 is expected in the dialog's list below, so the picker must offer exactly the
    // groups that IconGroupsFor makes from the number of icons.
    ASSERT_EQ(groups.size(), 13u);
    for (std::size_t row = 0; row < groups.size(); ++row) {
        // Takes an icon from the middle, where a place in the group and an icon index are easily
        // told apart. In a group of five the position is 2: the third item is clicked and
        // indexes[2] must come back.
        const std::size_t position = groups[row].indexes.size() / 2;
        SCOPED_TRACE(row);
        std::int32_t index = 1;
        EXPECT_TRUE(Pick(index, [&](TFormImagePicker& picker) {
            EXPECT_EQ(picker.LBCategory->count(), 13);
            picker.LBCategory->setCurrentRow(static_cast<int>(row));
            ASSERT_EQ(picker.IconsList->count(), static_cast<int>(groups[row].indexes.size()));
            // The labels count from 1 within each group, so they are not the icon indexes that
            // Pick returns.
            EXPECT_EQ(picker.IconsList->item(0)->text(), QStringLiteral("1"));
            QListWidgetItem* item = picker.IconsList->item(static_cast<int>(position));
            // The click goes to the viewport because an item view receives its mouse input there,
            // and visualItemRect gives its rectangle in viewport coordinates.
            QTest::mouseClick(picker.IconsList->viewport(), Qt::LeftButton, {},
                              picker.IconsList->visualItemRect(item).center());
            QTest::mouseClick(picker.BtOk, Qt::LeftButton);
        }));
        EXPECT_EQ(index, groups[row].indexes[position]);
    }
}

TEST_F(IconPicker, DoubleClickNoneOkWithoutChoiceAndCancel) {
    std::int32_t index = 42;
    EXPECT_TRUE(Pick(index, [](TFormImagePicker& picker) {
        picker.LBCategory->setCurrentRow(8);
        QListWidgetItem* third = picker.IconsList->item(2);
        const QPoint at = picker.IconsList->visualItemRect(third).center();
        QTest::mouseClick(picker.IconsList->viewport(), Qt::LeftButton, {}, at);
        // The double click alone has to accept the dialog, as no button is pressed after it.
        QTest::mouseDClick(picker.IconsList->viewport(), Qt::LeftButton, {}, at);
    }));
    // 355 is the index carried by the third icon of the group in row 8, not its position 2 in the
    // list. The following calls start from this value.
    EXPECT_EQ(index, 355);

    // OK without a new choice returns true and leaves the index as it was.
    EXPECT_TRUE(
        Pick(index, [](TFormImagePicker& picker) { QTest::mouseClick(picker.BtOk, Qt::LeftButton); }));
    EXPECT_EQ(index, 355);
    EXPECT_FALSE(Pick(index, [](TFormImagePicker& picker) {
        // Another icon is selected before Cancel, so an unchanged 355 shows that a selection alone
        // does not reach the caller.
        picker.IconsList->setCurrentRow(3);
        QTest::mouseClick(picker.BtCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(index, 355);
    EXPECT_TRUE(
        Pick(index, [](TFormImagePicker& picker) { QTest::mouseClick(picker.BtNone, Qt::LeftButton); }));
    // None counts as an answer: Pick returns true and the index becomes 0. The return value
    // therefore separates "no icon" from "cancelled".
    EXPECT_EQ(index, 0);
}

TEST_F(IconPicker, ScreenshotOfTheObjectsGroup) {
    std::int32_t index = 0;
    QString file;
    // The result is ignored because the script rejects the dialog; only the picture matters here.
    Pick(index, [&](TFormImagePicker& picker) {
        picker.LBCategory->setCurrentRow(10);
        QCoreApplication::processEvents();
        file = Screenshot(picker, QStringLiteral("icon-picker"));
        picker.reject();
    });
    EXPECT_FALSE(file.isEmpty());
    EXPECT_GT(LoadCategoryIcons(icons24, QStringLiteral(VERODAVO_ICON_FOLDER), kCategoryIconCount), 600)
        << "the build lays out the theme's pictures";
}

// ---- The dictionaries window ----

// From the keyboard alone: Insert in the window adds an entry beside the focused one, and the new
// entry's type, a button inside its name field, opens by the shortcut its hint names.
TEST_F(CategoryWindows, InsertAddsAndTheTypeIsChosenByKeyboard) {
    const std::uint64_t salary = Add(u"Salary", tavix::kRootIncome);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& form) {
        auto& types = static_cast<TFormTypes&>(form);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ClickRow(*types.FrameCategories1, salary);
        // The editor's expectation stands before the Insert key is sent, since that key click
        // blocks until the editor has closed.
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [](QDialog& dialog) {
            auto& editor = static_cast<TFormEditType&>(dialog);
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // The new entry starts as income because it is added beside Salary. This is the
            // starting point for the change to expenses.
            EXPECT_EQ(editor.TypeButton->toolTip(), QStringLiteral("Income (Alt+Down)"));
            // Sent to the window and not to a chosen widget, so the shortcut has to work from
            // wherever the focus is.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(editor.TypeMenu->isVisible());
            QTest::keyClick(editor.TypeMenu, Qt::Key_Up); // the last item
            QTest::keyClick(editor.TypeMenu, Qt::Key_Return);
            EXPECT_FALSE(editor.TypeMenu->isVisible());
            EXPECT_EQ(editor.TypeButton->toolTip(), QStringLiteral("Expenses (Alt+Down)"));
            QTest::keyClicks(editor.EdName, QStringLiteral("Gifts"));
            QTest::mouseClick(editor.BtOk, Qt::LeftButton);
        });
        QTest::keyClick(form.windowHandle(), Qt::Key_Insert);
        QTest::mouseClick(types.FrameCategories1->BtCancel, Qt::LeftButton);
    });
    TFormTypes form(nullptr);
    form.Execute(tavix::kRootTransactions);
    std::vector<tavix::TCategory> expenses;
    // Gifts must lie below the expense root although Insert was pressed on an income entry: the
    // type chosen in the menu decides the parent.
    db->GetChildren(tavix::kRootExpense, expenses, true);
    ASSERT_EQ(expenses.size(), 1u);
    EXPECT_EQ(expenses.front().name, u"Gifts");
}

// Add before any row is picked makes a category for income and expenses, whatever row is shown
// first and although the tree has the focus; a picked row still decides.
TEST_F(CategoryWindows, AddBeforeAnyRowIsPickedMakesACategoryOfBothTypes) {
    Add(u"Salary", tavix::kRootIncome);
    const std::uint64_t food = Add(u"Food", tavix::kRootExpense);
    TTestResponder dialogs(FailTheTest());
    auto expectNaming = [&dialogs](const QString& name) {
        // The name is captured by value because this script runs after expectNaming has returned,
        // when its parameter is gone.
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [name](QDialog& dialog) {
            auto& editor = static_cast<TFormEditType&>(dialog);
            QTest::keyClicks(editor.EdName, name);
            QTest::mouseClick(editor.BtOk, Qt::LeftButton);
        });
    };
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& form) {
        auto& types = static_cast<TFormTypes&>(form);
        TFrameCategories& frame = *types.FrameCategories1;
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Guards the point of the test: the tree already has the focus, and yet the first Add must
        // not take its parent from the row shown there.
        ASSERT_TRUE(frame.CategoriesTree->hasFocus());
        expectNaming(QStringLiteral("Gifts"));
        QTest::mouseClick(frame.BtAdd, Qt::LeftButton);
        // From here a row has been picked, so Rent goes beside Food, below kRootExpense, while
        // Gifts went to kRootTransactions.
        ClickRow(frame, food);
        expectNaming(QStringLiteral("Rent"));
        QTest::mouseClick(frame.BtAdd, Qt::LeftButton);
        QTest::mouseClick(frame.BtCancel, Qt::LeftButton);
    });
    TFormTypes form(nullptr);
    form.Execute(tavix::kRootTransactions);
    std::vector<tavix::TCategory> categories;
    // The list also holds entries below the income and expense roots, so one call finds all four.
    // Comparing the whole map catches a wrong parent as well as a missing or additional name.
    db->GetChildren(tavix::kRootTransactions, categories, true);
    std::map<std::u16string, std::uint64_t> parents;
    for (const tavix::TCategory& category : categories)
        parents[category.name] = category.parentId;
    const std::map<std::u16string, std::uint64_t> expected{{u"Gifts", tavix::kRootTransactions},
                                                           {u"Salary", tavix::kRootIncome},
                                                           {u"Food", tavix::kRootExpense},
                                                           {u"Rent", tavix::kRootExpense}};
    EXPECT_EQ(parents, expected);
}

// Delete in the tree of the dictionaries window asks what the Delete button asks, for payees,
// family members and categories alike: No keeps the entry, Yes deletes it. Delete in the search box
// deletes a letter of the search and asks nothing.
TEST_F(CategoryWindows, TheDeleteKeyInTheTreeAsksAsTheButtonDoes) {
    const struct {
        std::uint64_t kind;
        std::u16string name;
    } cases[] = {{tavix::kRootPayees, u"Corner shop"},
                 {tavix::kRootFamilyMembers, u"Anna"},
                 {tavix::kRootTransactions, u"Insurance"},
                 {tavix::kRootProjects, u"Roof"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.name).toStdString());
        const std::uint64_t id = Add(c.name, c.kind);
        const QString question = QStringLiteral("Delete \"%1\"?").arg(QString::fromStdU16String(c.name));
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& form) {
            TFrameCategories& frame = *static_cast<TFormTypes&>(form).FrameCategories1;
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            ClickRow(frame, id);
            frame.EdSearch->setFocus(Qt::OtherFocusReason);
            // Types the first two letters, then Home and Delete remove the first: "An" becomes
            // "n", which is mid(1, 1) of "Anna". No message is expected yet, so a question asked
            // here would find no answer.
            QTest::keyClicks(frame.EdSearch, QString::fromStdU16String(c.name).left(2));
            QTest::keyClick(frame.EdSearch, Qt::Key_Home);
            QTest::keyClick(frame.EdSearch, Qt::Key_Delete);
            EXPECT_EQ(frame.EdSearch->text(), QString::fromStdU16String(c.name).mid(1, 1));
            // Clears the search before the row is clicked again, so that the filter cannot hide
            // it. The click also takes the focus back to the tree, where Delete has its other
            // meaning.
            frame.EdSearch->clear();
            ClickRow(frame, id);
            ASSERT_TRUE(frame.CategoriesTree->hasFocus());
            // Each answer is registered just before its key, so the No is used up and checked
            // before the Yes is in place.
            dialogs.ExpectMessage(question, MessageButton::No);
            QTest::keyClick(frame.CategoriesTree, Qt::Key_Delete);
            EXPECT_NE(Stored(id), nullptr) << "No keeps the entry";
            dialogs.ExpectMessage(question, MessageButton::Yes);
            QTest::keyClick(frame.CategoriesTree, Qt::Key_Delete);
            EXPECT_EQ(Stored(id), nullptr) << "Yes deletes it";
            QTest::mouseClick(frame.BtCancel, Qt::LeftButton);
        });
        TFormTypes form(nullptr);
        form.Execute(c.kind);
        dialogs.VerifyAllAnswered();
    }
}

TEST_F(CategoryWindows, AfterDeleteTheKeysGoOnFromTheRowThatTookItsPlace) {
    std::vector<std::uint64_t> ids;
    for (const char16_t* name : {u"Anna", u"Ben", u"Cleo", u"Dora"})
        ids.push_back(Add(name, tavix::kRootFamilyMembers));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& form) {
        TFrameCategories& frame = *static_cast<TFormTypes&>(form).FrameCategories1;
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTreeWidget& tree = *frame.CategoriesTree;
        // The four in the order the tree shows them.
        std::vector<std::uint64_t> shown;
        // The order is read from the tree because it need not be the order of adding. Rows with
        // other ids are left out, so the positions in shown refer to the four entries alone.
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
            if (const std::uint64_t id = static_cast<TCategoryItem*>(*it)->info.id;
                std::find(ids.begin(), ids.end(), id) != ids.end())
                shown.push_back(id);
        ASSERT_EQ(shown.size(), 4u);
        const auto deleteByKey = [&] {
            dialogs.ExpectMessage(QStringLiteral("Delete"), MessageButton::Yes);
            QTest::keyClick(&tree, Qt::Key_Delete);
            // Exactly one row must stay selected after each deletion, since the next Delete key
            // acts without another click. The lambda returns the current row's id, or 0 if there
            // is none.
            EXPECT_EQ(tree.selectedItems().size(), 1);
            return tree.currentItem() != nullptr ? static_cast<TCategoryItem*>(tree.currentItem())->info.id
                                                 : 0;
        };
        // Starts at position 1 of 0 to 3. Deleting it leads to 2, deleting that leads to 3, and
        // deleting the last has nothing below it and goes back to 0.
        ClickRow(frame, shown[1]);
        EXPECT_EQ(deleteByKey(), shown[2]) << "the row below";
        EXPECT_EQ(deleteByKey(), shown[3]) << "a second Delete goes on";
        EXPECT_EQ(deleteByKey(), shown[0]) << "at the end, the row above";
        QTest::mouseClick(frame.BtCancel, Qt::LeftButton);
    });
    TFormTypes form(nullptr);
    form.Execute(tavix::kRootFamilyMembers);
    dialogs.VerifyAllAnswered();
}

// Enter on an entry of the dictionaries window edits it, as a double click does; the picker keeps
// Enter for its OK.
TEST_F(CategoryWindows, EnterInTheDictionariesTreeEditsTheEntry) {
    const std::uint64_t id = Add(u"Corner shop", tavix::kRootPayees);
    TTestResponder dialogs(FailTheTest());
    bool edited = false;
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& form) {
        TFrameCategories& frame = *static_cast<TFormTypes&>(form).FrameCategories1;
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ClickRow(frame, id);
        ASSERT_TRUE(frame.CategoriesTree->hasFocus());
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [&edited](QDialog& editor) {
            // Records that the editor really opened; the visible window checked afterwards would
            // look the same if Enter did nothing.
            edited = true;
            editor.reject();
        });
        QTest::keyClick(frame.CategoriesTree, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << "Enter edits and leaves the window open";
        QTest::mouseClick(frame.BtCancel, Qt::LeftButton);
    });
    TFormTypes form(nullptr);
    form.Execute(tavix::kRootPayees);
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(edited);
}

// A file from an older copy can hold a category whose parent is gone. The dictionaries window shows
// it at the top of the kind that names it, with what is below it, and Move to root hangs it there.
TEST_F(CategoryWindows, AStrayCategoryStandsAtTheTopOfItsKindAndMovesToTheRoot) {
    // An id that no entry has. Market hall and Left over both name it as their parent; Fish stall
    // hangs below Market hall and so is reached only through it.
    constexpr std::uint64_t kGone = 987654321;
    Add(u"Corner shop", tavix::kRootPayees);
    const std::uint64_t stray = Add(u"Market hall", kGone);
    Add(u"Fish stall", stray);
    const std::uint64_t unnamed = Add(u"Left over", kGone);
    tavix::TTransaction bought;
    bought.sourceAccount = 1;
    bought.amountOut = 4;
    // This use as a payee is what ties the stray to the payees. Left over is used by no
    // transaction and therefore has to appear elsewhere.
    bought.payee = stray;
    ASSERT_NE(db->AddTransaction(bought), 0u);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTypes&>(dialog);
        TFrameCategories& frame = *form.FrameCategories1;
        frame.BtExpandAllClick();
        // The leading space marks one level: Market hall stands at the top beside Corner shop, and
        // Fish stall below it.
        EXPECT_EQ(RowNames(frame), (QStringList{"Corner shop", "Market hall", " Fish stall"}));
        ClickRow(frame, stray);
        frame.BtMoveToRootClick();
        // Only now does the stored parent change. Showing a stray at the top leaves its record
        // alone, as the check on Left over confirms further down.
        EXPECT_EQ(ParentOf(stray), tavix::kRootPayees);
        QTest::mouseClick(form.BtTransactions, Qt::LeftButton);
        EXPECT_EQ(RowNames(frame), QStringList{"Left over"}) << "named by nothing: with the transactions";
        EXPECT_EQ(ParentOf(unnamed), kGone) << "shown, not moved";
        QTest::mouseClick(frame.BtCancel, Qt::LeftButton);
    });
    TFormTypes form(nullptr);
    form.Execute(tavix::kRootPayees);
    dialogs.VerifyAllAnswered();
}

TEST_F(CategoryWindows, DictionariesWindowSwitchesKindsWithExactlyOneButtonDown) {
    const std::uint64_t home = Add(u"Home", tavix::kRootExpense, u"Rent, power and repairs");
    Add(u"Garden", home, u"Plants and tools");
    Add(u"Salary", tavix::kRootIncome, u"Monthly pay");
    Add(u"Insurance", tavix::kRootTransactions);
    Add(u"Corner shop", tavix::kRootPayees);
    Add(u"Anna", tavix::kRootFamilyMembers);
    Add(u"Birthday", tavix::kRootEvents);
    // Gathers the names of all pressed buttons, so comparing with a list of one name checks both
    // that the right button is down and that no other is.
    auto downButtons = [](const TFormTypes& form) {
        QStringList down;
        for (const QToolButton* button : form.KindButtons())
            if (button->isChecked()) down << button->objectName();
        return down;
    };
    TTestResponder dialogs(FailTheTest());
    QString file;
    dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTypes&>(dialog);
        EXPECT_EQ(downButtons(form), QStringList{"BtPayee"});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Payee"));
        EXPECT_EQ(RowNames(*form.FrameCategories1), QStringList{"Corner shop"});
        QTest::mouseClick(form.BtFamily, Qt::LeftButton);
        EXPECT_EQ(downButtons(form), QStringList{"BtFamily"});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Family members"));
        EXPECT_EQ(RowNames(*form.FrameCategories1), QStringList{"Anna"});
        QTest::mouseClick(form.BtEvents, Qt::LeftButton);
        EXPECT_EQ(downButtons(form), QStringList{"BtEvents"});
        // Events and transactions share the caption "Categories", so here the pressed button and
        // the rows tell the two kinds apart.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Categories"));
        EXPECT_EQ(RowNames(*form.FrameCategories1), QStringList{"Birthday"});
        QTest::mouseClick(form.BtProjects, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Projects"));
        QTest::mouseClick(form.BtTags, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Tags"));
        QTest::mouseClick(form.BtTransactions, Qt::LeftButton);
        EXPECT_EQ(downButtons(form), QStringList{"BtTransactions"});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Categories"));
        // The income and expense roots are not rows themselves; their entries stand at the top
        // level after those of both types. Hence Insurance, then Salary, then Home with Garden
        // indented below it.
        EXPECT_EQ(RowNames(*form.FrameCategories1), (QStringList{"Insurance", "Salary", "Home", " Garden"}));
        form.FrameCategories1->BtExpandAllClick();
        ClickRow(*form.FrameCategories1, home);
        QCoreApplication::processEvents();
        file = Screenshot(form, QStringLiteral("dictionaries"));
        for (const QToolButton* button : form.KindButtons())
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is cut off";
        // There is nothing to choose in this window, so the frame's OK button is hidden and the
        // scripts close it with BtCancel.
        EXPECT_FALSE(form.FrameCategories1->BtOK->isVisible());
        QTest::mouseClick(form.FrameCategories1->BtCancel, Qt::LeftButton);
    });
    TFormTypes form(nullptr);
    form.Execute(tavix::kRootPayees);
    EXPECT_FALSE(file.isEmpty());
    // Read after Execute has returned, when the window has saved its width. The default of 0 makes
    // the check fail if nothing was saved.
    EXPECT_GE(GetSettings()->ReadInteger("CategoriesForm", "WindowWidth", 0), 764);
}

} // namespace
