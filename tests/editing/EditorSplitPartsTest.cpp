// The editor's entry point for a part of a split: a new split made from its first part, a part
// joining a stored split, and the splits it refuses.

#include "EditorTestSupport.h"

#include "CollapsiblePanel.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFrames.h"
#include "TypedNumbers.h"
#include "UnitTransaction.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for ExecuteNewSplit and for editing stored parts. It installs the real transaction
// frames, because the scripts type into their fields, and offers helpers that read a split and its
// parts back from the data base.
class EditorSplitParts : public EditorTest {
protected:
    EditorSplitParts() { InstallTransactionFrames(); }
    // This body runs before the base fixture's destructor, so the frames maker is removed and the
    // suggestion threads have gone idle while the data base and settings still exist.
    ~EditorSplitParts() override {
        SetTransactionFormFramesMaker(nullptr);
        SuggestionThreads::WaitUntilIdle();
    }
    // Tells whether the date field itself was hidden. isHidden looks at the widget's own state,
    // not at whether its parents are on screen. A missing field records a failure and gives false,
    // so a test expecting a hidden date cannot pass because the field was not found.
    static bool DateShown(const TFormTransaction& form) {
        const QWidget* date = form.findChild<QWidget*>(QStringLiteral("EdDate"));
        EXPECT_NE(date, nullptr);
        return date != nullptr && !date->isHidden();
    }
    // Types the description and the amount into the shown editor, then presses OK.
    static TTestResponder::FormScript Enter(const QString& description, const QString& amount,
                                            std::function<void(TFormTransaction&)> look = {}) {
        // Captures by value: the script runs after Enter has returned, when references to its
        // parameters would dangle.
        return [=](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            // The look callback runs before anything is typed, so it sees the editor as it was
            // offered. An empty callback is skipped.
            if (look) look(form);
            const std::pair<const char*, QString> typed[] = {{"EdDescription", description},
                                                             {"EdAmount", amount}};
            // The currency panel has an amount field of its own; the basic fields' is meant.
            const QWidget* basic = form.findChild<QWidget*>(QStringLiteral("TTransactionBasicSettingsFrame"));
            ASSERT_NE(basic, nullptr);
            for (const auto& [name, text] : typed) {
                auto* field = basic->findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(field, nullptr) << name;
                // Selecting the whole text makes the keys replace what the editor proposed instead
                // of adding to it.
                field->selectAll();
                QTest::keyClicks(field, text);
            }
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        };
    }

    // Collects the parts by going through the listed transactions and comparing their splitId,
    // then reads each match again through StoredTransaction so that its texts are filled in. The
    // results are copies and stay valid across a later edit or undo. An unknown split gives an
    // empty vector.
    std::vector<tavix::TTransaction> PartsOf(std::uint64_t splitId) const {
        std::vector<tavix::TBaseEntry*> listed;
        db->ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, listed);
        std::vector<tavix::TTransaction> parts;
        for (const tavix::TBaseEntry* entry : listed)
            if (static_cast<const tavix::TTransaction*>(entry)->splitId == splitId)
                parts.push_back(StoredTransaction(entry->header.id));
        return parts;
    }
    // Returns the data base's own entry, or null when the id is not found or belongs to another
    // type. Look it up again after an edit or an undo instead of keeping the pointer.
    const tavix::TSplit* StoredSplit(std::uint64_t id) const {
        const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableGeneral);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeSplit) return nullptr;
        return static_cast<const tavix::TSplit*>(entry);
    }
};

