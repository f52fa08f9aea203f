// Figures stored with more decimals than their currency shows (from an import, a merge or a rate)
// come back from the transaction editor as they were stored when the user changed another field;
// a figure he typed is stored as typed. Under a decimal point and a decimal comma, as a plain user.

#include "EditorTestSupport.h"

#include "BuiltInCurrencies.h"
#include "PlainUserBase.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFrames.h"
#include "TypedNumbers.h"
#include "UnitTransaction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for editing as a plain user. It adds that user's accounts to the base data base,
// installs the real frames, and offers helpers that drive the editor and read the stored figures
// back.
class EditorStoredFigures : public EditorTest {
protected:
    EditorStoredFigures() {
        base = tavix::testing::AddPlainUserBase(*db, db->dataBaseHeader.defaultCurrencyId,
                                                tavix::ADate{kEditorToday});
        InstallTransactionFrames();
    }
    // Removes the frames maker, waits for the suggestion threads and returns to user 0, all before
    // the base fixture's destructor releases the data base.
    ~EditorStoredFigures() override {
        SetTransactionFormFramesMaker(nullptr);
        SuggestionThreads::WaitUntilIdle();
        db->currentUser = 0;
    }

    // Opens the stored entry, lets the script change what a user would, and clicks OK.
    void EditAndOk(std::uint64_t id, bool scheduled,
                   const std::function<void(TTransactionBasicSettingsFrame&)>& script) {
        TTestResponder dialogs(FailTheTest());
        // Capturing by reference is enough here: the script runs inside ExecuteEdit, while this
        // function's arguments are still alive.
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            script(static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields()));
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
            // If OK did not close the editor, for example because an entry was refused, this
            // closes it. ExecuteEdit can then return and the comparison with the id reports the
            // failure, instead of the test waiting in the dialog.
            if (form.isVisible()) form.reject();
        });
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteEdit(scheduled, id), id);
        dialogs.VerifyAllAnswered();
    }

    // Changes a field that holds no figure, so there is something to store while the amounts,
    // quantity and tax are left alone.
    static void TypeComment(TTransactionBasicSettingsFrame& basic) {
        auto* comment = basic.findChild<QPlainTextEdit*>(QStringLiteral("EdComment"));
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("checked"));
    }

    // Replaces the whole content of the named line edit through key presses, as a user would, so
    // the field's own input handling takes part.
    static void Retype(TTransactionBasicSettingsFrame& basic, const char* field, const QString& text) {
        auto* edit = basic.findChild<QLineEdit*>(QString::fromLatin1(field));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Gives transactions and schedules the same shape, so one set of comparisons serves both. A
    // schedule's data is copied into a TTransaction; a schedule that is not found leaves the
    // default values, which then fail against the expected amounts.
    tavix::TTransaction StoredFigures(std::uint64_t id, bool scheduled) const {
        if (!scheduled) return StoredTransaction(id);
        tavix::TTransaction data;
        if (const tavix::TScheduledTransaction* schedule = StoredSchedule(id))
            tavix::TTransaction::CopyDataTo(*schedule, data, false);
        return data;
    }

    tavix::testing::TPlainUserBase base;
};

// Defaults let a table row name just the leading figures: {10.125} is an expense with quantity 1
// and no tax, {0, 20.005} an income, and {10.125, 0, 3, 0.255} also sets quantity and tax.
struct Figures {
    double amountOut = 0, amountIn = 0, quantity = 1, tax = 0;
};
// Selects how a case is stored: as a transaction of its own, as a schedule, or as one part of a
// split.
enum class Stored { Transaction, Schedule, SplitPart };

