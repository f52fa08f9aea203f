// The category and tag selector and the attached-files frame, each on its own, over the editor
// tests' data base.

#include "EditorTestSupport.h"

#include "CategoryPicker.h"
#include "CategorySource.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

namespace {

// Counts the frame messages the host would receive.
struct HostWindow {
    // Messages other than Relayout are answered with 0 and not counted. The lambda holds this, so
    // a HostWindow must stay where it was built.
    HostWindow()
        : receiver([this](unsigned message, std::int64_t, std::int64_t) {
              if (message == FrameMessage::Relayout) ++relayouts;
              return std::int64_t{0};
          }) {}
    // Returns only the messages delivered during this call. The frame's messages wait in the event
    // queue until then, so resetting the count first loses none of them, and a result of 1 after a
    // load means exactly one request.
    int Drain() {
        relayouts = 0;
        QCoreApplication::processEvents();
        return relayouts;
    }
    TMessageReceiver receiver;
    int relayouts = 0;
};

class SelectorFrame : public EditorTest {
protected:
    SelectorFrame() { frame.Initialize(host.receiver.Handle(), 3); }

    // Finds an item by the object name made from its category id, so the result does not depend on
    // the text shown. It is null when the menu has no such item, which the tests use to prove
    // absence.
    QAction* Item(QMenu& menu, std::uint64_t id) const {
        return FindMenuItemByName(menu, QStringLiteral("CatMenu_Item%1").arg(id));
    }

