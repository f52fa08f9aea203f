// The category tree frame driven through its widgets: reloads, search, the user's order, every
// command with its undo step, and where dragged rows may land.

#include "CategoryTestSupport.h"

#include "Messages.h"
#include "PaintedTexts.h"
#include "UnitEditType.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Works the category frame as a user would, with clicks, keys and actions, and compares the rows
// it shows with what the data base then holds. The base fixture supplies settings, icons and the
// data base; this one adds a live frame and a receiver that records the messages the frame sends.
// A test adds entries first and then calls Setup or SetupMany, because entries added directly to
// the data base show only after the next load. Dialogs are answered in advance, since they open
// and close within the click that causes them. Results are read back through ids, so they hold
// across rebuilt rows.
class CategoryTree : public CategoryTest {
protected:
    CategoryTree() {
        frame.Initialize(receiver.Handle());
        frame.resize(640, 480);
        // The frame has to be shown because tests check isVisible and click at positions taken
        // from the laid-out rows.
        frame.show();
    }
    // Runs before the base destructor releases the data base and the settings, so the frame can
    // still reach both. Some tests have finalized the frame already, so a second call must do no
    // harm.
    ~CategoryTree() override { frame.Finalize(); }

    std::pair<std::uint32_t, bool> OrderOf(std::uint64_t id) {
        // These start values are what the caller gets if GetSortOrder leaves its arguments
        // untouched.
        std::uint32_t position = 0;
        bool expanded = false;
        db->GetSortOrder(id, position, expanded);
        return {position, expanded};
    }

    // The editor, answered by typing a name and pressing OK.
    void ExpectEditorNaming(TTestResponder& dialogs, const QString& name) {
        // Has to be called before the click that opens the editor, because that click returns only
        // once the dialog is closed. The name is captured by value, as the lambda runs after this
        // method has returned.
        dialogs.ExpectModal(QStringLiteral("TFormEditType"), [name](QDialog& form) {
            auto& editor = static_cast<TFormEditType&>(form);
            // When an existing entry is edited the field holds its old name, and the typed keys
            // would be added to it.
            editor.EdName->clear();
            QTest::keyClicks(editor.EdName, name);
            QTest::mouseClick(editor.BtOk, Qt::LeftButton);
        });
    }

    // Declared ahead of the receiver, whose lambda writes into it, and the frame comes last.
    // Destruction runs the other way round, so the frame goes first and the list outlives both.
    std::vector<unsigned> messages;
    TMessageReceiver receiver{[this](unsigned message, std::int64_t, std::int64_t) -> std::int64_t {
        messages.push_back(message);
        return 0;
    }};
    TFrameCategories frame;
};

TEST_F(CategoryTree, ReloadShowsTheThreeTransactionRootsAndNumbersChildrenFirst) {
    const std::uint64_t home = Add(u"Home", tavix::kRootTransactions);
    const std::uint64_t rent = Add(u"Rent", home);
    const std::uint64_t power = Add(u"Power", home);
    const std::uint64_t salary = Add(u"Salary", tavix::kRootIncome);
    const std::uint64_t food = Add(u"Food", tavix::kRootExpense);
    Add(u"Anna", tavix::kRootFamilyMembers);

    // False opens the tree for managing: no none row, no OK button, and Close instead of Cancel.
    // The second argument is the entry to start on, 0 for none, and the third is the kind.
    frame.Setup(false, 0, tavix::kRootTransactions);
    EXPECT_EQ(RowNames(frame), (QStringList{"Home", " Rent", " Power", "Salary", "Food"}));
    // Setup itself stores these numbers. Rent and Power get 1 and 2 before their parent Home gets
    // 3, and Anna, being of another kind, gets no row here.
    EXPECT_EQ(OrderOf(rent).first, 1u);
    EXPECT_EQ(OrderOf(power).first, 2u);
    EXPECT_EQ(OrderOf(home).first, 3u);
    EXPECT_EQ(OrderOf(salary).first, 4u);
    EXPECT_EQ(OrderOf(food).first, 5u);
    EXPECT_FALSE(frame.BtOK->isVisibleTo(&frame));
    EXPECT_EQ(frame.BtCancel->text(), QStringLiteral("Close"));

    // Home was filed under the common transactions root, so it stays in the income tree with its
    // children, while Food goes.
    frame.Setup(false, 0, tavix::kRootIncome);
    EXPECT_EQ(RowNames(frame), (QStringList{"Home", " Rent", " Power", "Salary"}));
}

