// The editor while it is open: panels and their captions, the fill-from and loans menus, the
// description's suggestions, and the window settings it keeps.

#include "EditorTestSupport.h"

#include "CollapsiblePanel.h"
#include "RuntimeMenus.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"
#include "UnitTransaction.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Exercises the transaction editor, in most tests by running it modally and answering its dialog
// from a lambda. WithNewExpense registers that answer first, because ExecuteNew returns only once
// the dialog has closed; the lambda works on the live form, OK is clicked for it, and the returned
// id leads to the stored entry. Checks on widgets therefore belong inside the lambda, and checks
// on stored data after the call. The database and ids such as cash, food and market come from the
// base fixture, and entries a menu should list must be added before that menu is built.
class EditorOpen : public EditorTest {
protected:
    // Opens a new expense of the cash account and runs `work` on the shown editor; OK stores it.
    std::uint64_t WithNewExpense(std::function<void(TFormTransaction&)> work, double amount = -1) {
        // The responder must exist, with its expectation set, before ExecuteNew below starts the
        // modal dialog; afterwards nothing could reach the form.
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [work](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            // Lets the work posted while opening finish, so that it cannot overwrite what the
            // lambda sets. The second round does the same for the lambda's own changes before OK
            // reads the form.
            QCoreApplication::processEvents();
            work(form);
            QCoreApplication::processEvents();
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        });
        TFormTransaction form;
        // A negative amount opens as money spent and is stored unsigned in amountOut: -25 here
        // becomes 25 there.
        return form.ExecuteNew(false, true, amount, 0, DateTimeOf(kEditorToday), cash);
    }

    static QStringList Captions(const QMenu& menu) {
        QStringList captions;
        // Gives the raw action text, in which a literal "&" is doubled, and "-" for a separator,
        // so one list comparison checks texts, order and grouping together.
        for (const QAction* action : menu.actions())
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }
};

TEST_F(EditorOpen, CustomFieldNamesCaptionTheExtraFields) {
    TFormTransaction form;
    // The captions are set by Initialize alone; this form is never shown.
    form.Initialize();
    // The label's number is not the field's number: LbCustom2 captions field 1, the check box is
    // field 2, and LbCustom3 captions field 3.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LbCustom2"))->text(),
              QStringLiteral("Custom field #1"));
    EXPECT_EQ(form.CustomCheck()->text(), QStringLiteral("Custom field #2"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LbCustom3"))->text(),
              QStringLiteral("Custom field #3"));
}

TEST_F(EditorOpen, ExpandingAPanelCollapsesTheOthersAndFitsItsFrame) {
    WithNewExpense([](TFormTransaction& form) {
        // Each path ends with a semicolon, and the last one starts no further entry: three paths
        // give "Files (3)".
        form.FileSelector()->SetFilesText(QStringLiteral("/srv/a.pdf;/srv/b.pdf;/srv/c.pdf;"));
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Panel(TFormTransaction::TagFiles)->Caption(), QStringLiteral("Files (3)"));
        QTest::mouseClick(form.Panel(TFormTransaction::TagFiles)->Header(), Qt::LeftButton);
        EXPECT_FALSE(form.Panel(TFormTransaction::TagFiles)->IsCollapsed());
        EXPECT_EQ(form.Panel(TFormTransaction::TagFiles)->ClientHeight(), 191);
        // The panels act as a group, so opening Files has to leave each of these five closed.
        for (auto tag :
             {TFormTransaction::TagCategory, TFormTransaction::TagExtraFields, TFormTransaction::TagSchedule,
              TFormTransaction::TagCurrency, TFormTransaction::TagLoan})
            EXPECT_TRUE(form.Panel(tag)->IsCollapsed());
    });
}

