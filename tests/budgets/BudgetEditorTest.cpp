// The budget editor through its widgets: the defaults of a new budget, the clamps of stored
// values, every field on save, the amount in every number format, a store the data base refuses,
// and the include and exclude lists driven through their menus and buttons.

#include "AmountEdit.h"
#include "BudgetFixture.h"
#include "BudgetGuiSupport.h"
#include "BudgetRules.h"
#include "CollapsiblePanel.h"
#include "DataBaseSettingsOfShell.h"
#include "FrameAccessRestrictions.h"
#include "MenuMarks.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "StoredCopies.h"
#include "TabThroughNotes.h"
#include "TypedNumbers.h"
#include "UnitEditBudget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace budgettest;
using budgets::RemoveBudgetFilter;
using tavix::testing::StoreChanged;

// An id other than 0 for a second user. Tests that need a third user, one who is neither this
// owner nor user 0, take kAnn + 1.
constexpr std::uint64_t kAnn = 7001;

// Joins the GUI test base with the budget data so that a test can add entries, drive the real
// editor on them and compare the result with the data base. The usual path is to add a budget,
// call Run with a script that changes widgets and ends by closing the dialog, then read the entry
// back by its id.
class BudgetEditor : public GuiTest, public BudgetData {
protected:
    // Entries made by the tests belong to user 0 unless a test says otherwise. Tests about access
    // switch currentUser themselves, after adding their data.
    BudgetEditor() { db->currentUser = 0; }

    // Opens the editor on the id, lets the script drive it, and returns Execute's answer.
    bool Run(std::uint64_t id, const std::function<void(TFormEditBudget&)>& script) {
        // The script has to be registered before Execute, because Execute returns once the dialog
        // is closed and the script is what closes it, through OK, Cancel or reject.
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormEditBudget"), [&](QDialog& dialog) {
            Settle();
            script(static_cast<TFormEditBudget&>(dialog));
        });
        TFormEditBudget editor(nullptr);
        const bool stored = editor.Execute(id);
        // Fails the test if the editor returned without the script having been used. Otherwise the
        // checks inside a script could be skipped without anyone noticing.
        EXPECT_EQ(responder.Unanswered(), 0u);
        return stored;
    }
    // Clicks the button as a user would instead of calling accept, so whatever the editor does on
    // OK takes part: reading the fields, refusing a bad number, storing.
    static void Ok(TFormEditBudget& editor) {
        QTest::mouseClick(editor.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    }
    // Finds the budget the editor has just added, whose id the tests don't know. The highest id
    // counts as the newest. The result is null when there are no budgets, so callers check it
    // before use.
    const TBudget* Newest() const {
        const TBudget* newest = nullptr;
        std::vector<TBudget> budgets;
        db->GetBudgets(budgets, false);
        // The pointer is taken from Stored, not from the local vector, whose copies are gone when
        // the method returns.
        for (const TBudget& budget : budgets)
            if (newest == nullptr || budget.header.id > newest->header.id) newest = Stored(budget.header.id);
        return newest;
    }
};

// The editor takes the user's font, its name and its size, as the other editors do.
TEST_F(BudgetEditor, TheFormUsesTheUsersFont) {
    // Both font settings are read first and put back after the run, so that the font chosen here
    // doesn't reach later tests.
    const std::u16string keptName = GetDefaultFontName();
    const int keptSize = GetSettings()->FontSize;
    SetDefaultFontName(u"DejaVu Serif");
    GetSettings()->FontSize = 8;
    QFont shown;
    Run(0, [&shown](TFormEditBudget& editor) {
        // The font is copied out because the editor is local to Run and no longer exists when the
        // checks below are made.
        shown = editor.font();
        editor.reject();
    });
    SetDefaultFontName(keptName);
    GetSettings()->FontSize = keptSize;
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(shown.pointSize(), 8);
}