    // The host is declared before the frame, so it is built first and destroyed last; the frame
    // holds a handle to its receiver.
    HostWindow host;
    TFrameCategorySelector frame;
};

TEST_F(SelectorFrame, ShowsAndWritesBackReferencesAndDropsTagsThatAreGone) {
    const std::uint64_t goneTag = AddCategory(tavix::kRootTags, u"Old");
    tavix::TTransaction entry;
    entry.category = 999999; // no longer stored
    entry.payee = shop;
    entry.project = house;
    // The entry takes the tag's id while the tag still exists; the deletion below then leaves that
    // id pointing at nothing.
    entry.tags = {work, goneTag, holiday};
    db->BeginUndoStep(4);
    ASSERT_TRUE(db->DeleteCategory(goneTag, false));

    frame.LoadFrom(entry, entry.tags);
    EXPECT_EQ(host.Drain(), 1);
    using P = TFrameCategorySelector;
    // A reference whose id is no longer stored shows the part's caption, just like the family
    // member that was never set.
    EXPECT_EQ(frame.Button(P::PartCategory)->text(), QStringLiteral("Category"));
    EXPECT_EQ(frame.Button(P::PartFamily)->text(), QStringLiteral("Family member"));
    EXPECT_EQ(frame.Button(P::PartPayee)->text(), QStringLiteral("Shop"));
    EXPECT_FALSE(frame.Button(P::PartPayee)->icon().isNull());
    EXPECT_EQ(frame.Button(P::PartProject)->text(), QStringLiteral("House"));
    // Three ids went in, but the deleted tag gets no row.
    ASSERT_EQ(frame.TagsList()->count(), 2);
    EXPECT_EQ(frame.TagsList()->item(0)->text(), QStringLiteral("Work"));
    EXPECT_EQ(frame.TagsLabel()->text(), QStringLiteral("Tags"));

    tavix::TTransaction written;
    frame.StoreTo(written, written.tags);
    // References and tags differ here: the unknown category id 999999 is written back as it came,
    // while the id of the deleted tag is dropped.
    EXPECT_EQ(written.category, 999999u);
    EXPECT_EQ(written.payee, shop);
    EXPECT_EQ(written.project, house);
    EXPECT_EQ(written.tags, (std::vector<std::uint64_t>{work, holiday}));
}

// A plain user sees neither the name nor the icon of a reference or tag that is hidden from him
// (by its own mark or its parent's), yet storing the entry gives back every id it held.
TEST_F(SelectorFrame, WhatIsHiddenFromThePlainUserIsNeitherNamedNorDrawnButKept) {
    constexpr std::uint64_t kPlainUser = 7;
    // Sets the hidden mark and keeps the owner. The lookup is dereferenced and cast unchecked, so
    // it may be given only the id of an existing category.
    const auto hide = [this](std::uint64_t id) {
        auto& category = static_cast<tavix::TCategory&>(*db->FindEntry(id, tavix::kTableGeneral));
        category.SetAccess(0, 1, category.header.owner);
    };
    const std::uint64_t secretTag = AddCategory(tavix::kRootTags, u"Secret tag", 3);
    const std::uint64_t secretPayee = AddCategory(tavix::kRootPayees, u"Secret payee", 3);
    const std::uint64_t secretParent = AddCategory(tavix::kRootProjects, u"Secret project", 3);
    const std::uint64_t belowSecret = AddCategory(secretParent, u"Below the secret", 3);
    const std::uint64_t hisTag = AddCategory(tavix::kRootTags, u"His tag", 3, kPlainUser);
    // belowSecret is left out on purpose: it carries no mark of its own and must be hidden through
    // its parent.
    for (std::uint64_t id : {secretTag, secretPayee, secretParent})
        hide(id);
    hide(hisTag); // his own mark does not hide it from him
    // The user is switched only after all categories exist and are marked.
    db->currentUser = kPlainUser;

    tavix::TTransaction entry;
    entry.category = food;
    entry.payee = secretPayee;
    entry.project = belowSecret;
    entry.tags = {work, secretTag, hisTag};
    frame.LoadFrom(entry, entry.tags);
    host.Drain();
    using P = TFrameCategorySelector;
    EXPECT_EQ(frame.Button(P::PartCategory)->text(), QStringLiteral("Food"));
    for (P::Part part : {P::PartPayee, P::PartProject}) {
        SCOPED_TRACE(part);
        // A hidden reference shows blank text, not the caption that stands for a missing one.
        EXPECT_TRUE(frame.Button(part)->text().isEmpty()) << frame.Button(part)->text().toStdString();
    }
    // A blank row would tell him a hidden tag is there, and let him take it off.
    ASSERT_EQ(frame.TagsList()->count(), 2);
    EXPECT_EQ(frame.TagsList()->item(0)->text(), QStringLiteral("Work"));
    EXPECT_EQ(frame.TagsList()->item(1)->text(), QStringLiteral("His tag"));

    // Writes into a fresh entry, so each value must come from the frame. The tags are sorted
    // because the place of a hidden tag among the others is not part of the check.
    const auto writtenTags = [&] {
        tavix::TTransaction written;
        frame.StoreTo(written, written.tags);
        EXPECT_EQ(written.payee, secretPayee);
        EXPECT_EQ(written.project, belowSecret);
        std::sort(written.tags.begin(), written.tags.end());
        return written.tags;
    };
    std::vector<std::uint64_t> held = entry.tags;
    std::sort(held.begin(), held.end());
    EXPECT_EQ(writtenTags(), held);
    // Every row he sees taken off, the hidden tag stays on the entry.
    for (int row = 0; row < frame.TagsList()->count(); ++row)
        frame.TagsList()->item(row)->setSelected(true);
    // Rows and held tags are numbered differently: "His tag" is row 1 but the third tag held,
    // because the hidden one between them has no row. Removing by row number from the held ids
    // would take off secretTag instead.
    QTest::mouseClick(frame.DelTagButton(), Qt::LeftButton);
    EXPECT_EQ(frame.TagsList()->count(), 0);
    EXPECT_EQ(writtenTags(), std::vector<std::uint64_t>{secretTag});

    // The copies the frame draws carry no icon either, and a menu's lookup does not find them.
    const TDataBaseCategorySource source(db);
    for (std::uint64_t id : {secretTag, secretPayee, belowSecret}) {
        // Shown still gives a value for a hidden id, with icon and comment blanked, whereas
        // FindCategory below gives none.
        const std::optional<tavix::TCategory> shown = source.Shown(id);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->icon, 0);
        EXPECT_TRUE(shown->comment.empty());
    }
    EXPECT_FALSE(source.FindCategory(secretTag).has_value());
    EXPECT_FALSE(source.FindCategory(belowSecret).has_value());
    EXPECT_TRUE(source.FindCategory(hisTag).has_value());
    db->currentUser = 0;
}