// Runs ExecuteNewSplit in both its modes. With split id 0 it makes a split and returns the split's
// id; with an existing id it adds a part and returns that part's id. Two undos then take the steps
// back in reverse order.
TEST_F(EditorSplitParts, TheFirstPartMakesANewSplitAndLaterPartsTakeItsDateAndStatus) {
    // Set before the first editor opens, since the new split is expected to take this status. It
    // is switched to uncleared before the second part, so a part that followed the setting instead
    // of its split would be caught.
    GetSettings()->LastTransactionStatus = tavix::kTransactionCleared;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), Enter("Market", "30", [](TFormTransaction& form) {
                            EXPECT_EQ(form.windowTitle(), QStringLiteral("Split"));
                            EXPECT_TRUE(form.Panel(TFormTransaction::TagSchedule)->isHidden());
                            EXPECT_TRUE(DateShown(form));
                        }));
    TFormTransaction first;
    // The day is two days before the fixed today, so a split that fell back on today would fail
    // the date checks below.
    const std::uint64_t splitId = first.ExecuteNewSplit(0, DateTimeOf(kEditorToday - 2), cash);
    ASSERT_NE(splitId, 0u);
    EXPECT_EQ(db->GetUndoKind(), 2);
    const tavix::TSplit* split = StoredSplit(splitId);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->date.count, kEditorToday - 2);
    EXPECT_EQ(split->status, tavix::kTransactionCleared);
    std::vector<tavix::TTransaction> parts = PartsOf(splitId);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].description, u"Market");
    EXPECT_EQ(parts[0].sourceAccount, cash);
    EXPECT_DOUBLE_EQ(parts[0].amountOut, 30);
    EXPECT_EQ(GetSettings()->LastEntryDate, kEditorToday - 2);

    // The second part is offered, and stored, on the split's day and with its status, whatever the
    // editor would otherwise propose.
    GetSettings()->LastTransactionStatus = tavix::kTransactionUncleared;
    dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                        Enter("Bread", TypedNumber(QStringLiteral("4.5")),
                              [](TFormTransaction& form) { EXPECT_FALSE(DateShown(form)); }));
    TFormTransaction second;
    // Today is passed on purpose although the split lies two days back: the stored day shows which
    // of the two won. The account passed is kept, so one split can hold parts from cash and from
    // bank.
    const std::uint64_t partId = second.ExecuteNewSplit(splitId, DateTimeOf(kEditorToday), bank);
    ASSERT_NE(partId, 0u);
    const tavix::TTransaction bread = StoredTransaction(partId);
    EXPECT_EQ(bread.splitId, splitId);
    EXPECT_EQ(bread.date.count, kEditorToday - 2);
    EXPECT_EQ(bread.status, tavix::kTransactionCleared);
    EXPECT_EQ(bread.sourceAccount, bank);
    EXPECT_DOUBLE_EQ(bread.amountOut, 4.5);
    EXPECT_EQ(PartsOf(splitId).size(), 2u);

    // One undo takes the part away and leaves the split as it was.
    db->Undo();
    EXPECT_EQ(PartsOf(splitId).size(), 1u);
    EXPECT_NE(StoredSplit(splitId), nullptr);
    // The second undo removes the split and its first part together, which shows that both were
    // stored in one step.
    db->Undo();
    EXPECT_EQ(StoredSplit(splitId), nullptr);
    EXPECT_TRUE(PartsOf(splitId).empty());
}

// Three attempts that must end with 0 and change nothing: the user cancels, the split id is
// unknown, and the split is closed to the current user. The undo steps and the parts are counted
// before and after.
TEST_F(EditorSplitParts, NothingIsStoredWhenCancelledOrTheSplitIsGoneOrLocked) {
    tavix::TSplit locked;
    locked.date = tavix::ADate{kEditorToday - 1};
    locked.SetAccess(1, 0, 0); // read-only, the administrator's
    locked.parts = {Expense(kEditorToday - 1, cash, 10, u"Locked part")};
    ASSERT_TRUE(db->AddSplit(locked));
    // The id is read from the caller's own object: AddSplit has written it into the parts.
    const std::uint64_t lockedId = locked.parts[0].splitId;
    db->BeginUndoStep(2);
    // Both counts are taken after the set-up and serve as the baseline for the comparison at the
    // end.
    const std::size_t steps = db->UndoStepCount();
    const std::size_t transactions = PartsOf(lockedId).size();

    {
        // Each attempt has a responder in its own block, so the dialog or message expected for one
        // attempt cannot be used up by the next.
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) {
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtCancel")), Qt::LeftButton);
        });
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteNewSplit(0, DateTimeOf(kEditorToday), cash), 0u);
    }
    {
        TTestResponder dialogs(FailTheTest()); // the editor is not shown
        dialogs.ExpectMessage(QStringLiteral("no longer exists"), MessageButton::Ok);
        TFormTransaction form;
        // The offset from a real id gives one under which no split is stored.
        EXPECT_EQ(form.ExecuteNewSplit(lockedId + 12345, DateTimeOf(kEditorToday), cash), 0u);
    }
    // The split is stored as user 0 and marked read-only for that owner, so the refusal has to be
    // tried as another user.
    ASSERT_TRUE(db->SetCurrentUser(bob));
    {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectMessage(QStringLiteral("may not be changed"), MessageButton::Ok);
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteNewSplit(lockedId, DateTimeOf(kEditorToday), cash), 0u);
    }
    db->SetCurrentUser(0);
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(PartsOf(lockedId).size(), transactions);
}