TEST_F(EditorOpen, TypeButtonsChooseTheCategoryKindOfTheMenu) {
    WithNewExpense([this](TFormTransaction& form) {
        TFrameCategorySelector& selector = *form.CategorySelector();
        // Category kinds differ from button indexes: button 0 (expense) goes with kind 3, button 1
        // with 2 and button 2 with 4.
        EXPECT_EQ(selector.CategoryKind(), 3u);
        form.TypeButton(1)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.TypeButton(1)->isChecked());
        EXPECT_EQ(selector.CategoryKind(), 2u);
        // The menu is filled on demand, so it has to be built after the type switch to reflect the
        // new kind: salary is then listed and food is not.
        selector.BuildMenu(TFrameCategorySelector::PartCategory, false);
        const QMenu& menu = *selector.Menu(TFrameCategorySelector::PartCategory);
        EXPECT_NE(FindMenuItemByName(menu, QStringLiteral("CatMenu_Item%1").arg(salary)), nullptr);
        EXPECT_EQ(FindMenuItemByName(menu, QStringLiteral("CatMenu_Item%1").arg(food)), nullptr);
        form.TypeButton(2)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(selector.CategoryKind(), 4u);
        // Back to an expense, which has the account it needs to be stored.
        form.TypeButton(0)->trigger();
        QCoreApplication::processEvents();
    });
}

TEST_F(EditorOpen, TheFillFromMenuListsTheKindAndFillsWhatTheUserLeftOpen) {
    tavix::TTransaction rent = Expense(kEditorToday - 20, bank, 500, u"Rent");
    rent.comment = u"flat";
    rent.customText1 = u"contract 7";
    rent.category = food;
    rent.payee = market;
    rent.attachedFiles = u"/srv/lease.pdf;";
    const std::uint64_t rentId = db->AddTransaction(rent);
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 30, cash, 3, u"Bread & butter")), 0u);
    tavix::TTransaction salaryIn;
    // With only a target account this is income, so "Pay" must be absent from an expense's menu.
    salaryIn.targetAccount = bank;
    salaryIn.description = u"Pay";
    EXPECT_NE(db->AddTransaction(salaryIn), 0u);
    tavix::TScheduledTransaction gym;
    gym.sourceAccount = cash;
    gym.description = u"Gym";
    gym.amountOut = 30;
    EXPECT_NE(db->AddScheduledTransaction(gym), 0u);

    const std::uint64_t id = WithNewExpense([&](TFormTransaction& form) {
        form.BuildFillFromMenu();
        // A description is shown as written: its "&" is no shortcut mark.
        QMenu& menu = *form.AutoFillMenu();
        // Neither "Pay" nor the scheduled "Gym" appears at this level.
        EXPECT_EQ(Captions(menu), (QStringList{QStringLiteral("Templates"), QStringLiteral("-"),
                                               QStringLiteral("Bread && butter"), QStringLiteral("Rent")}));
        // Items are found by object name, the prefix spelled exactly so and followed by the
        // transaction's id.
        EXPECT_NE(FindMenuItemByName(menu, QStringLiteral("QExpence_%1").arg(rentId)), nullptr);

        form.Custom1Edit()->setText(QStringLiteral("typed"));
        // The empty entry leaves category and payee open for the fill, while the tag counts as the
        // user's own choice.
        form.CategorySelector()->LoadFrom(tavix::TTaggedEntry{}, {holiday});
        form.FileSelector()->SetFilesText(QStringLiteral(".mine.pdf;"));
        form.CustomCheck()->setChecked(false);
        form.findChild<QAction*>(QStringLiteral("BtHidden"))->setChecked(true);
        QCoreApplication::processEvents();
        // Everything the user is meant to have set must be in place before this trigger, since the
        // fill decides by what it finds in the form.
        FindMenuItemByName(menu, QStringLiteral("QExpence_%1").arg(rentId))->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Custom1Edit()->text(), QStringLiteral("typed"));
        EXPECT_EQ(form.FileSelector()->GetFilesText(), QStringLiteral(".mine.pdf;"));
        EXPECT_TRUE(form.AccessBar().Hidden());
    });
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.description, u"Rent");
    EXPECT_EQ(stored.comment, u"flat");
    EXPECT_EQ(stored.customText1, u"typed");
    // Category and payee were open, so they come from the rent; the tag, the custom text and the
    // files were set, so they stay.
    EXPECT_EQ(stored.category, food);
    EXPECT_EQ(stored.payee, market);
    EXPECT_EQ(stored.tags, std::vector<std::uint64_t>{holiday});
    // Account and amount are replaced even though the form opened with cash and 1; only the date
    // stays today's instead of moving back 20 days.
    EXPECT_EQ(stored.sourceAccount, bank);
    EXPECT_DOUBLE_EQ(stored.amountOut, 500);
    EXPECT_EQ(stored.attachedFiles, u".mine.pdf;");
    EXPECT_EQ(stored.header.hidden, 1);
    EXPECT_EQ(stored.date.count, kEditorToday);
}

