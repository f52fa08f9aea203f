/*
 * Builds the state that the editor tests start from and takes it down again. The constructor fixes
 * the day, creates the settings and then the data base, and fills it as user 0, keeping the new
 * ids in members that tests use directly. A test stores entries, drives the editor, and reads the
 * result back through the Stored helpers. The settings must exist before the data base is set up,
 * because the number marks are passed from one to the other. The destructor releases the data base
 * before the settings.
 */
#pragma once
// The editor tests' data base: a file-backed data base with two accounts, a category of each kind
// of transaction, a payee, a family member, a project, two tags, a loan in progress and a second
// user; an in-memory settings store; and today fixed.

#include "GuiTestSupport.h"
#include "InfraTestSupport.h"

#include "DataBase.h"
#include "DataBaseSettingsOfShell.h"
#include "ImageList.h"
#include "Loan.h"
#include "NewEntries.h"
#include "Settingsstorage.h"

#include <QApplication>

#include <memory>

inline constexpr std::int32_t kEditorToday = 20527; // 2026-03-15

class EditorTest : public GuiTest {
protected:
    EditorTest() {
        // Comes first so that entries made during the set-up already see the fixed day.
        tavix::SetFixedToday(tavix::ADate{kEditorToday});
        CreateSettings(folder / "verodavo.ini");
        // Three placeholder pictures give the list the indices 0 to 2, which cover the icon
        // numbers passed to AddCategory below.
        icons.Add(DrawPlaceholderIcon(QSize(24, 24), 0));
        icons.Add(DrawPlaceholderIcon(QSize(24, 24), 1));
        icons.Add(DrawPlaceholderIcon(QSize(24, 24), 2));
        // The settings hold a plain pointer to this member, so it has to be cleared before the
        // list is destroyed.
        GetSettings()->CategoriesIcons24 = &icons;
        CreateDataBaseHolder();
        db = GetDataBase();
        // As the program does: amounts are shown in the marks the fields read back.
        db->SetSettings(DataBaseSettingsOfShell());
        EXPECT_EQ(db->New(folder / "home.lgd"), DataBaseResult::Done);
        EXPECT_EQ(db->Open(folder / "home.lgd"), DataBaseResult::Done);
        db->SetCurrentUser(0);

        db->BeginUndoStep(2);
        auto user = std::make_unique<tavix::TUser>();
        user->name = u"Bob";
        bob = db->AddEntry(user, tavix::NewEntryId());
        cash = AddAccount(u"Cash");
        bank = AddAccount(u"Bank");
        food = AddCategory(tavix::kRootExpense, u"Food", 1);
        // Groceries hangs below Food, not below the expense root, which gives the tests a category
        // on the second level.
        groceries = AddCategory(food, u"Groceries", 2);
        salary = AddCategory(tavix::kRootIncome, u"Salary", 1);
        gifts = AddCategory(tavix::kRootTransactions, u"Gifts", 2);
        shop = AddCategory(tavix::kRootPayees, u"Shop");
        market = AddCategory(tavix::kRootPayees, u"Market");
        me = AddCategory(tavix::kRootFamilyMembers, u"Me");
        house = AddCategory(tavix::kRootProjects, u"House");
        holiday = AddCategory(tavix::kRootTags, u"Holiday");
        work = AddCategory(tavix::kRootTags, u"Work");
        auto loan = std::make_unique<tavix::TLoan>();
        loan->name = u"Car loan";
        loan->amount = 1000;
        loan->totalToPay = 1200;
        loan->date = tavix::ADate{kEditorToday - 30};
        carLoan = db->AddEntry(loan, tavix::NewEntryId());
        db->SetCustomFieldName(0, u"Custom field #1");
        db->SetCustomFieldName(1, u"Custom field #2");
        db->SetCustomFieldName(2, u"Custom field #3");
        // Begins a new undo step after the set-up, so that a test's own changes are kept apart
        // from the entries made here; the count that follows is the baseline.
        db->BeginUndoStep(2);
        stepsBefore = db->UndoStepCount();
    }

    // Number marks of the test's own, handed to the data base as the program hands the user's.
    void UseNumberMarks(char16_t decimal, char16_t grouping) {
        GetSettings()->FormatSettings.DecimalSeparator = decimal;
        GetSettings()->FormatSettings.ThousandSeparator = grouping;
        db->SetSettings(DataBaseSettingsOfShell());
    }

    // The order matters: the data base goes first, then the pointer to the icons is cleared while
    // the settings still exist, and then the settings are freed. The icons and the folder are
    // members, so they outlive this body.
    ~EditorTest() override {
        ReleaseDataBaseHolder();
        GetSettings()->CategoriesIcons24 = nullptr;
        FreeSettings();
        tavix::ReleaseFixedToday();
    }

    std::uint64_t AddAccount(const char16_t* name, std::uint64_t currency = 0,
                             const TEntryMarks& marks = {}) {
        return AddAccountIn(*db, name, currency, marks);
    }

    std::uint64_t AddCategory(std::uint64_t parent, const char16_t* name, int icon = 0,
                              std::uint64_t owner = 0, std::uint8_t readOnly = 0) {
        return AddCategoryBelow(*db, parent, name, {.readOnly = readOnly, .owner = owner, .icon = icon});
    }

    // Builds an entry in memory without storing it. With no target account and no incoming amount
    // set, it stands for money leaving the account.
    static tavix::TTransaction Expense(std::int32_t day, std::uint64_t account, double amount,
                                       const char16_t* description) {
        tavix::TTransaction transaction;
        transaction.date = tavix::ADate{day};
        transaction.sourceAccount = account;
        transaction.amountOut = amount;
        transaction.description = description;
        return transaction;
    }

    // A stored transaction with its texts and tags, as the editor reads it.
    tavix::TTransaction StoredTransaction(std::uint64_t id) const {
        const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableTransactions);
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeTransaction) return {};
        // The texts are filled in on a copy, so the stored entry is not altered. An unknown id
        // records a failure; an entry of another type gives an empty transaction without one.
        tavix::TTransaction copy = static_cast<const tavix::TTransaction&>(*entry);
        copy.GetStrings(*db);
        return copy;
    }

    // Returns null, without recording a failure, when the id is unknown or is not a schedule;
    // callers check for that. The pointer refers to the data base's own entry.
    const tavix::TScheduledTransaction* StoredSchedule(std::uint64_t id) const {
        const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableGeneral);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeScheduledTransaction) return nullptr;
        return static_cast<const tavix::TScheduledTransaction*>(entry);
    }

    static tavix::TDateTime DateTimeOf(std::int32_t day) { return tavix::ADate{day}.ToDateTime(); }

    // Declared before the other members and so destroyed after them; the data base file inside is
    // released earlier, in the destructor's body.
    TemporaryFolder folder;
    ImageList icons{QSize(24, 24)};
    TDataBase* db = nullptr;
    // The number of undo steps once the set-up is done, for tests that check how many steps an
    // action added.
    std::size_t stepsBefore = 0;
    std::uint64_t bob = 0, cash = 0, bank = 0;
    std::uint64_t food = 0, groceries = 0, salary = 0, gifts = 0, shop = 0, market = 0, me = 0, house = 0;
    std::uint64_t holiday = 0, work = 0, carLoan = 0;
};