TEST_F(CategoryTree, LongNamesWidenTheNameColumnOrEndInAnEllipsis) {
    const QString name = QStringLiteral("Repairs and upkeep of the summer house");
    const std::uint64_t home = Add(u"Home", tavix::kRootExpense, u"Where we live");
    Add(name.toStdU16String(), home);
    const struct {
        const char* name;
        int width;
        bool whole;
    } cases[] = {{"a narrow window", 380, false}, {"a wide window", 900, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.resize(c.width, 480);
        // Loaded again after each resize, so that the column widths are worked out for the new
        // window width.
        frame.Setup(false, 0, tavix::kRootTransactions);
        frame.CategoriesTree->expandAll();
        // Lets pending layout work finish before the painted texts are collected.
        QCoreApplication::processEvents();
        const PaintedTextList painted = PaintedTexts::Of(*frame.CategoriesTree->viewport());
        // A name that does not fit must end in an ellipsis; a text simply clipped at the edge of
        // its column fails here.
        EXPECT_TRUE(painted.CutTexts().isEmpty()) << painted.CutTexts().join(u'|').toStdString();
        const QStringList shown = painted.Shown();
        EXPECT_EQ(shown.contains(name), c.whole) << shown.join(u'|').toStdString();
        // A text counts as the shortened name if it ends in the ellipsis character and the rest,
        // without that character, is a beginning of the full name.
        const bool elided = std::any_of(shown.begin(), shown.end(), [&](const QString& text) {
            return text.endsWith(QChar(0x2026)) && name.startsWith(text.chopped(1));
        });
        EXPECT_EQ(elided, !c.whole);
        EXPECT_TRUE(shown.contains(QStringLiteral("Where we live"))) << "the comments keep a column";
    }
    // The hint gives the name whole.
    const QList<QTreeWidgetItem*> found = frame.CategoriesTree->findItems(name, Qt::MatchRecursive, 0);
    // Exactly one hit is required before front() is used, as an empty list has no first element.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->toolTip(0), name);
}

TEST_F(CategoryTree, UpAndDownStoreTheUsersOwnOrder) {
    const std::uint64_t a = Add(u"A", tavix::kRootPayees);
    Add(u"B", tavix::kRootPayees);
    const std::uint64_t c = Add(u"C", tavix::kRootPayees);
    frame.Setup(false, 0, tavix::kRootPayees);

    ClickRow(frame, a);
    EXPECT_FALSE(frame.BtUp->isEnabled());
    ClickRow(frame, c);
    // Two steps up take C from A, B, C through A, C, B to C, A, B. The row stays selected after
    // each move, so the second click needs no new selection.
    QTest::mouseClick(frame.BtUp, Qt::LeftButton);
    QTest::mouseClick(frame.BtUp, Qt::LeftButton);
    EXPECT_EQ(RowNames(frame), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(frame.GetSelectedId(), c);
    EXPECT_FALSE(frame.BtUp->isEnabled());
    QTest::mouseClick(frame.BtDown, Qt::LeftButton);
    EXPECT_EQ(RowNames(frame), (QStringList{"A", "C", "B"}));
    // The order is a matter of display: moving rows leaves no undo step.
    EXPECT_EQ(db->GetUndoKind(), 0);

    // Survives a reload, for this user only; a new entry has no place yet and comes first.
    const std::uint64_t fresh = Add(u"New", tavix::kRootPayees);
    frame.Setup(false, 0, tavix::kRootPayees);
    EXPECT_EQ(RowNames(frame), (QStringList{"New", "A", "C", "B"}));
    // Loading numbers the rows afresh, so the new entry at the top now holds number 1 in the
    // stored order.
    EXPECT_EQ(OrderOf(fresh).first, 1u);
    LogInAsUser();
    frame.Setup(false, 0, tavix::kRootPayees);
    // The second user has no order of his own yet and sees the entries as they were added.
    EXPECT_EQ(RowNames(frame), (QStringList{"A", "B", "C", "New"}));
}

TEST_F(CategoryTree, SearchKeepsMatchesWithTheirAncestorsAndClearsAgain) {
    const std::uint64_t home = Add(u"Home", tavix::kRootExpense);
    const std::uint64_t furniture = Add(u"Furniture", home);
    const std::uint64_t carpet = Add(u"Carpet", furniture);
    Add(u"Chair", furniture);
    Add(u"Misc", tavix::kRootExpense, u"The CAR wash");
    Add(u"Garden", tavix::kRootExpense);
    // True opens the tree for picking, which adds the none row at the top.
    frame.Setup(true, 0, tavix::kRootTransactions);

    QTest::keyClicks(frame.EdSearch, QStringLiteral("car"));
    EXPECT_EQ(RowNames(frame), (QStringList{"none", "Home", " Furniture", "  Carpet", "Misc"}));
    EXPECT_TRUE(frame.SearchClear->isVisible());
    // An entry can be looked up by id while the filter is on, provided that its row is shown.
    EXPECT_NE(frame.ItemOf(carpet), nullptr);

    frame.SearchClear->trigger();
    EXPECT_TRUE(frame.EdSearch->text().isEmpty());
    EXPECT_FALSE(frame.SearchClear->isVisible());
    // The none row and all six entries are back.
    EXPECT_EQ(RowNames(frame).size(), 7);
}

// Up, Down and Sort while a search narrows the list order the whole list: once the search is
// cleared every entry still has a place of its own.
TEST_F(CategoryTree, MovesAndSortWhileSearchingKeepTheWholeListInOrder) {
    for (const char16_t* name : {u"Delta", u"Bravo shop", u"Echo", u"Alpha shop"})
        Add(name, tavix::kRootPayees);
    // Added apart from the others because its id is needed for the click below.
    const std::uint64_t charlie = Add(u"Charlie shop", tavix::kRootPayees);
    frame.Setup(false, 0, tavix::kRootPayees);
    QTest::keyClicks(frame.EdSearch, QStringLiteral("shop"));
    EXPECT_EQ(RowNames(frame), (QStringList{"Bravo shop", "Alpha shop", "Charlie shop"}));
    ClickRow(frame, charlie);
    QTest::mouseClick(frame.BtUp, Qt::LeftButton);
    EXPECT_EQ(RowNames(frame), (QStringList{"Bravo shop", "Charlie shop", "Alpha shop"}));
    frame.SearchClear->trigger();
    // Charlie shop takes the place directly before Alpha shop, the row it passed in the narrowed
    // list. Delta and Echo were hidden during the move and keep their places.
    EXPECT_EQ(RowNames(frame), (QStringList{"Delta", "Bravo shop", "Echo", "Charlie shop", "Alpha shop"}));

    QTest::keyClicks(frame.EdSearch, QStringLiteral("shop"));
    QTest::mouseClick(frame.BtSort, Qt::LeftButton);
    EXPECT_EQ(RowNames(frame), (QStringList{"Alpha shop", "Bravo shop", "Charlie shop"}));
    frame.SearchClear->trigger();
    // Sorting with only three rows shown has ordered the two hidden ones as well.
    EXPECT_EQ(RowNames(frame), (QStringList{"Alpha shop", "Bravo shop", "Charlie shop", "Delta", "Echo"}));
}

TEST_F(CategoryTree, PickModeStartsOnTheCurrentEntryOrTheNoneRow) {
    const std::uint64_t home = Add(u"Home", tavix::kRootEvents);
    const std::uint64_t garden = Add(u"Garden", home);
    Add(u"Trees", garden);

    frame.Setup(true, garden, tavix::kRootEvents);
    EXPECT_EQ(frame.GetSelectedId(), garden);
    // The current entry is opened as well as its ancestors, so both its own row and its children
    // are in view.
    EXPECT_TRUE(frame.ItemOf(garden)->isExpanded());
    EXPECT_TRUE(frame.ItemOf(home)->isExpanded());
    EXPECT_TRUE(frame.BtOK->isVisibleTo(&frame));
    EXPECT_EQ(frame.BtCancel->text(), QStringLiteral("Cancel"));

    frame.Setup(true, 0, tavix::kRootEvents);
    EXPECT_EQ(frame.GetSelectedId(), 0u);
    // None is a valid choice, so OK is offered, but there is no entry behind the row that could be
    // edited.
    EXPECT_TRUE(frame.BtOK->isEnabled());
    EXPECT_FALSE(frame.BtEdit->isEnabled());
    // The 99 put in beforehand shows that the list is emptied even if nothing is added to it, as
    // for the none row.
    std::vector<std::uint64_t> ids{99};
    frame.GetSelectedIds(ids);
    EXPECT_TRUE(ids.empty());
    // The first entry has the none row above it: Up is offered and changes nothing visible.
    ClickRow(frame, home);
    EXPECT_TRUE(frame.BtUp->isEnabled());
    QTest::mouseClick(frame.BtUp, Qt::LeftButton);
    EXPECT_EQ(RowNames(frame).first(), QStringLiteral("none"));

    const QStringList shown = RowNames(frame);
    // Taken before Finalize, because the later Setup asks for a different entry and must not move
    // the selection.
    const std::uint64_t focused = frame.GetSelectedId();
    frame.Finalize();
    Add(u"After", tavix::kRootEvents);
    frame.Setup(true, garden, tavix::kRootEvents);
    EXPECT_EQ(RowNames(frame), shown) << "a finalized frame shows nothing new";
    EXPECT_EQ(frame.GetSelectedId(), focused);
}

TEST_F(CategoryTree, SetupManySelectsAndExpandsTheListedEntriesOnly) {
    const std::uint64_t work = Add(u"Work", tavix::kRootTags);
    const std::uint64_t urgent = Add(u"Urgent", work);
    Add(u"Later", urgent);
    const std::uint64_t home = Add(u"Home", tavix::kRootTags);
    Add(u"Garden", home);

    // Unlike Setup, this takes several ids. Urgent gets selected although its parent Work stays
    // closed, so a selected row need not be visible.
    frame.SetupMany({urgent, home}, tavix::kRootTags);
    std::vector<std::uint64_t> ids;
    frame.GetSelectedIds(ids);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{urgent, home}));
    EXPECT_TRUE(frame.ItemOf(home)->isExpanded());
    EXPECT_FALSE(frame.ItemOf(work)->isExpanded());
    // The opened state is written to the stored order too, not just applied to the widget.
    EXPECT_TRUE(OrderOf(home).second);
    EXPECT_FALSE(OrderOf(work).second);
}