TEST_F(SelectorFrame, TheCategoryMenuFollowsTheKindAndItsItemsChooseOrClear) {
    using P = TFrameCategorySelector;
    frame.LoadFrom(tavix::TTaggedEntry{}, {});
    frame.BuildMenu(P::PartCategory, false);
    // This reference is used across the rebuilds below, which works because BuildMenu refills the
    // same menu object; the address check further down holds it to that.
    QMenu& menu = *frame.Menu(P::PartCategory);
    EXPECT_NE(Item(menu, food), nullptr);
    EXPECT_NE(Item(menu, gifts), nullptr);
    EXPECT_EQ(Item(menu, salary), nullptr);

    // Food has a child: a sub-menu whose first item selects Food itself.
    QAction* foodItem = Item(menu, food);
    ASSERT_NE(foodItem->menu(), nullptr);
    // An item with a sub-menu chooses nothing when triggered itself.
    foodItem->trigger();
    EXPECT_EQ(frame.Reference(P::PartCategory), 0u);
    FindMenuItemByName(*foodItem->menu(), QStringLiteral("CatMenu_Root%1").arg(food))->trigger();
    EXPECT_EQ(frame.Reference(P::PartCategory), food);
    EXPECT_EQ(frame.Button(P::PartCategory)->text(), QStringLiteral("Food"));

    frame.SetCategoryKind(3);
    frame.BuildMenu(P::PartCategory, false);
    EXPECT_EQ(&menu, frame.Menu(P::PartCategory));
    frame.SetCategoryKind(2);
    frame.BuildMenu(P::PartCategory, false);
    EXPECT_NE(Item(menu, salary), nullptr);
    EXPECT_EQ(Item(menu, food), nullptr);
    // Changing the kind rebuilds the choices but keeps the reference, even though food is no
    // longer in the menu.
    EXPECT_EQ(frame.Reference(P::PartCategory), food);

    // The root item of the whole menu clears the reference, unlike the root item of a sub-menu,
    // which chooses that category.
    FindMenuItemByName(menu, QStringLiteral("CatMenu_Root2"))->trigger();
    EXPECT_EQ(frame.Reference(P::PartCategory), 0u);
    EXPECT_EQ(frame.Button(P::PartCategory)->text(), QStringLiteral("Category"));
    EXPECT_TRUE(frame.Button(P::PartCategory)->icon().isNull());

    frame.BuildMenu(P::PartPayee, false);
    Item(*frame.Menu(P::PartPayee), market)->trigger();
    EXPECT_EQ(frame.Reference(P::PartPayee), market);
}

TEST_F(SelectorFrame, TagsAreAddedOnceAndSelectedRowsRemoved) {
    frame.LoadFrom(tavix::TTaggedEntry{}, {});
    host.Drain();
    EXPECT_TRUE(frame.TagsList()->isHidden());
    EXPECT_EQ(frame.TagsLabel()->text(), QStringLiteral("Click button to add tags"));
    const std::uint64_t third = AddCategory(tavix::kRootTags, u"Zoo");

    frame.BuildTagsMenu(false);
    QMenu& menu = *frame.TagsMenu();
    // Without a picker "Select tags..." has nothing to open.
    EXPECT_FALSE(FindMenuItemByTag(menu, 1)->isEnabled());
    for (std::uint64_t tag : {holiday, work, third})
        Item(menu, tag)->trigger();
    // Each new tag asks the host for one relayout, so three tags give 3; choosing work again adds
    // no row and asks for none.
    EXPECT_EQ(host.Drain(), 3);
    Item(menu, work)->trigger();
    EXPECT_EQ(host.Drain(), 0);
    EXPECT_EQ(frame.TagCount(), 3u);
    EXPECT_FALSE(frame.DelTagButton()->isEnabled());

    // Rows 0 and 2 are not adjacent, so a removal that ignored how rows move up after the first
    // one would take the wrong tag or miss one. Only work, the middle row, may remain.
    frame.TagsList()->item(0)->setSelected(true);
    frame.TagsList()->item(2)->setSelected(true);
    EXPECT_TRUE(frame.DelTagButton()->isEnabled());
    QTest::mouseClick(frame.DelTagButton(), Qt::LeftButton);
    tavix::TTransaction written;
    frame.StoreTo(written, written.tags);
    EXPECT_EQ(written.tags, std::vector<std::uint64_t>{work});
}