TEST_F(BudgetEditor, ANewBudgetConfirmedAtOnceTakesTheDefaults) {
    // The step count is taken after the drop, so it is the base for the check at the end that OK
    // adds exactly one step.
    db->DropUndoStep();
    const std::size_t steps = db->UndoStepCount();
    const bool stored = Run(0, [](TFormEditBudget& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Target"));
        EXPECT_TRUE(editor.BtBudget->isChecked());
        EXPECT_EQ(editor.CBInterval->currentText(), QStringLiteral("Month"));
        // The order matters as much as the texts: an item's position is the interval code that
        // gets stored. Month stands at index 3, and a budget stored with interval 3 shows index 3.
        const QStringList intervals = {QStringLiteral("none"),
                                       QStringLiteral("Day"),
                                       QStringLiteral("Week"),
                                       QStringLiteral("Month"),
                                       QStringLiteral("Quarter"),
                                       QStringLiteral("Year"),
                                       QStringLiteral("Two weeks (starting odd week)"),
                                       QStringLiteral("Two weeks (starting even week)")};
        ASSERT_EQ(editor.CBInterval->count(), intervals.size());
        for (int code = 0; code < intervals.size(); ++code)
            EXPECT_EQ(editor.CBInterval->itemText(code), intervals[code]) << code;
        EXPECT_FALSE(editor.CBAccumulate->isChecked());
        // Accumulation is off for a new budget, so the depth can't be changed, yet its value of 5
        // is still shown and is stored on OK.
        EXPECT_FALSE(editor.CBDepth->isEnabled());
        EXPECT_EQ(editor.CBDepth->currentText(), QStringLiteral("5"));
        EXPECT_TRUE(editor.CBTransfers->isChecked());
        EXPECT_TRUE(editor.CBLoans->isChecked());
        editor.BtExSettings->trigger();
        Settle();
        EXPECT_TRUE(editor.IncludeFiltersList->isVisible());
        // The caption counts what is set, not the rows. No filter is listed here, so the 2 comes
        // from the two ticked boxes, transfers and loans.
        EXPECT_EQ(editor.IncludeFiltersPanel->Caption(), QStringLiteral("Include filters (2)"));
        EXPECT_EQ(editor.ExcludeFiltersPanel->Caption(), QStringLiteral("Exclude filters (0)"));
        // Without filters the list holds just its six group rows, one for each kind of filter.
        // Every filter added later makes one row more.
        EXPECT_EQ(editor.IncludeFiltersList->count(), 6);
        EXPECT_TRUE(SaveScreenshot(editor, "budget_editor"));
        Ok(editor);
    });
    ASSERT_TRUE(stored);
    const TBudget* budget = Newest();
    ASSERT_NE(budget, nullptr);
    // The budget kind counts expenses and not income. The saving kind, BtSave, sets countsIncome
    // instead.
    EXPECT_EQ(budget->countsIncome, 0);
    EXPECT_EQ(budget->countsExpenses, 1);
    EXPECT_EQ(budget->amount, 0);
    EXPECT_EQ(budget->currencyId, eur);
    EXPECT_EQ(budget->interval, kBudgetIntervalMonth);
    EXPECT_EQ(budget->accumulate, 0);
    EXPECT_EQ(budget->historyDepth, 5);
    EXPECT_EQ(budget->hasStartDate, 1);
    // FromYmd counts months from 0, so month 5 is June: the default period runs from 1 to 30 June
    // 2024, the whole month.
    EXPECT_EQ(budget->startDate, ADate::FromYmd(2024, 5, 1));
    EXPECT_EQ(budget->hasEndDate, 1);
    EXPECT_EQ(budget->endDate, ADate::FromYmd(2024, 5, 30));
    EXPECT_EQ(budget->includeTransfers, 1);
    EXPECT_EQ(budget->includeLoans, 1);
    // The four flags are added up so that one check covers them all: a single ticked box would
    // make the sum 1.
    EXPECT_EQ(budget->includeUncleared + budget->excludeUncleared + budget->includeCustom +
                  budget->excludeCustom,
              0);
    EXPECT_EQ(budget->header.owner, 0u);
    // The new budget is one undo step, of the kind for adding, so a single undo takes it away
    // again.
    EXPECT_EQ(db->UndoStepCount(), steps + 1);
    EXPECT_EQ(db->GetUndoKind(), kUndoAdd);
}