TEST_F(CategoryTree, DoubleClickExpandsFirstThenChoosesOrEdits) {
    const std::uint64_t family = Add(u"Family", tavix::kRootFamilyMembers);
    Add(u"Anna", family);
    frame.Setup(true, 0, tavix::kRootFamilyMembers);

    DoubleClickRow(frame, family);
    EXPECT_TRUE(frame.ItemOf(family)->isExpanded());
    // Gives a queued message the chance to arrive. Without this the check for an empty list would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty());
    // The row is open by now, so the same gesture chooses the entry and sends one message.
    DoubleClickRow(frame, family);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, std::vector<unsigned>{kCategoryChosenMessage});

    TTestResponder dialogs(FailTheTest());
    ExpectEditorNaming(dialogs, QStringLiteral("Relatives"));
    frame.Setup(false, 0, tavix::kRootFamilyMembers);
    // A closed row with children would merely open on the double click, and the editor prepared
    // for above would not appear.
    frame.ItemOf(family)->setExpanded(true);
    DoubleClickRow(frame, family);
    EXPECT_EQ(NameOf(family), u"Relatives");
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
}

TEST_F(CategoryTree, AddMakesASiblingAndAddChildAChildEachInAnAddStep) {
    const std::uint64_t shops = Add(u"Shops", tavix::kRootPayees);
    const std::uint64_t corner = Add(u"Corner shop", shops);
    frame.Setup(true, 0, tavix::kRootPayees);
    TTestResponder dialogs(FailTheTest());

    // The none row focused: a top-level entry of the kind.
    ExpectEditorNaming(dialogs, QStringLiteral("Bakery"));
    QTest::mouseClick(frame.BtAdd, Qt::LeftButton);
    // The new entry is selected after it is added, which is how the test learns its id.
    const std::uint64_t bakery = frame.GetSelectedId();
    ASSERT_NE(bakery, 0u);
    EXPECT_EQ(ParentOf(bakery), tavix::kRootPayees);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoAdd);

    ClickRow(frame, corner);
    ExpectEditorNaming(dialogs, QStringLiteral("Kiosk"));
    QTest::mouseClick(frame.BtAdd, Qt::LeftButton);
    const std::uint64_t kiosk = frame.GetSelectedId();
    // Add uses the parent of the focused row: Corner shop lies in Shops, so Kiosk goes there too.
    EXPECT_EQ(ParentOf(kiosk), shops);

    ExpectEditorNaming(dialogs, QStringLiteral("Back door"));
    // Kiosk is still focused from the step before, so it becomes the parent here.
    QTest::mouseClick(frame.BtAddSub, Qt::LeftButton);
    const std::uint64_t backDoor = frame.GetSelectedId();
    EXPECT_EQ(ParentOf(backDoor), kiosk);
    EXPECT_EQ(NameOf(backDoor), u"Back door");

    // Each added entry has its own step, so one Undo removes Back door and leaves Kiosk.
    db->Undo();
    EXPECT_EQ(Stored(backDoor), nullptr);
    EXPECT_NE(Stored(kiosk), nullptr);

    // Cancel in the editor stores nothing and leaves the tree as it was.
    dialogs.ExpectModal(QStringLiteral("TFormEditType"), [](QDialog& form) { form.reject(); });
    // Counted before the click, since the editor opens and is cancelled within it.
    const std::size_t before = db->EntryCount(tavix::kTableGeneral);
    QTest::mouseClick(frame.BtAdd, Qt::LeftButton);
    EXPECT_EQ(db->EntryCount(tavix::kTableGeneral), before);
}