// Answers the picker as the user would.
class ScriptedPicker final : public ICategoryPicker {
public:
    // With ok false the picker behaves as if the user had cancelled.
    ScriptedPicker(std::uint64_t one, std::vector<std::uint64_t> many, bool ok)
        : one_(one), many_(std::move(many)), ok_(ok) {}
    // A cancel hands back the current id, so the caller can store the result either way.
    std::uint64_t SelectOne(std::uint64_t current, std::uint64_t kind) override {
        kinds.push_back(kind);
        return ok_ ? one_ : current;
    }
    // On a cancel the ids stay untouched and the result is false.
    bool SelectMany(std::vector<std::uint64_t>& ids, std::uint64_t kind) override {
        kinds.push_back(kind);
        if (ok_) ids = many_;
        return ok_;
    }
    // Static because the frame's maker builds the pickers and gives them away, so a test has no
    // object to ask. It outlives a test and must be cleared before use.
    inline static std::vector<std::uint64_t> kinds;

private:
    std::uint64_t one_;
    std::vector<std::uint64_t> many_;
    bool ok_;
};

TEST_F(SelectorFrame, ThePickerChoosesAndACancelKeepsTheChoice) {
    // The maker is global and refers to a local of this test, so the destructor clears it on every
    // way out, a failed ASSERT included.
    struct Reset {
        ~Reset() { SetCategoryPickerMaker({}); }
    } reset;
    ScriptedPicker::kinds.clear();
    // Captured by reference: setting it to false later makes the next pickers cancel without a new
    // maker.
    bool ok = true;
    SetCategoryPickerMaker([&](QWidget*) {
        return std::make_unique<ScriptedPicker>(gifts, std::vector{work, work, holiday}, ok);
    });
    TFrameCategorySelector withPicker;
    withPicker.Initialize(host.receiver.Handle(), 3);
    withPicker.LoadFrom(tavix::TTaggedEntry{}, {work});
    using P = TFrameCategorySelector;
    QTest::mouseClick(withPicker.Button(P::PartCategory), Qt::LeftButton);
    EXPECT_EQ(withPicker.Reference(P::PartCategory), gifts);
    withPicker.BuildTagsMenu(false);
    FindMenuItemByTag(*withPicker.TagsMenu(), 1)->trigger();
    tavix::TTransaction written;
    withPicker.StoreTo(written, written.tags);
    // The picker answered work, work, holiday, and work was already on the entry; it is still kept
    // once.
    EXPECT_EQ(written.tags, (std::vector<std::uint64_t>{work, holiday}));

    ok = false;
    withPicker.PickCategory();
    withPicker.PickFamilyMember();
    EXPECT_EQ(withPicker.Reference(P::PartCategory), gifts);
    EXPECT_EQ(withPicker.Reference(P::PartFamily), 0u);
    // Kinds are noted before the answer, so the cancelled calls count too: category 4, tags 5,
    // then category 4 and family member 6.
    EXPECT_EQ(ScriptedPicker::kinds, (std::vector<std::uint64_t>{4, 5, 4, 6}));
}