TEST_F(BudgetEditor, StoredValuesAreClampedAndStoredBack) {
    // The values after the name go into the data base, the shown ones are expected in the widgets,
    // and the stored ones are expected after OK.
    struct Case {
        const char* name;
        std::int32_t depth, interval;
        std::uint8_t accumulate;
        QString shownDepth;
        int shownInterval;
        bool accumulateEnabled;
        std::int32_t storedDepth, storedInterval;
        std::uint8_t storedAccumulate;
    };
    // The depth is held between 1 and 30, so 0 becomes 1 and 40 becomes 30. Interval 9 lies past
    // the eight items and becomes the last index, 7. With interval 0 the accumulate box is
    // disabled and its stored 1 turns into 0, while the depth of 4 is left alone.
    const Case cases[] = {
        {"depth 0 shows 1", 0, 3, 1, QStringLiteral("1"), 3, true, 1, 3, 1},
        {"depth 40 shows 30", 40, 3, 0, QStringLiteral("30"), 3, true, 30, 3, 0},
        {"interval 9 shows the last item", 12, 9, 1, QStringLiteral("12"), 7, true, 12, 7, 1},
        {"no interval: no accumulation, the depth stays", 4, 0, 1, QStringLiteral("4"), 0, false, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto budget = std::make_unique<TBudget>();
        budget->name = u"Clamped";
        budget->historyDepth = c.depth;
        budget->interval = c.interval;
        budget->accumulate = c.accumulate;
        budget->countsExpenses = 0; // stored back as 1
        budget->currencyId = eur;
        const std::uint64_t id = db->AddEntry(budget, NewEntryId());
        // The user touches nothing but OK here, so every difference found afterwards was made by
        // the editor while it loaded or stored the values.
        EXPECT_TRUE(Run(id, [&](TFormEditBudget& editor) {
            EXPECT_EQ(editor.CBDepth->currentText(), c.shownDepth);
            EXPECT_EQ(editor.CBInterval->currentIndex(), c.shownInterval);
            EXPECT_EQ(editor.CBAccumulate->isEnabled(), c.accumulateEnabled);
            Ok(editor);
        }));
        // OK on an unchanged budget makes no undo step, so an edit step here also shows that the
        // corrected values were taken as a change.
        EXPECT_EQ(db->GetUndoKind(), kUndoEdit);
        const TBudget* stored = Stored(id);
        EXPECT_EQ(stored->historyDepth, c.storedDepth);
        EXPECT_EQ(stored->interval, c.storedInterval);
        EXPECT_EQ(stored->accumulate, c.storedAccumulate);
        EXPECT_EQ(stored->countsExpenses, 1);
    }
}

// A budget keeps a currency the pickers no longer offer: one no longer shown, or one hidden from
// the user, who sees it unnamed. Before, the first offered currency was stored in its place.
TEST_F(BudgetEditor, ACurrencyThePickersNoLongerOfferStaysTheBudgets) {
    // The listed text is what the currency box shows for the budget's own currency; it is empty
    // where the user may not see the name.
    struct Case {
        const char* name;
        bool hiddenFromUser; // otherwise no longer shown
        const char* listed;
    };
    const Case cases[] = {{"no longer shown", false, "kr"}, {"hidden from the user", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts as user 0 again, because the round for the hidden currency leaves kAnn
        // as the current user.
        db->currentUser = 0;
        const std::uint64_t krone = AddCurrency(u"kr");
        ASSERT_TRUE(StoreChanged<TCurrency>(*db, krone, kTableGeneral, [&](TCurrency& currency) {
            // Just one reason applies in each round: the hidden currency is still marked as shown,
            // and the one no longer shown isn't hidden by its access rights.
            currency.shown = c.hiddenFromUser ? 1 : 0;
            currency.SetAccess(0, c.hiddenFromUser ? 1 : 0, 0);
        }));
        const std::uint64_t id = AddBudget(u"Abroad", 50, food, false, krone);
        // The user changes after the budget has been added, so the data is the same in both rounds
        // and the currency, owned by user 0, is hidden from the user who opens the editor.
        db->currentUser = c.hiddenFromUser ? kAnn : 0;
        EXPECT_TRUE(Run(id, [&](TFormEditBudget& editor) {
            EXPECT_EQ(editor.CBCurrency->currentText(), QString::fromUtf8(c.listed));
            // The new name makes OK really store. On an unchanged budget OK writes nothing, and
            // the currency check below would pass without the editor's choice ever being written.
            editor.EdName->setText(QStringLiteral("Still abroad"));
            Ok(editor);
        }));
        EXPECT_EQ(Stored(id)->currencyId, krone);
        EXPECT_DOUBLE_EQ(Stored(id)->amount, 50);
    }
}

// Each field gets a value other than the one it had, so a field left out when storing would show
// up as an old value below.
TEST_F(BudgetEditor, EveryFieldIsStoredOnOk) {
    const std::uint64_t id = AddBudget(u"Before", 10, food);
    const bool stored = Run(id, [&](TFormEditBudget& editor) {
        editor.BtSave->trigger();
        editor.EdValue->setText(TypedNumber(QStringLiteral("250.5")));
        editor.CBCurrency->setCurrentIndex(editor.CBCurrency->findText(QStringLiteral("$")));
        // The interval constant can serve as the index because the items stand in the order of the
        // codes.
        editor.CBInterval->setCurrentIndex(kBudgetIntervalQuarter);
        editor.CkBeginDate->setChecked(false);
        // The date is set although its box is clear. It has to be stored anyway, with hasStartDate
        // 0, so that ticking the box later brings the date back.
        editor.EdBeginDate->setDate(QDate(2024, 1, 2));
        editor.CkEndDate->setChecked(true);
        editor.EdEndDate->setDate(QDate(2025, 3, 4));
        editor.EdName->setText(QStringLiteral("After"));
        editor.EdComment->setPlainText(QStringLiteral("Line one\nline two"));
        editor.CBAccumulate->setChecked(true);
        EXPECT_TRUE(editor.CBDepth->isEnabled());
        // The depths start at 1, so index 8 is the item for 9, which is the value expected below.
        editor.CBDepth->setCurrentIndex(8);
        // This click ticks the box, since the fixture stored 0. The boxes from here on are clicked
        // rather than set, as clicks are what the user's pairs of boxes answer to.
        editor.CBTransfers->click();
        editor.CBExcludeUncleared->click();
        editor.CBIncludeUncleared->click(); // unticks its partner
        editor.CBExcludeCustom->click();
        editor.FrameAccessRestrictions1->ReadOnlyItem()->setChecked(true);
        Ok(editor);
    });
    ASSERT_TRUE(stored);
    const TBudget budget = Loaded(id);
    EXPECT_EQ(budget.countsIncome, 1);
    EXPECT_DOUBLE_EQ(budget.amount, 250.5);
    EXPECT_EQ(budget.currencyId, usd);
    EXPECT_EQ(budget.interval, kBudgetIntervalQuarter);
    EXPECT_EQ(budget.hasStartDate, 0);
    // QDate counts months from 1 and ADate from 0, so 2 January is month 1 in the script and month
    // 0 here. In the same way March is 3 there and 2 below.
    EXPECT_EQ(budget.startDate, ADate::FromYmd(2024, 0, 2)) << "an unticked picker keeps its date";
    EXPECT_EQ(budget.hasEndDate, 1);
    EXPECT_EQ(budget.endDate, ADate::FromYmd(2025, 2, 4));
    EXPECT_EQ(budget.name, u"After");
    EXPECT_EQ(budget.comment, u"Line one\nline two");
    EXPECT_EQ(budget.accumulate, 1);
    EXPECT_EQ(budget.historyDepth, 9);
    EXPECT_EQ(budget.includeTransfers, 1) << "ticked by the click";
    EXPECT_EQ(budget.includeLoans, 0) << "as the fixture stored it";
    EXPECT_EQ(budget.includeUncleared, 1);
    EXPECT_EQ(budget.excludeUncleared, 0);
    EXPECT_EQ(budget.includeCustom, 0);
    EXPECT_EQ(budget.excludeCustom, 1);
    EXPECT_EQ(budget.header.readOnly, 1);
    // The script doesn't touch the filters, and storing the other fields must not lose or double
    // the one on food.
    ASSERT_EQ(budget.filters.size(), 1u) << "the filters come back as they were";
    EXPECT_EQ(budget.filters[0].refId, food);
}

// OK on a budget left as it was stores nothing: no undo step, and its change time stays, which a
// merge would otherwise take for a change made after the other computer's.
TEST_F(BudgetEditor, OkOnAnUnchangedBudgetStoresNothing) {
    // The budget is added through the editor itself, so it already holds values as the editor
    // writes them. With one added by hand, a corrected default could count as a change on the
    // second OK.
    ASSERT_TRUE(Run(0, [](TFormEditBudget& editor) {
        editor.EdName->setText(QStringLiteral("Groceries"));
        editor.EdValue->setText(TypedNumber(QStringLiteral("250.5")));
        editor.EdComment->setPlainText(QStringLiteral("weekly shop"));
        Ok(editor);
    }));
    const TBudget* added = Newest();
    ASSERT_NE(added, nullptr);
    // The id and the stamp are copied out before the editor runs again, so that the later
    // comparison is with the old values and not with whatever the entry holds by then.
    const std::uint64_t id = added->header.id;
    const std::uint64_t stamp = added->header.stamp;
    const std::size_t steps = db->UndoStepCount();
    const int undo = db->GetUndoKind();
    // Run answers true even though nothing is written: the answer says that the user confirmed and
    // nothing failed, not that the entry changed. The amount 250.5 has to survive the way into its
    // text field and back, or it would count as a change.
    ASSERT_TRUE(Run(id, [](TFormEditBudget& editor) { Ok(editor); }));
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(db->GetUndoKind(), undo);
    EXPECT_EQ(Stored(id)->header.stamp, stamp);
}

// A budget without a begin or an end date keeps the dates it holds: the pickers show this month's
// bounds, and confirmed unchanged in another month the budget was stored anew.
TEST_F(BudgetEditor, DatesWhoseBoxIsClearStayAsStored) {
    // Built by hand because the test needs dates that differ from what the pickers show. Interval,
    // kind and currency are valid, so they give the editor nothing to correct on OK.
    auto budget = std::make_unique<TBudget>();
    budget->name = u"Monthly";
    budget->currencyId = eur;
    budget->amount = 100;
    budget->interval = kBudgetIntervalMonth;
    budget->countsExpenses = 1;
    budget->hasStartDate = budget->hasEndDate = 0;
    // Month 0 is January, so this is 31 January 2023. The end date below is the zero date, which
    // has to come back as zero too.
    budget->startDate = ADate::FromYmd(2023, 0, 31);
    budget->endDate = ADate{0};
    const std::uint64_t id = db->AddEntry(budget, NewEntryId());
    const std::uint64_t stamp = Stored(id)->header.stamp;
    const std::size_t steps = db->UndoStepCount();
    ASSERT_TRUE(Run(id, [](TFormEditBudget& editor) {
        EXPECT_FALSE(editor.CkBeginDate->isChecked());
        EXPECT_FALSE(editor.CkEndDate->isChecked());
        Ok(editor);
    }));
    // The stamp is compared before the dates because it catches a store that wrote the very same
    // values.
    EXPECT_EQ(Stored(id)->header.stamp, stamp) << "stored anew";
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(Stored(id)->startDate, ADate::FromYmd(2023, 0, 31));
    EXPECT_EQ(Stored(id)->endDate, ADate{0});

    // A box the user ticks takes its picker's date.
    ASSERT_TRUE(Run(id, [](TFormEditBudget& editor) {
        editor.CkBeginDate->setChecked(true);
        // A leap day, 29 February 2024, which comes back as month 1, day 29.
        editor.EdBeginDate->setDate(QDate(2024, 2, 29));
        Ok(editor);
    }));
    EXPECT_EQ(Stored(id)->hasStartDate, 1);
    EXPECT_EQ(Stored(id)->startDate, ADate::FromYmd(2024, 1, 29));
    // The budget is stored this time, yet the end date stays zero: each box decides for its own
    // date, and this one is still clear.
    EXPECT_EQ(Stored(id)->endDate, ADate{0});
}

TEST_F(BudgetEditor, ATypedAmountSurvivesAnUnchangedSaveWithGroupSeparators) {
    // The two marks the number format is made of; the name says which round failed.
    struct Format {
        const char* name;
        char16_t decimal, grouping;
    };
    const Format formats[] = {{"comma groups", u'.', u','},
                              {"point groups", u',', u'.'},
                              {"no-break space groups", u',', u'\u00A0'}};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        GetSettings()->SetNumberFormats(u"yyyy-MM-dd", format.decimal, format.grouping);
        // The settings are handed to the data base as well, so that it works with the same marks
        // as the editor's fields.
        db->SetSettings(DataBaseSettingsOfShell());
        const std::uint64_t id = AddBudget(u"Big", 1234567.891);
        // The field shows two decimals but the budget holds three. OK on an untouched field has to
        // keep 1234567.891, not read the shorter text back as 1234567.89.
        ASSERT_TRUE(Run(id, [](TFormEditBudget& editor) { Ok(editor); }));
        EXPECT_DOUBLE_EQ(Stored(id)->amount, 1234567.891);
        // Typed with the group separators the field shows, the number is read as shown.
        ASSERT_TRUE(Run(id, [](TFormEditBudget& editor) {
            const QString shown = editor.EdValue->text();
            // The last digit is replaced and the rest stays, group separators included. In the
            // first format 1,234,567.89 becomes 1,234,567.85, in the second 1.234.567,89 becomes
            // 1.234.567,85, and both have to be read as 1234567.85.
            editor.EdValue->setText(shown.left(shown.size() - 1) + QLatin1Char('5'));
            Ok(editor);
        }));
        EXPECT_DOUBLE_EQ(Stored(id)->amount, 1234567.85);
    }
}

// Under a decimal comma with points between thousands the amount reads as typed; a point typed as
// the decimal mark is no number there, and OK says so instead of storing a budget of nothing.
TEST_F(BudgetEditor, UnderADecimalCommaTheAmountReadsAsTyped) {
    GetSettings()->SetNumberFormats(u"dd.MM.yyyy", u',', u'.');
    db->SetSettings(DataBaseSettingsOfShell());
    const std::uint64_t id = AddBudget(u"Comma", 10);
    // All rows go into the same budget one after another, so each starts from the amount the row
    // before it stored.
    for (const TCommaTypedAmount& c : CommaTypedAmounts()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(id, [&](TFormEditBudget& editor) {
            // With the whole text selected, the typed keys replace the old amount. Real key
            // presses are used so that the field's own handling of keys takes part.
            editor.EdValue->selectAll();
            QTest::keyClicks(editor.EdValue, c.typed);
            Ok(editor);
        }));
        EXPECT_DOUBLE_EQ(Stored(id)->amount, c.stored);
        (void)Run(id, [&](TFormEditBudget& editor) {
            // A second opening checks how the stored amount is written back into the field. It is
            // left by reject, so this look can't change the amount.
            EXPECT_EQ(editor.EdValue->text(), c.shown);
            editor.reject();
        });
    }
    // Run isn't used here because its responder is out of the script's reach, and the script has
    // to announce a message box that appears while the editor is still open.
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [&](QDialog& dialog) {
        auto& editor = static_cast<TFormEditBudget&>(dialog);
        editor.EdValue->selectAll();
        QTest::keyClicks(editor.EdValue, QStringLiteral("4.5"));
        // The message is announced before the click, since the box opens and has to be answered
        // inside the click on OK.
        responder.ExpectMessage(QStringLiteral("is not a number"), MessageButton::Ok);
        Ok(editor);
        // After the refusal the editor is still open and the amount has the focus, so the user can
        // correct it at once. The script then has to close the editor itself.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), editor.EdValue);
        dialog.reject();
    });
    TFormEditBudget editor(nullptr);
    EXPECT_FALSE(editor.Execute(id));
    EXPECT_EQ(responder.Unanswered(), 0u);
    // The amount is the one left by the last row of the loop above, so the list of typed amounts
    // has to end with a row that stores 4.5. The refused text looks alike but was not stored.
    EXPECT_DOUBLE_EQ(Stored(id)->amount, 4.5);
}