TEST_F(CategoryTree, CommandsNeedOneEntryRowWhereTheyActOnOne) {
    const std::uint64_t a = Add(u"A", tavix::kRootProjects);
    const std::uint64_t b = Add(u"B", tavix::kRootProjects);
    frame.Setup(false, 0, tavix::kRootProjects);

    ClickRow(frame, a);
    EXPECT_TRUE(frame.BtEdit->isEnabled());
    EXPECT_TRUE(frame.BtAddSub->isEnabled());
    // The control key adds B to the selection. Edit, Add child and Up need a single row and switch
    // off, while Delete takes several and Add remains available.
    ClickRow(frame, b, Qt::ControlModifier);
    EXPECT_FALSE(frame.BtEdit->isEnabled());
    EXPECT_FALSE(frame.BtAddSub->isEnabled());
    EXPECT_FALSE(frame.Edit1->isEnabled());
    EXPECT_TRUE(frame.BtDelete->isEnabled());
    EXPECT_TRUE(frame.Delete1->isEnabled());
    EXPECT_FALSE(frame.BtUp->isEnabled());
    EXPECT_TRUE(frame.BtAdd->isEnabled());
}

TEST_F(CategoryTree, DeleteMovesChildrenUpRewritesReferencesAndUndoes) {
    const std::uint64_t home = Add(u"Home", tavix::kRootExpense);
    const std::uint64_t garden = Add(u"Garden", home);
    const std::uint64_t trees = Add(u"Trees", garden);
    const std::uint64_t lawn = Add(u"Lawn", garden);
    const std::uint64_t pond = Add(u"Pond", garden);
    auto transaction = std::make_unique<tavix::TTransaction>();
    transaction->category = garden;
    const std::uint64_t paid = db->AddEntry(transaction, tavix::NewEntryId());
    // Looks the transaction up afresh on each call, so no pointer to a stored entry is kept across
    // a delete or an undo.
    auto category = [&](std::uint64_t id) {
        return static_cast<const tavix::TTransaction*>(db->FindEntry(id, tavix::kTableTransactions))
            ->category;
    };
    frame.Setup(false, 0, tavix::kRootTransactions);
    TTestResponder dialogs(FailTheTest());

    // Delete asks first, naming the entry, with No as the default; No keeps everything.
    ClickRow(frame, garden);
    // The answer must be waiting before the click, because the question is asked while the click
    // is being handled.
    dialogs.ExpectMessage(QStringLiteral("Delete \"Garden\"?"), MessageButton::No);
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    EXPECT_EQ(dialogs.Asked().back().defaultButton, MessageButton::No);
    EXPECT_NE(Stored(garden), nullptr);

    dialogs.ExpectMessage(QStringLiteral("Delete \"Garden\"?"), MessageButton::Yes);
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    EXPECT_EQ(Stored(garden), nullptr);
    for (std::uint64_t child : {trees, lawn, pond})
        EXPECT_EQ(ParentOf(child), home);
    // The reference follows the same rule as the children: whatever named Garden now names
    // Garden's parent, Home.
    EXPECT_EQ(category(paid), home);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoDelete);
    EXPECT_EQ(RowNames(frame), (QStringList{"Home", " Trees", " Lawn", " Pond"}));

    // A single Undo brings back the entry, its children's parent and the transaction's category,
    // so all three belong to one step.
    db->Undo();
    ASSERT_NE(Stored(garden), nullptr);
    EXPECT_EQ(ParentOf(trees), garden);
    EXPECT_EQ(category(paid), garden);

    // A top-level entry's references become none.
    frame.Reload();
    ClickRow(frame, home);
    dialogs.ExpectMessage(QStringLiteral("Delete \"Home\"?"), MessageButton::Yes);
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    EXPECT_EQ(ParentOf(garden), tavix::kRootExpense);
    frame.Reload();
    ClickRow(frame, garden);
    dialogs.ExpectMessage(QStringLiteral("Delete \"Garden\"?"), MessageButton::Yes);
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    // Garden is at the top by now, so its parent is a root and not an entry. The reference becomes
    // 0 and does not take the root's id.
    EXPECT_EQ(category(paid), 0u);
}