// In an editor, Enter on a reference button that has the keys runs its picker; it had gone to the
// window's default button, OK, which stored the entry and closed the editor.
TEST_F(SelectorFrame, EnterOnAButtonRunsItsPickerNotTheWindowsDefaultButton) {
    struct Reset {
        ~Reset() { SetCategoryPickerMaker({}); }
    } reset;
    SetCategoryPickerMaker([&](QWidget*) {
        return std::make_unique<ScriptedPicker>(gifts, std::vector<std::uint64_t>{}, true);
    });
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* selector = new TFrameCategorySelector(&window);
    selector->Initialize(host.receiver.Handle(), 3);
    selector->LoadFrom(tavix::TTaggedEntry{}, {});
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    // With a default button in the dialog, an Enter that the focused button leaves unused would
    // press OK and accept the window.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    layout->addWidget(selector);
    layout->addWidget(ok);
    window.show();
    QToolButton* category = selector->Button(TFrameCategorySelector::PartCategory);
    category->setFocus(Qt::TabFocusReason);
    QTest::keyClick(category, Qt::Key_Return);
    // The picker's answer shows that Enter reached the button; the two checks after it show that
    // Enter did not go on to OK.
    EXPECT_EQ(selector->Reference(TFrameCategorySelector::PartCategory), gifts);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.result(), QDialog::Accepted);
}

class FileFrame : public EditorTest {
protected:
    FileFrame() {
        frame.Initialize(host.receiver.Handle());
        // These two places resolve the short forms of a path: ".scans/r1.pdf" is looked up below
        // the Money folder and ":/Docs/contract.doc" below /media/usb/.
        frame.SetPlaces({(folder / "Money/").u16string(), u"/media/usb/"});
        std::filesystem::create_directories(folder / "Money/scans");
        std::ofstream(folder / "Money/scans/r1.pdf") << "pdf";
    }
    HostWindow host;
    TFrameFileSelector frame;
};

TEST_F(FileFrame, TheTextRoundTripsAndMissingFilesAreMarked) {
    const QString text = QStringLiteral(".scans/r1.pdf;:/Docs/contract.doc;E:\\Photos\\a.jpg;");
    frame.SetFilesText(text);
    EXPECT_EQ(host.Drain(), 1);
    ASSERT_EQ(frame.FileCount(), 3);
    const auto& files = frame.Files();
    EXPECT_EQ(files[0].path, PathToQString(folder / "Money/scans/r1.pdf"));
    EXPECT_TRUE(files[0].exists);
    EXPECT_EQ(files[0].name, QStringLiteral("r1.pdf"));
    EXPECT_EQ(files[1].path, QStringLiteral("/media/usb/Docs/contract.doc"));
    EXPECT_TRUE(files[1].probed);
    EXPECT_FALSE(files[1].exists);
    // A path with a drive letter is not looked up at all, which differs from the second file,
    // looked up and found missing.
    EXPECT_FALSE(files[2].probed);
    // The text comes back unchanged although Files() holds full paths, so the short forms survive
    // loading and storing.
    EXPECT_EQ(frame.GetFilesText(), text);
    EXPECT_TRUE(frame.FilesLabel()->isHidden());
    EXPECT_EQ(frame.GetPreferredHeight(), 191);

    frame.SetFilesText({});
    EXPECT_EQ(frame.GetFilesText(), QString());
    EXPECT_TRUE(frame.FilesList()->isHidden());
    // Without files the list is hidden and the frame needs 71 instead of 191.
    EXPECT_EQ(frame.GetPreferredHeight(), 71);
}

TEST_F(FileFrame, TheFileRowsDelegateGoesWithItsFrame) {
    // A QPointer turns null when its object is destroyed, so it can be asked after the frame has
    // gone.
    QPointer<QAbstractItemDelegate> delegate;
    {
        TFrameFileSelector another;
        delegate = another.FilesList()->itemDelegate();
        ASSERT_FALSE(delegate.isNull());
    }
    EXPECT_TRUE(delegate.isNull()) << "each editor opening would leave one delegate behind";
}