// Runs each case under both pairs of number marks: user 0 stores the entry, the plain user edits
// it, and the four figures are compared with the expected ones. The stored figures have more than
// two decimals, so rounding them to what a field shows would be noticed.
TEST_F(EditorStoredFigures, FiguresTheUserLeftAloneAreStoredAsTheyCame) {
    const std::uint64_t pounds = tavix::BuiltInCurrencyId(2);
    // The two currencies must differ, or the transfer in two currencies would not test separate
    // amounts on its two sides.
    ASSERT_NE(pounds, db->dataBaseHeader.defaultCurrencyId);
    const std::uint64_t inPounds = AddAccount(u"In pounds", pounds);
    ASSERT_NE(inPounds, 0u);
    const auto entry = [&](std::uint64_t source, std::uint64_t target, const Figures& f) {
        tavix::TTransaction t;
        t.date = tavix::ADate{kEditorToday};
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = f.amountOut;
        t.amountIn = f.amountIn;
        t.quantity = f.quantity;
        t.tax = f.tax;
        t.description = u"Imported";
        return t;
    };
    const std::function<void(TTransactionBasicSettingsFrame&)> comment = TypeComment;
    // The accounts decide the kind of entry: a source alone is an expense, a target alone an
    // income, both together a transfer. A case that types nothing but a comment expects its stored
    // figures back unchanged.
    const struct {
        const char* name;
        std::uint64_t source, target;
        Figures stored;
        Stored as;
        std::function<void(TTransactionBasicSettingsFrame&)> script;
        Figures expected;
    } cases[] = {
        {"expense, comment changed", base.openAccount, 0, {10.125}, Stored::Transaction, comment, {10.125}},
        {"part of a split, comment changed",
         base.openAccount,
         0,
         {10.125},
         Stored::SplitPart,
         comment,
         {10.125}},
        {"income, comment changed",
         0,
         base.hisAccount,
         {0, 20.005},
         Stored::Transaction,
         comment,
         {0, 20.005}},
        {"expense with price, quantity and tax",
         base.openAccount,
         0,
         {10.125, 0, 3, 0.255},
         Stored::Transaction,
         comment,
         {10.125, 0, 3, 0.255}},
        {"transfer in two currencies",
         base.openAccount,
         inPounds,
         {10.125, 8.66666},
         Stored::Transaction,
         comment,
         {10.125, 8.66666}},
        {"schedule, comment changed", base.openAccount, 0, {7.777}, Stored::Schedule, comment, {7.777}},
        // Typed figures are stored as typed; what the typing did not move stays as it came.
        {"expense, amount typed",
         base.openAccount,
         0,
         {10.125},
         Stored::Transaction,
         [](TTransactionBasicSettingsFrame& basic) {
             // TypedNumber is called when the script runs, after UseNumberMarks, so the same row
             // can serve both passes of the loop.
             Retype(basic, "EdAmount", TypedNumber(QStringLiteral("12.5")));
         },
         {12.5}},
        {"transfer in one currency, amount typed",
         base.openAccount,
         base.hisAccount,
         {10.125, 10.125},
         Stored::Transaction,
         [](TTransactionBasicSettingsFrame& basic) {
             // In one currency the two sides of a transfer belong together, so typing one amount
             // moves both: 10.125 and 10.125 become 12.5 and 12.5.
             Retype(basic, "EdAmount", TypedNumber(QStringLiteral("12.5")));
         },
         {12.5, 12.5}},
    };
    for (const auto& marks : {std::pair{u'.', u','}, std::pair{u',', u'.'}}) {
        // The marks are set before the editor for a case is constructed, so its fields are filled
        // and read under the same marks.
        UseNumberMarks(marks.first, marks.second);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(marks.first == u',' ? "decimal comma, " : "decimal point, ") + c.name);
            // The previous case left the plain user logged in; storing the next entry as user 0
            // needs this switch back.
            ASSERT_TRUE(db->SetCurrentUser(0));
            tavix::TTransaction t = entry(c.source, c.target, c.stored);
            std::uint64_t id = 0;
            if (c.as == Stored::Schedule) {
                tavix::TScheduledTransaction schedule;
                schedule.CopyDataFrom(t);
                schedule.recurrence.kind = tavix::TRecurrence::kMonthly;
                schedule.recurrence.number = 20;
                schedule.recurrence.startDate = tavix::ADate{kEditorToday + 5};
                id = db->AddScheduledTransaction(schedule);
            } else if (c.as == Stored::SplitPart) {
                tavix::TSplit split;
                split.date = t.date;
                split.parts = {t, Expense(kEditorToday, base.openAccount, 1, u"Other part")};
                ASSERT_TRUE(db->AddSplit(split));
                std::vector<tavix::TBaseEntry*> listed;
                db->ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, listed);
                // AddSplit reports just success, so the part's id has to be searched for. Many
                // entries are called Imported by now, and the split has a second part, so both the
                // split id and the description must match.
                for (const tavix::TBaseEntry* entry : listed)
                    if (static_cast<const tavix::TTransaction*>(entry)->splitId == split.parts[0].splitId &&
                        StoredTransaction(entry->header.id).description == u"Imported")
                        id = entry->header.id;
            } else {
                id = db->AddTransaction(t);
            }
            // An entry that could not be stored, or a part that was not found, leaves id at 0 and
            // stops the test before an editor opens.
            ASSERT_NE(id, 0u);
            ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
            const bool scheduled = c.as == Stored::Schedule;
            EditAndOk(id, scheduled, c.script);
            const tavix::TTransaction edited = StoredFigures(id, scheduled);
            // EXPECT_DOUBLE_EQ allows for no more than the last bits of a double, so 10.125 coming
            // back as 10.13 or 10.12 fails.
            EXPECT_DOUBLE_EQ(edited.amountOut, c.expected.amountOut);
            EXPECT_DOUBLE_EQ(edited.amountIn, c.expected.amountIn);
            EXPECT_DOUBLE_EQ(edited.quantity, c.expected.quantity);
            EXPECT_DOUBLE_EQ(edited.tax, c.expected.tax);
        }
    }
}