// By the keyboard alone: Tab leaves the comment as it leaves every other field (a tab typed into it
// trapped the typist there and was stored with the comment), and Enter stores what was typed last.
TEST_F(BudgetEditor, TabLeavesTheCommentAndEnterStoresTheFieldBeingTyped) {
    const std::uint64_t id = AddBudget(u"Before", 10, food);
    ASSERT_TRUE(Run(id, [&](TFormEditBudget& editor) {
        editor.EdName->setFocus(Qt::OtherFocusReason);
        // End puts the cursor behind the text and drops any selection, so the typed letters are
        // added to the name instead of replacing it.
        QTest::keyClick(editor.EdName, Qt::Key_End);
        QTest::keyClicks(editor.EdName, QStringLiteral(" rent"));
        // The helper goes on from the name: "flat" ends up in the comment, and the "s" is typed
        // last into the name, which turns "Before rent" into "Before rents". It also confirms the
        // editor, which is why the script has no OK of its own.
        TabThroughNotes(editor, *editor.EdName, *editor.EdComment, QStringLiteral("flat"),
                        QStringLiteral("s"));
    }));
    EXPECT_EQ(Loaded(id).name, u"Before rents");
    EXPECT_EQ(Loaded(id).comment, u"flat");
}

// The kind (budget or saving) and the advanced settings, buttons of the editor's tool bar, are
// reached by Tab and pressed with Space or Enter; they took no focus, and the filters behind the
// advanced settings were out of reach of the keys.
TEST_F(BudgetEditor, TheKindAndTheAdvancedSettingsAreReachedByTab) {
    const std::uint64_t id = AddBudget(u"Rent", 10, food);
    ASSERT_TRUE(Run(id, [&](TFormEditBudget& editor) {
        // Without an active window no widget has the keyboard focus, and the loop below would have
        // nothing to send Tab to.
        ASSERT_TRUE(QTest::qWaitFor([&editor] { return QApplication::activeWindow() == &editor; }));
        editor.EdValue->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> reached;
        // Notes the focused widget, presses Tab and goes on until the first widget comes round
        // again. The limit of 40 ends the loop should the focus never return to its start.
        for (int tab = 0; tab < 40 && (reached.size() < 2 || reached.back() != reached.front()); ++tab) {
            reached.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // The tool bar makes a button for each action, and it is this button, not the action, that
        // takes the focus and the keys.
        const auto button = [&](QAction* action) { return editor.TransactionType->widgetForAction(action); };
        // The order counts, as each press starts from the state the one before left: saving is
        // chosen first and then budget, and the advanced settings are switched twice so that both
        // directions are tried.
        const struct {
            const char* name;
            QAction* action;
            Qt::Key key;
        } cases[] = {
            // The kind buttons take one another's place; the advanced settings show and hide.
            {"the saving kind, by Enter", editor.BtSave, Qt::Key_Return},
            {"the budget kind, by Space", editor.BtBudget, Qt::Key_Space},
            {"the advanced settings, by Space", editor.BtExSettings, Qt::Key_Space},
            {"the advanced settings again, by Enter", editor.BtExSettings, Qt::Key_Return},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(std::find(reached.begin(), reached.end(), button(c.action)), reached.end());
            // Read before the key press, because the advanced settings are checked for having
            // changed, whatever state they started in.
            const bool wasChecked = c.action->isChecked();
            button(c.action)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button(c.action), c.key);
            // Enter could also have pressed the dialog's OK button; that the editor is still open
            // shows that the key went to the focused button.
            EXPECT_TRUE(editor.isVisible());
            if (c.action == editor.BtExSettings) {
                EXPECT_NE(c.action->isChecked(), wasChecked);
                EXPECT_EQ(editor.FiltersPanel->isVisibleTo(&editor), c.action->isChecked());
            } else {
                // A kind button stays down once pressed, unlike the advanced settings, which
                // switch over with each press.
                EXPECT_TRUE(c.action->isChecked());
            }
        }
        // Choosing the budget kind has released the saving kind, so the budget is stored with
        // countsIncome 0.
        EXPECT_FALSE(editor.BtSave->isChecked());
        Ok(editor);
    }));
    EXPECT_EQ(Loaded(id).countsIncome, 0);
}