TEST_F(FileFrame, AddingRefusesASemicolonAndDeletingRemovesTheSelectedRows) {
    TTestResponder dialogs(FailTheTest());
    // The answers are used up in order by three clicks on Add: a file that is taken, one refused
    // with a message, and a cancelled dialog.
    dialogs.ExpectOpenFile(PathToQString(folder / "Money/scans/r1.pdf"));
    dialogs.ExpectOpenFile(QStringLiteral("/srv/a;b.pdf"));
    // A semicolon separates the paths in the stored text, so a name containing one would be read
    // back as two files.
    dialogs.ExpectMessage(QStringLiteral("contains \";\""), MessageButton::Ok);
    dialogs.ExpectOpenFile(std::nullopt);
    frame.SetFilesText(QStringLiteral("/srv/0.pdf;/srv/1.pdf;/srv/2.pdf;"));
    host.Drain();
    frame.BtAddClick();
    EXPECT_EQ(host.Drain(), 1);
    frame.BtAddClick();
    frame.BtAddClick();
    // Neither the refusal nor the cancel changes the list, so no relayout is asked for.
    EXPECT_EQ(host.Drain(), 0);
    // The added file lies below the Money folder and is therefore stored in its short form.
    EXPECT_EQ(frame.GetFilesText(), QStringLiteral("/srv/0.pdf;/srv/1.pdf;/srv/2.pdf;.scans/r1.pdf;"));

    EXPECT_FALSE(frame.DelButton()->isEnabled());
    frame.FilesList()->item(1)->setSelected(true);
    frame.FilesList()->item(3)->setSelected(true);
    EXPECT_TRUE(frame.DelButton()->isEnabled());
    frame.BtDelClick();
    // Two rows removed by one click ask for a single relayout.
    EXPECT_EQ(host.Drain(), 1);
    EXPECT_EQ(frame.GetFilesText(), QStringLiteral("/srv/0.pdf;/srv/2.pdf;"));
}

TEST_F(FileFrame, OpeningGoesThroughTheShellAndAsksBeforeRunningAProgram) {
    const std::filesystem::path script = folder / "Money/tidy.sh";
    std::ofstream(script) << "#!/bin/sh\n";
    // The first dot is the mark of the Money folder, so ".tidy.sh" means tidy.sh inside it.
    // gone.pdf is not created.
    frame.SetFilesText(QStringLiteral(".scans/r1.pdf;.tidy.sh;.gone.pdf;"));
    // The expected paths are canonical, so a link in the path of the test folder does not break
    // the comparison.
    const QString pdf = PathToQString(std::filesystem::canonical(folder / "Money/scans/r1.pdf"));
    const QString sh = PathToQString(std::filesystem::canonical(script));

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectShellOpen(pdf);
    dialogs.ExpectMessage(sh, MessageButton::No);
    dialogs.ExpectMessage(sh, MessageButton::Yes);
    dialogs.ExpectShellOpen(sh, false);
    dialogs.ExpectMessage(QStringLiteral("could not be opened"), MessageButton::Ok);
    dialogs.ExpectMessage(QStringLiteral("cannot be opened"), MessageButton::Ok);
    dialogs.ExpectShellOpen(PathToQString(std::filesystem::canonical(folder / "Money/scans")));
    // Row 0 opens at once. Row 1 is a program and asks: No ends it there, while Yes on the second
    // try goes to the shell, whose scripted failure brings "could not be opened". Row 2 is missing
    // and brings "cannot be opened" without reaching the shell.
    for (int row : {0, 1, 1, 2}) {
        frame.FilesList()->setCurrentRow(row);
        frame.FilesListDblClick();
    }
    frame.FilesList()->setCurrentRow(0);
    // Opens the folder that holds the current row's file, here scans and not Money.
    frame.BtOpenFolderClick();
    // Proves that each queued answer was used, so no expected question or opening was skipped.
    EXPECT_EQ(dialogs.Unanswered(), 0u);
}

} // namespace