// A new entry offered an amount with parts of a cent takes the amount its field shows.
TEST_F(EditorStoredFigures, ANewEntryTakesTheAmountItsFieldShows) {
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        QCoreApplication::processEvents();
        TypeComment(static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields()));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        if (form.isVisible()) form.reject();
    });
    TFormTransaction form;
    const std::uint64_t id =
        form.ExecuteNew(false, false, 33.3333, 0, DateTimeOf(kEditorToday), base.openAccount);
    ASSERT_NE(id, 0u);
    EXPECT_DOUBLE_EQ(StoredTransaction(id).amountIn, 33.33);
}

// A rule of every 0 days (from an older file or the other computer) shows the least count, 1,
// and stays 0 when only the comment changed; a count typed is stored as typed.
TEST_F(EditorStoredFigures, AScheduleKeepsADayCountOfZeroTheUserLeftAlone) {
    tavix::TScheduledTransaction schedule;
    schedule.sourceAccount = base.openAccount;
    schedule.amountOut = 15;
    schedule.description = u"Daily";
    schedule.recurrence.kind = tavix::TRecurrence::kEveryNDays;
    // Stored directly through the data base, since the editor's field shows 1 as its least count.
    schedule.recurrence.number = 0;
    schedule.recurrence.startDate = tavix::ADate{kEditorToday + 2};
    const std::uint64_t id = db->AddScheduledTransaction(schedule);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    const struct {
        const char* name;
        const char* typed; // null: the count is left alone
        std::uint16_t stored;
    } cases[] = {{"comment changed", nullptr, 0}, {"count typed", "3", 3}};
    // Both cases edit the same schedule, so their order matters. The first must leave the count at
    // 0; the second then finds the field at 1 again and types 3. In reverse order, the field would
    // no longer show 1 in the later case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditAndOk(id, true, [&](TTransactionBasicSettingsFrame& basic) {
            // Searched from the whole window, because the count is not looked for among the basic
            // fields handed to the script.
            auto* count = basic.window()->findChild<QLineEdit*>(QStringLiteral("EdEveryDay"));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->text(), QStringLiteral("1"));
            TypeComment(basic);
            if (c.typed != nullptr) {
                // Without the selection, the 3 would be added to the 1 already shown instead of
                // replacing it.
                count->selectAll();
                QTest::keyClicks(count, QString::fromLatin1(c.typed));
            }
        });
        ASSERT_NE(StoredSchedule(id), nullptr);
        // The schedule is looked up again after each edit, so the check reads what is stored now.
        EXPECT_EQ(StoredSchedule(id)->recurrence.number, c.stored);
        EXPECT_EQ(StoredSchedule(id)->recurrence.kind, tavix::TRecurrence::kEveryNDays);
    }
}

} // namespace