TEST_F(CategoryTree, AnEntryUnderAReadOnlyParentOffersNoDeleteAndStays) {
    const std::uint64_t locked = Add(u"Locked", tavix::kRootPayees, {}, true);
    // Not locked itself: for the ordinary user it is read-only only through its parent.
    const std::uint64_t inside = Add(u"Inside", locked);
    const std::uint64_t below = Add(u"Below", inside);
    auto transaction = std::make_unique<tavix::TTransaction>();
    transaction->payee = inside;
    const std::uint64_t paid = db->AddEntry(transaction, tavix::NewEntryId());
    // Opening a step and dropping it leaves none behind, so the 0 checked at the end speaks for
    // the frame alone.
    db->BeginUndoStep(tavix::kUndoAdd);
    db->DropUndoStep();
    LogInAsUser();
    frame.Setup(false, 0, tavix::kRootPayees);
    // Inside and Below must be in view, as clicks go to the position of a row on screen.
    frame.BtExpandAllClick();

    ClickRow(frame, inside);
    EXPECT_FALSE(frame.BtDelete->isEnabled());
    TTestResponder dialogs(FailTheTest());
    // The button and the action are both tried, and neither may ask a question, change an entry or
    // leave an undo step.
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    frame.Delete1->trigger();
    EXPECT_NE(Stored(inside), nullptr);
    EXPECT_EQ(ParentOf(below), inside);
    EXPECT_EQ(static_cast<const tavix::TTransaction*>(db->FindEntry(paid, tavix::kTableTransactions))->payee,
              inside);
    EXPECT_EQ(db->GetUndoKind(), 0);
}