TEST_F(EditorOpen, AFillKeepsTheRecurrenceOfTheScheduleBeingEdited) {
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 2, cash, 8, u"Swim")), 0u);
    tavix::TScheduledTransaction gym;
    gym.sourceAccount = cash;
    gym.description = u"Gym";
    gym.recurrence.kind = tavix::TRecurrence::kWeekly;
    const std::uint64_t id = db->AddScheduledTransaction(gym);

    // WithNewExpense only makes new transactions, so editing a schedule needs its own responder;
    // the first argument of ExecuteEdit below selects schedules.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        QCoreApplication::processEvents();
        form.BuildFillFromMenu();
        QAction* swim = nullptr;
        for (QAction* item : form.AutoFillMenu()->actions())
            if (item->text() == QStringLiteral("Swim")) swim = item;
        ASSERT_NE(swim, nullptr);
        swim->trigger();
        QCoreApplication::processEvents();
        // Swim is a plain transaction without a recurrence, and filling from it must not reset the
        // weekly one.
        EXPECT_EQ(form.Panel(TFormTransaction::TagSchedule)->Caption(), QStringLiteral("Schedule: Weekly"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    TFormTransaction form;
    // The same id comes back because the schedule is changed in place, not stored as a new one.
    EXPECT_EQ(form.ExecuteEdit(true, id), id);
    const tavix::TScheduledTransaction* stored = StoredSchedule(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->recurrence.kind, tavix::TRecurrence::kWeekly);
    EXPECT_EQ(db->GetText(stored->descriptionId), u"Swim");
}

TEST_F(EditorOpen, AnEmptyHistoryShowsADisabledNoneItem) {
    WithNewExpense([](TFormTransaction& form) {
        form.BuildFillFromMenu();
        const QAction* none = FindMenuItemByName(*form.AutoFillMenu(), QStringLiteral("QExpence_none"));
        // A failed ASSERT returns from this lambda only; WithNewExpense still clicks OK, so the
        // dialog does not stay open.
        ASSERT_NE(none, nullptr);
        EXPECT_FALSE(none->isEnabled());
        EXPECT_EQ(none->text(), QStringLiteral("<none>"));
    });
}

TEST_F(EditorOpen, AQuickExpenseKeepsTheAmountAccountsAndDateShown) {
    tavix::TScheduledTransaction lunch;
    lunch.sourceAccount = bank;
    lunch.amountOut = 12;
    lunch.description = u"Lunch";
    lunch.category = food;
    lunch.comment = u"canteen";
    lunch.recurrence.kind = tavix::TRecurrence::kWeekly;
    const std::uint64_t lunchId = db->AddScheduledTransaction(lunch);

    struct Case {
        const char* name;
        double amountShown;
        double stored;
    };
    // An amount already shown wins: -25 is stored as 25. With 0 there is none to keep, so the
    // schedule's 12 is taken.
    for (const Case& c : {Case{"amount kept", -25, 25}, Case{"amount taken", 0, 12}}) {
        SCOPED_TRACE(c.name);
        const std::uint64_t id = WithNewExpense(
            [lunchId](TFormTransaction& form) {
                // The cast is unchecked and relies on the fixture's basic fields being a
                // TKeptBasicFields. False marks the id as an entry; references are chosen with
                // true.
                static_cast<TKeptBasicFields&>(form.BasicFields()).ChooseSuggestion(lunchId, false);
                QCoreApplication::processEvents();
                EXPECT_EQ(form.Panel(TFormTransaction::TagSchedule)->Caption(),
                          QStringLiteral("Schedule: Not set"));
            },
            c.amountShown);
        const tavix::TTransaction stored = StoredTransaction(id);
        // Although the source is a weekly schedule, the result is an ordinary transaction without
        // recurrence.
        EXPECT_EQ(stored.header.typeCode, tavix::kTypeTransaction);
        EXPECT_EQ(stored.description, u"Lunch");
        EXPECT_EQ(stored.category, food);
        // Unlike the fill-from menu, a quick expense takes description and category but leaves the
        // comment "canteen" and the bank account behind.
        EXPECT_TRUE(stored.comment.empty());
        EXPECT_EQ(stored.sourceAccount, cash);
        EXPECT_DOUBLE_EQ(stored.amountOut, c.stored);
        EXPECT_EQ(stored.date.count, kEditorToday);
    }
    // Choosing the suggestion only reads the schedule, which must still be there with its text.
    const tavix::TScheduledTransaction* source = StoredSchedule(lunchId);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(db->GetText(source->descriptionId), u"Lunch");
}

TEST_F(EditorOpen, AChosenReferenceGoesToItsSlotAndSwitchesTheTypeForIncomeAndExpense) {
    const std::uint64_t id = WithNewExpense([this](TFormTransaction& form) {
        auto& basic = static_cast<TKeptBasicFields&>(form.BasicFields());
        const auto choose = [&](std::uint64_t reference) {
            basic.ChooseSuggestion(reference, true);
            // The type switch posts a message of its own, handled in a second round.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        // The order matters: salary switches to income, gifts keeps it there, and groceries
        // switches back to expense, replacing the earlier category.
        choose(salary);
        EXPECT_TRUE(form.TypeButton(1)->isChecked());
        EXPECT_EQ(form.CategorySelector()->CategoryKind(), 2u);
        choose(gifts);
        EXPECT_TRUE(form.TypeButton(1)->isChecked());
        choose(groceries);
        EXPECT_TRUE(form.TypeButton(0)->isChecked());
        // A payee slot holds one value, so market replaces shop. Tags add up, but work chosen
        // twice counts once.
        choose(shop);
        choose(market);
        choose(me);
        choose(house);
        choose(work);
        choose(work);
        EXPECT_EQ(form.CategorySelector()->TagCount(), 1u);
    });
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.category, groceries);
    EXPECT_EQ(stored.payee, market);
    EXPECT_EQ(stored.familyMember, me);
    EXPECT_EQ(stored.project, house);
    EXPECT_EQ(stored.tags, std::vector<std::uint64_t>{work});
    EXPECT_EQ(stored.sourceAccount, cash);
}

TEST_F(EditorOpen, TheLoansMenuOffersLoansInProgressAndSetsTheLink) {
    const std::uint64_t id = WithNewExpense([this](TFormTransaction& form) {
        form.BuildLoansMenu();
        QMenu& menu = *form.LoansMenu();
        EXPECT_EQ(Captions(menu),
                  (QStringList{QStringLiteral("<none>"), QStringLiteral("-"), QStringLiteral("Car loan")}));
        FindMenuItemByName(menu, QStringLiteral("Loan_%1").arg(carLoan))->trigger();
        // Building again must replace the items, not append to them: the count stays 3, the
        // separator included. The menu object stays the same, so the reference remains usable.
        form.BuildLoansMenu();
        EXPECT_EQ(menu.actions().size(), 3);
    });
    EXPECT_EQ(StoredTransaction(id).loanId, carLoan);
}

TEST_F(EditorOpen, TheWindowKeepsItsSizeAndRightPanelInTheSettings) {
    // Settings are written before the form exists because it reads them on opening; a stored width
    // of 300 is raised to at least 600.
    GetSettings()->WriteInteger("Transaction", "WindowWidth", 300);
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 1);
    WithNewExpense([](TFormTransaction& form) {
        EXPECT_GE(form.width(), 600);
        EXPECT_TRUE(form.RightPanelVisible());
        form.BtExSettingsClick();
        EXPECT_FALSE(form.RightPanelVisible());
    });
    // The default of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(GetSettings()->ReadInteger("Transaction", "RightPanelVisible", -1), 0);
    EXPECT_GE(GetSettings()->ReadInteger("Transaction", "WindowWidth", 0), 600);
    EXPECT_EQ(GetSettings()->ReadInteger("Transaction", "WindowMaximized", -1), 0);
}

} // namespace