// Typing a filter's first letters in a filter list picks its row: the rows below a group started
// with the spaces of their indent, and type-ahead found none of them.
TEST_F(BudgetEditor, TypeAheadInTheFilterListsFindsTheIndentedRows) {
    const std::uint64_t id = AddBudget(u"Food", 10, groceries);
    // Written before the editor opens, because the editor reads it to decide whether to show the
    // filter lists. Rows of a hidden list could not be reached by typing.
    GetSettings()->WriteInteger("EditBudget", "RightPanelVisible", 1);
    ASSERT_TRUE(Run(id, [&](TFormEditBudget& editor) {
        ASSERT_TRUE(QTest::qWaitFor([&editor] { return QApplication::activeWindow() == &editor; }));
        QListWidget* list = editor.IncludeFiltersList;
        ASSERT_TRUE(list->isVisible());
        int filterRows = 0;
        for (int row = 0; row < list->count(); ++row) {
            // The rows and the list items run in step, so one index serves both. A row with id 0
            // is a group heading and is passed over.
            const auto& shown = editor.IncludeRows()[static_cast<std::size_t>(row)];
            if (shown.id == 0) continue;
            ++filterRows;
            SCOPED_TRACE(row);
            list->setFocus(Qt::TabFocusReason);
            // Each search starts from the first row, a heading, so a match can't come from the row
            // having been current already.
            list->setCurrentRow(0);
            // A pause ends the previous search, as between a user's words.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            // The letters are taken from the row's text without any indent, as a user would type
            // them.
            QTest::keyClicks(list, ToQString(shown.text).left(3));
            EXPECT_EQ(list->currentRow(), row);
        }
        // Guards the loop: if no filter were listed, it would check nothing and still pass. The
        // budget was made with a filter on groceries, so at least one row has to count.
        EXPECT_GT(filterRows, 0);
        Ok(editor);
    }));
}