TEST_F(CategoryTree, MoveToRootWritesEachChangeableEntryInOneEditStep) {
    const std::uint64_t top = Add(u"Top", tavix::kRootTransactions);
    const std::uint64_t child = Add(u"Child", top);
    const std::uint64_t salary = Add(u"Salary", tavix::kRootIncome);
    const std::uint64_t locked = Add(u"Locked", top, {}, true);
    const std::uint64_t lockedChild = Add(u"Under locked", locked);
    LogInAsUser();
    frame.Setup(false, 0, tavix::kRootTransactions);
    frame.BtExpandAllClick();

    ClickRow(frame, child);
    ClickRow(frame, salary, Qt::ControlModifier);
    ClickRow(frame, lockedChild, Qt::ControlModifier);
    // Each selected entry is judged by itself: the read-only one is left out and does not hold
    // back the other two.
    frame.BtMoveToRoot->trigger();
    EXPECT_EQ(ParentOf(child), tavix::kRootTransactions);
    EXPECT_EQ(ParentOf(salary), tavix::kRootTransactions);
    EXPECT_EQ(ParentOf(lockedChild), locked) << "read-only through its parent";
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
    // Child and Salary came from different parents, and one Undo returns each to its own.
    db->Undo();
    EXPECT_EQ(ParentOf(child), top);
    EXPECT_EQ(ParentOf(salary), tavix::kRootIncome);
}

TEST_F(CategoryTree, SortOrdersByNameAndTheOrderSurvivesAReload) {
    Add(u"Zebra", tavix::kRootBudgets);
    Add(u"apple", tavix::kRootBudgets);
    const std::uint64_t apple = Add(u"Apple", tavix::kRootBudgets);
    frame.Setup(true, 0, tavix::kRootBudgets);

    QTest::mouseClick(frame.BtSort, Qt::LeftButton);
    EXPECT_EQ(RowNames(frame), (QStringList{"none", "Apple", "Zebra", "apple"}));
    // In pick mode the none row is numbered as well and takes 1, so Apple, the first entry, gets
    // 2.
    EXPECT_EQ(OrderOf(apple).first, 2u);
    frame.Setup(false, 0, tavix::kRootBudgets);
    EXPECT_EQ(RowNames(frame), (QStringList{"Apple", "Zebra", "apple"}));
    EXPECT_EQ(db->GetUndoKind(), 0);
}

TEST_F(CategoryTree, ExpandAndCollapseAllStoreEachRowsState) {
    const std::uint64_t a = Add(u"A", tavix::kRootLoans);
    const std::uint64_t a1 = Add(u"A1", a);
    Add(u"A11", a1);
    frame.Setup(false, 0, tavix::kRootLoans);
    // Each row's state is stored separately, which lets the next Setup open the same rows again.
    frame.BtExpandAll->trigger();
    EXPECT_TRUE(OrderOf(a).second);
    EXPECT_TRUE(OrderOf(a1).second);
    frame.Setup(false, 0, tavix::kRootLoans);
    EXPECT_TRUE(frame.ItemOf(a1)->isExpanded());
    frame.BtCollapseAll->trigger();
    EXPECT_FALSE(OrderOf(a).second);
    EXPECT_FALSE(OrderOf(a1).second);
    EXPECT_EQ(db->GetUndoKind(), 0);
}