// A part given another day in the editor takes its split and the other part along, in one undo
// step; a part of a split the user may not change as a whole is not offered another day.
TEST_F(EditorSplitParts, APartGivenAnotherDayTakesItsSplitAlong) {
    // Stores a split of two parts on day today - 4 and returns its id. A non-zero argument also
    // makes the second part read-only for user 0, so another user may change the first part but
    // not the whole split.
    const auto addSplit = [&](std::uint8_t secondReadOnly) {
        tavix::TSplit split;
        split.date = tavix::ADate{kEditorToday - 4};
        split.parts = {Expense(kEditorToday - 4, cash, 10, u"Bread"),
                       Expense(kEditorToday - 4, bank, 5, u"Milk")};
        EXPECT_TRUE(db->AddSplit(split));
        std::vector<tavix::TTransaction> parts = PartsOf(split.parts[0].splitId);
        EXPECT_EQ(parts.size(), 2u);
        if (secondReadOnly != 0) {
            // The part is changed through a copy handed to StoreEntry, not in place.
            auto copy = std::make_unique<tavix::TTransaction>(parts[1]);
            copy->SetAccess(secondReadOnly, 0, 0);
            EXPECT_TRUE(db->StoreEntry(copy));
        }
        return split.parts[0].splitId;
    };
    const std::uint64_t open = addSplit(0);
    const std::uint64_t locked = addSplit(1);
    // Lists the split's own day first, then the day of each part. For two parts that makes three
    // numbers, so comparing with a vector of three also notices a lost or an extra part.
    const auto days = [&](std::uint64_t splitId) {
        std::vector<std::int32_t> found{StoredSplit(splitId)->date.count};
        for (const tavix::TTransaction& part : PartsOf(splitId))
            found.push_back(part.date.count);
        return found;
    };
    // Finds the part by its description, so the result does not depend on the order in which
    // entries are listed. It gives 0 if there is no such part.
    const auto firstPart = [&](std::uint64_t splitId) {
        for (const tavix::TTransaction& part : PartsOf(splitId))
            if (part.description == u"Bread") return part.header.id;
        return std::uint64_t{0};
    };
    // With today at 20527, these are three times 20523 before the edit and three times 20526 after
    // it.
    const std::vector<std::int32_t> before(3, kEditorToday - 4);
    const std::vector<std::int32_t> after(3, kEditorToday - 1);
    // Both splits were stored as user 0; from here on Bob edits them, so the read-only mark on the
    // second part counts.
    ASSERT_TRUE(db->SetCurrentUser(bob));

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        QCoreApplication::processEvents();
        auto* basic = dialog.findChild<TTransactionBasicSettingsFrame*>();
        ASSERT_NE(basic, nullptr);
        ASSERT_TRUE(DateShown(static_cast<TFormTransaction&>(dialog)));
        // Day numbers count from 1970-01-01, so 20526 becomes 2026-03-14 in the date field.
        basic->DateField()->setDate(QDate(1970, 1, 1).addDays(kEditorToday - 1));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    TFormTransaction form;
    const std::uint64_t bread = firstPart(open);
    EXPECT_EQ(form.ExecuteEdit(false, bread), bread);
    EXPECT_EQ(days(open), after);
    // A single undo has to bring back all three days, which it can do only if the split and its
    // parts were stored in one step.
    db->Undo();
    EXPECT_EQ(days(open), before);

    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(DateShown(static_cast<TFormTransaction&>(dialog)));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    // The returned id is ignored because the user changed nothing; what matters is that the date
    // was not offered and the days stayed.
    TFormTransaction lockedForm;
    (void)lockedForm.ExecuteEdit(false, firstPart(locked));
    EXPECT_EQ(days(locked), before);
    db->SetCurrentUser(0);
}

} // namespace