TEST_F(BudgetEditor, ARefusedStoreIsToldAndNotReportedAsStored) {
    const std::uint64_t id = AddBudget(u"Gone", 50);
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [&](QDialog& dialog) {
        // Another window deletes the budget while the editor is open.
        EXPECT_TRUE(db->DeleteEntry(kTableGeneral, id, true));
        // Nothing was changed in the editor, but OK must not take that for a success: the entry it
        // would leave as it is no longer exists.
        Ok(static_cast<TFormEditBudget&>(dialog));
    });
    // Both expectations have to stand before Execute is called, since the message appears while
    // Execute is still running.
    responder.ExpectMessage(QStringLiteral("could not be stored"), MessageButton::Ok);
    TFormEditBudget editor(nullptr);
    EXPECT_FALSE(editor.Execute(id));
    EXPECT_EQ(responder.Unanswered(), 0u);
}

TEST_F(BudgetEditor, ABudgetOfAnotherUserThatIsReadOnlyOpensLocked) {
    auto budget = std::make_unique<TBudget>();
    budget->name = u"Ann's";
    // Read-only, not hidden, and owned by kAnn. The user who opens it can therefore see the budget
    // but not change it.
    budget->SetAccess(1, 0, kAnn);
    const std::uint64_t id = db->AddEntry(budget, NewEntryId());
    // Set after the entry has been added. With kAnn herself as the user the editor would be opened
    // by the owner, which is not the case meant here.
    db->currentUser = kAnn + 1;
    EXPECT_FALSE(Run(id, [](TFormEditBudget& editor) {
        EXPECT_FALSE(editor.FrameAccessRestrictions1->OkButton()->isEnabled());
        QTest::mouseClick(editor.FrameAccessRestrictions1->CancelButton(), Qt::LeftButton);
    }));
}

TEST_F(BudgetEditor, AReadOnlyCategoryOfAnotherUserLocksTheEditor) {
    // Here it is the category that is read-only, not the budget. The lock has to follow from what
    // the budget refers to.
    const std::uint64_t hobby =
        AddCategoryBelow(*db, kRootExpense, u"Ann's hobby", {.readOnly = 1, .owner = kAnn});
    const std::uint64_t id = AddBudget(u"Hobby", 20, hobby);
    // AddBudget puts the category into the filters; the budget's own category field is set
    // separately, on a copy that then goes through StoreEntry like any other change.
    auto copy = std::make_unique<TBudget>(Loaded(id));
    copy->category = hobby;
    ASSERT_TRUE(db->StoreEntry(copy));
    db->currentUser = kAnn + 1;
    EXPECT_FALSE(Run(id, [](TFormEditBudget& editor) {
        EXPECT_TRUE(editor.FrameAccessRestrictions1->IsLocked());
        EXPECT_FALSE(editor.FrameAccessRestrictions1->OkButton()->isEnabled());
        editor.reject();
    }));
}