TEST_F(CategoryTree, DropsAreRefusedOntoThemselvesTheirDescendantsAndTheNoneRow) {
    const std::uint64_t a = Add(u"A", tavix::kRootTags);
    const std::uint64_t a1 = Add(u"A1", a);
    const std::uint64_t a11 = Add(u"A11", a1);
    const std::uint64_t b = Add(u"B", tavix::kRootTags);
    frame.Setup(true, 0, tavix::kRootTags);
    frame.BtExpandAllClick();
    // The selection is what gets dragged, so every target in the table below is judged for A1.
    ClickRow(frame, a1);
    ASSERT_TRUE(frame.CategoriesTreeDragAllowed());

    struct Case {
        const char* name;
        QTreeWidgetItem* target;
        bool accepted;
    };
    // A1 under itself or under A11 would close a loop in the tree. Its present parent is accepted
    // as a target although nothing would change, and a null target, the empty area, means the root
    // of the kind.
    const Case cases[] = {
        {"onto itself", frame.ItemOf(a1), false},
        {"onto its descendant", frame.ItemOf(a11), false},
        {"onto the none row", frame.CategoriesTree->topLevelItem(0), false},
        {"onto its parent", frame.ItemOf(a), true},
        {"onto another entry", frame.ItemOf(b), true},
        {"onto the empty area", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.CategoriesTreeDragOver(c.target), c.accepted) << c.name;

    // A refused drop writes nothing.
    frame.CategoriesTreeDragDrop(frame.ItemOf(a11));
    EXPECT_EQ(ParentOf(a1), a);
    EXPECT_EQ(db->GetUndoKind(), 0);

    frame.CategoriesTreeDragDrop(frame.ItemOf(b));
    EXPECT_EQ(ParentOf(a1), b);
    // Only the dragged entry gets a new parent. A11 still names A1 and so moves along with it.
    EXPECT_EQ(ParentOf(a11), a1);
    // Selected anew, since the next drop again acts on whatever is selected at that moment.
    ClickRow(frame, a1);
    frame.CategoriesTreeDragDrop(nullptr);
    EXPECT_EQ(ParentOf(a1), tavix::kRootTags);

    // The none row never drags.
    frame.SelectById(0);
    EXPECT_FALSE(frame.CategoriesTreeDragAllowed());
}

TEST_F(CategoryTree, EntriesAlreadyUnderTheNewParentKeepTheirStamp) {
    const std::uint64_t a = Add(u"A", tavix::kRootTags);
    const std::uint64_t a1 = Add(u"A1", a);
    const std::uint64_t b = Add(u"B", tavix::kRootTags);
    const std::uint64_t b1 = Add(u"B1", b);
    frame.Setup(true, 0, tavix::kRootTags);
    frame.BtExpandAllClick();
    // The stamp serves as a witness: if it is unchanged, the entry was not stored again.
    const auto stampOf = [this](std::uint64_t id) { return Stored(id)->header.stamp; };
    const std::uint64_t stampA = stampOf(a), stampA1 = stampOf(a1), stampB1 = stampOf(b1);

    // Onto the parent it has, and to the root from the root: nothing changes, no undo step.
    ClickRow(frame, a1);
    frame.CategoriesTreeDragDrop(frame.ItemOf(a));
    ClickRow(frame, a);
    frame.BtMoveToRootClick();
    EXPECT_EQ(stampOf(a1), stampA1);
    EXPECT_EQ(stampOf(a), stampA);
    EXPECT_EQ(db->GetUndoKind(), 0);

    // Of two dropped, only the one that moves is stored.
    ClickRow(frame, a1);
    ClickRow(frame, b1, Qt::ControlModifier);
    // A1 already lies under A and is skipped, while B1 comes from B and is written, which is
    // enough to make an undo step.
    frame.CategoriesTreeDragDrop(frame.ItemOf(a));
    EXPECT_EQ(ParentOf(b1), a);
    EXPECT_NE(stampOf(b1), stampB1);
    EXPECT_EQ(stampOf(a1), stampA1);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
}

TEST_F(CategoryTree, DropsHonourInheritedReadOnlyStates) {
    const std::uint64_t locked = Add(u"Locked", tavix::kRootTransactions, {}, true);
    const std::uint64_t underLocked = Add(u"Under locked", locked);
    const std::uint64_t salary = Add(u"Salary", tavix::kRootIncome);
    const std::uint64_t bonus = Add(u"Bonus", tavix::kRootIncome);
    const std::uint64_t home = Add(u"Home", tavix::kRootTransactions);
    LogInAsUser();
    frame.Setup(false, 0, tavix::kRootTransactions);
    frame.BtExpandAllClick();

    // Onto an entry read-only through its parent: nothing at all.
    ClickRow(frame, salary);
    // The target is read-only only by inheritance, so its own access rights are not enough to
    // decide whether it may take children.
    frame.CategoriesTreeDragDrop(frame.ItemOf(underLocked));
    EXPECT_EQ(ParentOf(salary), tavix::kRootIncome);
    EXPECT_EQ(db->GetUndoKind(), 0);

    // Three dragged, one of them read-only through its parent: two move, in one step.
    ClickRow(frame, salary);
    ClickRow(frame, bonus, Qt::ControlModifier);
    ClickRow(frame, underLocked, Qt::ControlModifier);
    frame.CategoriesTreeDragDrop(frame.ItemOf(home));
    EXPECT_EQ(ParentOf(salary), home);
    EXPECT_EQ(ParentOf(bonus), home);
    EXPECT_EQ(ParentOf(underLocked), locked);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
    db->Undo();
    EXPECT_EQ(ParentOf(salary), tavix::kRootIncome);
    EXPECT_EQ(ParentOf(bonus), tavix::kRootIncome);
    // No step is left after one Undo, which proves that both moves were stored in a single one.
    EXPECT_EQ(db->GetUndoKind(), 0);
}

TEST_F(CategoryTree, TypingFindsTheFirstRowWhoseNameBeginsWithIt) {
    Add(u"Bus", tavix::kRootPayees);
    const std::uint64_t car = Add(u"Car", tavix::kRootPayees);
    frame.Setup(false, 0, tavix::kRootPayees);
    frame.CategoriesTree->setFocus();
    // The keys go to the tree and not to the search field, so no row is filtered out. Bus is
    // passed over, and small letters find the capitalised Car.
    QTest::keyClicks(frame.CategoriesTree, QStringLiteral("ca"));
    EXPECT_EQ(frame.GetSelectedId(), car);
}

// Typed quickly into the tree, a name is found whole: "Cards" lands on Cards though Car comes
// first, and only a text no name begins with falls back to a name that begins that text.
TEST_F(CategoryTree, TypingANameFindsItBeforeAShorterOneThatBeginsIt) {
    const std::uint64_t car = Add(u"Car", tavix::kRootExpense);
    const std::uint64_t cards = Add(u"Cards", tavix::kRootExpense);
    frame.Setup(false, 0, tavix::kRootTransactions);
    const struct {
        const char* name;
        QString typed;
        std::uint64_t found;
    } cases[] = {
        {"the whole longer name", QStringLiteral("Cards"), cards},
        {"a beginning of both", QStringLiteral("ca"), car},
        {"a text no name begins with", QStringLiteral("Carx"), car},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the result of the case before, so that a row left over from it cannot pass for a
        // hit.
        frame.CategoriesTree->setCurrentItem(nullptr);
        frame.CategoriesTree->setFocus();
        // A pause longer than the typing interval starts a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(frame.CategoriesTree, c.typed);
        ASSERT_NE(frame.CategoriesTree->currentItem(), nullptr);
        EXPECT_EQ(frame.CategoriesTree->currentItem(), frame.ItemOf(c.found));
    }
}

} // namespace

namespace {

TEST_F(CategoryTree, TheFirstColumnWidthIsKeptBetweenFrames) {
    frame.Setup(false, 0, tavix::kRootTags);
    // With nothing stored yet the name column starts at 150.
    EXPECT_EQ(frame.CategoriesTree->header()->sectionSize(0), 150);
    frame.CategoriesTree->header()->resizeSection(0, 230);
    frame.Finalize();
    // Finalize is what writes the width. The default of 0 given here differs from 230, so the
    // value can only come from the settings.
    EXPECT_EQ(GetSettings()->ReadInteger("CategoriesFrame", "FirstColumnWidth", 0), 230);

    TFrameCategories next;
    next.Initialize(receiver.Handle());
    // Initialize alone restores the width; no Setup is needed for it.
    EXPECT_EQ(next.CategoriesTree->header()->sectionSize(0), 230);
    next.Finalize();
}

} // namespace