TEST_F(BudgetEditor, FilterListsThroughTheirMenusAndButtons) {
    const std::uint64_t bank = AddAccount(u"Bank", eur);
    const std::uint64_t id = AddBudget(u"Filtered", 10);
    // Starts with the advanced settings hidden, so that triggering their button opens them rather
    // than closing them.
    GetSettings()->WriteInteger("EditBudget", "RightPanelVisible", 0);
    const bool stored = Run(id, [&](TFormEditBudget& editor) {
        editor.BtExSettings->trigger();
        EXPECT_TRUE(editor.AdvancedSettingsShown());
        // Looks among the direct children only, so an item of a menu nested below can't be taken
        // by mistake.
        const auto kindItem = [](QMenu* menu, const char* name) {
            return menu->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        };
        // The accounts menu names each item after the account's id, so it can be found whatever
        // the account is called.
        const auto accountItem = [&](std::uint64_t account) {
            return editor.AccountsMenu->findChild<QAction*>(QStringLiteral("Account_Item%1").arg(account));
        };
        // Include: an account through the kind menu and the accounts menu.
        kindItem(editor.AddIncludeFilterMenu, "BtIncAccount")->trigger();
        Settle();
        // The menu is closed and its items are triggered directly, so no open popup holds on to
        // the mouse and keyboard during the steps that follow.
        editor.AccountsMenu->hide();
        ASSERT_NE(accountItem(bank), nullptr);
        accountItem(bank)->trigger();
        accountItem(cash)->trigger();
        // Six group rows and two accounts make eight. The heading now reads "Accounts:" and no
        // longer "Accounts: all".
        EXPECT_EQ(editor.IncludeRows().size(), 8u);
        EXPECT_EQ(editor.IncludeRows()[0].text, u"Accounts:");
        EXPECT_TRUE(editor.IncludeRows()[0].active);
        EXPECT_EQ(editor.IncludeFiltersPanel->Caption(), QStringLiteral("Include filters (2)"));
        // Categories through their pick menu: a sub-category, and a parent through its sub-menu's
        // first item.
        kindItem(editor.AddIncludeFilterMenu, "BtIncCategory")->trigger();
        Settle();
        QMenu* categories = editor.PickMenu(kBudgetFilterCategory);
        categories->hide();
        for (const QString& name :
             {QStringLiteral("CatMenu_Item%1").arg(groceries), QStringLiteral("CatMenu_Root%1").arg(food)}) {
            auto* item = categories->findChild<QAction*>(name);
            ASSERT_NE(item, nullptr) << name.toStdString();
            item->trigger();
        }
        // Rows 0 to 2 are the accounts heading and the two accounts, so the categories start at
        // row 3. Groceries was picked first, yet Food stands above it: the list has its own order
        // and doesn't follow the picking.
        EXPECT_EQ(editor.IncludeRows()[3].text, u"Categories:");
        EXPECT_EQ(editor.IncludeRows()[4].text, u"Food");
        EXPECT_EQ(editor.IncludeRows()[5].text, u"Groceries");
        // Takes both categories out of the editor's working copy directly, which the lists don't
        // notice by themselves; FillFilterLists then rebuilds them. That leaves eight rows for the
        // steps below.
        for (std::uint64_t category : {food, groceries})
            RemoveBudgetFilter(const_cast<TBudget&>(editor.WorkingBudget()).filters, category);
        editor.FillFilterLists();
        // Exclude: the face of the add button opens its kind menu; picking moves the cash account.
        QTest::mouseClick(editor.BtAddExcludeFilter, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(editor.AddExcludeFilterMenu->isVisible());
        editor.AddExcludeFilterMenu->hide();
        kindItem(editor.AddExcludeFilterMenu, "BtExcAccount")->trigger();
        editor.AccountsMenu->hide();
        // Both kind menus lead to the same accounts menu, so the editor has to remember which list
        // the next pick is for. Here it must be the exclude list.
        EXPECT_TRUE(editor.AddTargetIsExclude());
        accountItem(cash)->trigger();
        // An account stands in one of the two lists at a time: cash leaves the include list, which
        // goes from 8 rows to 7, and joins the exclude list, which goes from 6 to 7.
        EXPECT_EQ(editor.IncludeRows().size(), 7u);
        EXPECT_EQ(editor.ExcludeRows().size(), 7u);
        EXPECT_EQ(editor.ExcludeFiltersPanel->Caption(), QStringLiteral("Exclude filters (1)"));
        EXPECT_EQ(editor.IncludeFiltersPanel->Caption(), QStringLiteral("Include filters (1)"));
        // Deleting: a group row alone leaves the button disabled; with a filter row it removes that.
        editor.IncludeFiltersList->item(0)->setSelected(true);
        EXPECT_FALSE(editor.BtDelIncludeFilter->isEnabled());
        // Row 1 is the bank account, the one include filter left. The heading in row 0 stays
        // selected, and deleting has to skip it.
        editor.IncludeFiltersList->item(1)->setSelected(true);
        EXPECT_TRUE(editor.BtDelIncludeFilter->isEnabled());
        QTest::mouseClick(editor.BtDelIncludeFilter, Qt::LeftButton);
        // Back to the six headings. With its last filter gone the group reads "all" again, because
        // no account filter limits the budget any more.
        EXPECT_EQ(editor.IncludeRows().size(), 6u);
        EXPECT_EQ(editor.IncludeRows()[0].text, u"Accounts: all");
        // The check-box pairs.
        editor.CBExcludeCustom->click();
        // Ticking the include box clears its exclude partner, so the exclude caption below still
        // counts one: the cash account alone.
        editor.CBIncludeCustom->click();
        EXPECT_FALSE(editor.CBExcludeCustom->isChecked());
        EXPECT_EQ(editor.ExcludeFiltersPanel->Caption(), QStringLiteral("Exclude filters (1)"));
        EXPECT_TRUE(SaveScreenshot(editor, "budget_editor_filters"));
        Ok(editor);
    });
    ASSERT_TRUE(stored);
    const TBudget budget = Loaded(id);
    // Of all the picks just the excluded cash account is left: the categories were taken out, and
    // the bank filter was deleted.
    ASSERT_EQ(budget.filters.size(), 1u);
    EXPECT_EQ(budget.filters[0].refId, cash);
    EXPECT_EQ(budget.filters[0].exclude, 1);
    EXPECT_EQ(budget.includeCustom, 1);
}

// The kind menus of the add-filter buttons mark the kind chosen, and only that one.
TEST_F(BudgetEditor, TheFilterKindMenusMarkTheChosenKindOnly) {
    const std::uint64_t id = AddBudget(u"Marked", 10);
    GetSettings()->WriteInteger("EditBudget", "RightPanelVisible", 0);
    (void)Run(id, [&](TFormEditBudget& editor) {
        editor.BtExSettings->trigger();
        // One kind is chosen in each menu and compared with another of the same menu, so a menu
        // that marked every item, or none, would fail.
        const struct {
            QMenu* menu;
            const char* chosen;
            const char* other;
        } cases[] = {
            {editor.AddIncludeFilterMenu, "BtIncCategory", "BtIncAccount"},
            {editor.AddExcludeFilterMenu, "BtExcPayee", "BtExcCategory"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.chosen);
            auto* chosen = c.menu->findChild<QAction*>(QString::fromLatin1(c.chosen));
            auto* other = c.menu->findChild<QAction*>(QString::fromLatin1(c.other));
            ASSERT_NE(chosen, nullptr);
            ASSERT_NE(other, nullptr);
            chosen->trigger();
            Settle();
            // Choosing a kind opens a further menu. All menus are closed before the marks are
            // measured.
            for (QMenu* menu : editor.findChildren<QMenu*>())
                menu->hide();
            ASSERT_TRUE(chosen->isChecked());
            // A checked action alone doesn't prove that the user can see it, so the drawn menu is
            // examined for ink in the column of the marks.
            EXPECT_GT(MarkColumnInk(*c.menu, *chosen), 0) << "the chosen kind is marked";
            EXPECT_EQ(MarkColumnInk(*c.menu, *other), 0) << "the others are not";
        }
        editor.reject();
    });
}

// A budget whose category filter names a category deleted since: the filter stays, so the budget
// counts what that category counted (nothing now), not every transaction. The editor shows it as a
// nameless row under "Categories:", keeps it on OK, and lets the user delete it.
TEST_F(BudgetEditor, AFilterOfADeletedCategoryStaysUntilTheUserDeletesIt) {
    const std::uint64_t id = AddBudget(u"Groceries", 10, groceries);
    // Collects the texts of the categories group: each heading, a row with id 0, switches
    // collecting on or off by its kind, and the filter rows after it follow that state.
    const auto categoryRows = [](TFormEditBudget& editor) {
        std::vector<std::u16string> texts;
        bool inCategories = false;
        for (const auto& row : editor.IncludeRows()) {
            if (row.id == 0) inCategories = row.kind == kBudgetFilterCategory;
            if (inCategories) texts.push_back(row.text);
        }
        return texts;
    };
    db->BeginUndoStep(tavix::kUndoDelete);
    ASSERT_TRUE(db->DeleteCategory(groceries, false));
    GetSettings()->WriteInteger("EditBudget", "RightPanelVisible", 1);
    ASSERT_TRUE(Run(id, [&](TFormEditBudget& editor) {
        // The heading without "all" and one empty text: the filter is still counted as a filter,
        // though its category has no name to show any more.
        EXPECT_EQ(categoryRows(editor), (std::vector<std::u16string>{u"Categories:", u""}));
        Ok(editor);
    }));
    ASSERT_EQ(Loaded(id).filters.size(), 1u);
    EXPECT_EQ(Loaded(id).filters[0].refId, groceries);

    ASSERT_TRUE(Run(id, [&](TFormEditBudget& editor) {
        // The row is found by the id the filter still holds, since it has no text to look for.
        for (int row = 0; row < editor.IncludeFiltersList->count(); ++row)
            if (editor.IncludeRows()[static_cast<std::size_t>(row)].id == groceries)
                editor.IncludeFiltersList->item(row)->setSelected(true);
        ASSERT_TRUE(editor.BtDelIncludeFilter->isEnabled());
        QTest::mouseClick(editor.BtDelIncludeFilter, Qt::LeftButton);
        // Once the filter is deleted the group is back to "all". This is now the user's choice,
        // and OK stores it as an empty filter list.
        EXPECT_EQ(categoryRows(editor), std::vector<std::u16string>{u"Categories: all"});
        Ok(editor);
    }));
    EXPECT_TRUE(Loaded(id).filters.empty());
}

// Enter on a filter button that has the keys presses that button; it had stored the budget and
// closed the editor through OK instead.
TEST_F(BudgetEditor, EnterOnAFilterButtonPressesItAndKeepsTheEditorOpen) {
    const std::uint64_t id = AddBudget(u"Groceries", 10, groceries);
    GetSettings()->WriteInteger("EditBudget", "RightPanelVisible", 1);
    const bool stored = Run(id, [&](TFormEditBudget& editor) {
        // The filter row is selected first because the delete button is disabled without one, and
        // a disabled button can't take the focus.
        for (int row = 0; row < editor.IncludeFiltersList->count(); ++row)
            if (editor.IncludeRows()[static_cast<std::size_t>(row)].id == groceries)
                editor.IncludeFiltersList->item(row)->setSelected(true);
        editor.BtDelIncludeFilter->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(editor.BtDelIncludeFilter->hasFocus());
        QTest::keyClick(editor.BtDelIncludeFilter, Qt::Key_Return);
        ASSERT_TRUE(editor.isVisible()) << "Enter closed the editor";
        for (const auto& row : editor.IncludeRows())
            EXPECT_NE(row.id, groceries) << "the filter is still listed";
        editor.BtAddExcludeFilter->setFocus(Qt::TabFocusReason);
        // The Enter key of the keypad has its own key code, so it is tried here in addition to
        // Return above.
        QTest::keyClick(editor.BtAddExcludeFilter, Qt::Key_Enter, Qt::KeypadModifier);
        Settle();
        ASSERT_TRUE(editor.isVisible());
        EXPECT_TRUE(editor.AddExcludeFilterMenu->isVisible());
        editor.AddExcludeFilterMenu->hide();
        editor.FrameAccessRestrictions1->CancelButton()->click();
    });
    EXPECT_FALSE(stored);
    // The filter was removed in the editor's working copy alone. After Cancel the stored budget
    // still has it.
    ASSERT_EQ(Loaded(id).filters.size(), 1u);
}

TEST_F(BudgetEditor, CancelStoresNothingButKeepsTheWindowSettings) {
    const std::uint64_t id = AddBudget(u"Kept", 10);
    db->DropUndoStep();
    const std::size_t steps = db->UndoStepCount();
    // Written as 0 first, so the 1 read at the end can only come from the editor having opened the
    // panel in this run.
    GetSettings()->WriteInteger("EditBudget", "RightPanelVisible", 0);
    EXPECT_FALSE(Run(id, [](TFormEditBudget& editor) {
        editor.EdName->setText(QStringLiteral("Changed"));
        editor.BtExSettings->trigger();
        QTest::mouseClick(editor.FrameAccessRestrictions1->CancelButton(), Qt::LeftButton);
    }));
    // The typed name is dropped and no undo step is made, while the state of the panel is kept: it
    // belongs to the window and not to the budget.
    EXPECT_EQ(Loaded(id).name, u"Kept");
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(GetSettings()->ReadInteger("EditBudget", "RightPanelVisible", 0), 1);
}

} // namespace
