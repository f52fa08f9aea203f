/*
 * Builds a fresh data base for each loans test and gives the test short ways to fill it and read
 * it back. The constructor opens the stores and keeps the ids of the entries it makes in fields,
 * which tests pass to the Add helpers. Those helpers write through db and return the new id, which
 * the Stored lookups accept; Figures runs the loan calculation over whatever has been added so
 * far. The destructor undoes the global state that the constructor set.
 */
#pragma once
// The loans tests' data base: a file-backed data base with an account in the home currency and one
// in euros, loan categories (one inside another), a payee, a family member, a project, two tags and
// a second user; an in-memory settings store and today fixed.

#include "GuiTestSupport.h"
#include "InfraTestSupport.h"
#include "LocaleAmounts.h"

#include "DataBase.h"
#include "EntryIds.h"
#include "ImageList.h"
#include "Loan.h"
#include "LoanFigures.h"
#include "NewEntries.h"
#include "Settingsstorage.h"
#include "UndoStepScope.h"

#include <memory>
#include <vector>

// Counted in days from 1 January 1970, so tests can add and subtract: kLoansToday - 30 is 13
// February 2026.
inline constexpr std::int32_t kLoansToday = 20527; // 2026-03-15

class LoansTest : public GuiTest {
protected:
    // The order matters: settings must exist before GetSettings is used, and the holder before
    // GetDataBase. The entries come last because they need the currency ids found on the way.
    LoansTest() {
        tavix::SetFixedToday(tavix::ADate{kLoansToday});
        CreateSettings(folder / "verodavo.ini");
        Settings::CSettingsStorage* settings = GetSettings();
        UseLocaleNumberFormats(settings->FormatSettings.ShortDatePattern);
        // New transactions are dated on the fixed day, not on the clock's.
        settings->LastEntryDate = kLoansToday;
        for (int i = 0; i < 3; ++i)
            icons.Add(DrawPlaceholderIcon(QSize(24, 24), i));
        // Settings keep a bare pointer to this fixture's member, so the destructor has to clear it
        // before icons goes away.
        settings->CategoriesIcons24 = &icons;
        CreateDataBaseHolder();
        db = GetDataBase();
        HandNumberFormatTo(*db);
        EXPECT_EQ(db->New(folder / "home.lgd"), DataBaseResult::Done);
        EXPECT_EQ(db->Open(folder / "home.lgd"), DataBaseResult::Done);
        db->SetCurrentUser(0);
        home = db->defaultCurrency;
        std::vector<tavix::TCurrency> currencies;
        db->GetCurrenciesSorted(currencies, true);
        // If no currency has this code, euro stays 0, which LoanFields reads as the home currency.
        for (const tavix::TCurrency& currency : currencies)
            if (currency.GetCode() == u"EUR") euro = currency.header.id;

        db->BeginUndoStep(2);
        auto user = std::make_unique<tavix::TUser>();
        user->name = u"Bob";
        bob = db->AddEntry(user, tavix::NewEntryId());
        cash = AddAccount(u"Cash", home);
        euros = AddAccount(u"Euros", euro);
        (void)db->SetExRate(euro, home, 2.0);
        family = AddCategory(tavix::kRootLoans, u"Family");
        // Takes the id returned just above as its parent, so family must be added first.
        relatives = AddCategory(family, u"Relatives");
        bankLoans = AddCategory(tavix::kRootLoans, u"Banks");
        shop = AddCategory(tavix::kRootPayees, u"Shop");
        me = AddCategory(tavix::kRootFamilyMembers, u"Me");
        house = AddCategory(tavix::kRootProjects, u"House");
        holiday = AddCategory(tavix::kRootTags, u"Holiday");
        work = AddCategory(tavix::kRootTags, u"Work");
        // Begun before the count is read, so stepsBefore is the baseline a test compares with
        // after its own changes.
        db->BeginUndoStep(2);
        stepsBefore = db->UndoStepCount();
    }

    // The body runs before any member is destroyed, so the data base is let go while folder still
    // exists.
    ~LoansTest() override {
        ReleaseDataBaseHolder();
        GetSettings()->CategoriesIcons24 = nullptr;
        FreeSettings();
        tavix::ReleaseFixedToday();
    }

    std::uint64_t AddAccount(const char16_t* name, std::uint64_t currency, const TEntryMarks& marks = {}) {
        return AddAccountIn(*db, name, currency, marks);
    }

    std::uint64_t AddCategory(std::uint64_t parent, const char16_t* name, std::uint64_t owner = 0,
                              std::uint8_t readOnly = 0, std::uint8_t hidden = 0) {
        return AddCategoryBelow(*db, parent, name, {.readOnly = readOnly, .hidden = hidden, .owner = owner});
    }

    // The defaults describe a loan lent, 1000 to pay, due on 23 June 2026; a test names only the
    // fields it changes, in the order declared here.
    struct LoanFields {
        const char16_t* name = u"Loan";
        bool borrowed = false;
        double toPay = 1000;
        std::uint64_t account = 0;
        std::uint64_t currency = 0; // 0: the home currency
        std::uint64_t category = 0;
        std::int32_t repaymentDay = kLoansToday + 100;
        std::uint64_t owner = 0;
        std::uint8_t readOnly = 0;
        std::uint8_t hidden = 0;
    };
    // Sets amount and totalToPay to the same figure and dates the loan 30 days before the fixed
    // today.
    std::uint64_t AddLoan(const LoanFields& fields) {
        auto loan = std::make_unique<tavix::TLoan>();
        loan->name = fields.name;
        loan->borrowed = fields.borrowed ? 1 : 0;
        loan->amount = fields.toPay;
        loan->totalToPay = fields.toPay;
        loan->accountId = fields.account;
        loan->currencyId = fields.currency != 0 ? fields.currency : home;
        loan->category = fields.category;
        loan->date = tavix::ADate{kLoansToday - 30};
        loan->repaymentDate = tavix::ADate{fields.repaymentDay};
        loan->SetAccess(fields.readOnly, fields.hidden, fields.owner);
        return db->AddEntry(loan, tavix::NewEntryId());
    }

    // A cleared repayment into (lent) or out of (borrowed) the account.
    std::uint64_t AddRepayment(std::uint64_t loanId, bool borrowed, double amount, std::int32_t day,
                               std::uint64_t account = 0) {
        // Only one side is filled: 100 on a borrowed loan sets sourceAccount and amountOut, on a
        // lent one targetAccount and amountIn. The flag comes from the caller and is not compared
        // with the stored loan.
        tavix::TTransaction t;
        t.loanId = loanId;
        t.date = tavix::ADate{day};
        (borrowed ? t.sourceAccount : t.targetAccount) = account != 0 ? account : cash;
        (borrowed ? t.amountOut : t.amountIn) = amount;
        t.description = u"Repayment";
        return db->AddTransaction(t);
    }

    // Null when the id is not found or belongs to another kind of entry; the type code is checked
    // first because the static_cast checks nothing.
    const tavix::TLoan* StoredLoan(std::uint64_t id) const {
        const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableGeneral);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeLoan) return nullptr;
        return static_cast<const tavix::TLoan*>(entry);
    }

    const tavix::TTransaction* StoredTransaction(std::uint64_t id) const {
        const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableTransactions);
        if (entry == nullptr || entry->header.typeCode != tavix::kTypeTransaction) return nullptr;
        return static_cast<const tavix::TTransaction*>(entry);
    }

    // The loans with their figures, as the page gets them.
    std::vector<tavix::TLoan> Figures() {
        std::vector<tavix::TLoan> loans;
        tavix::TLoanQuery query;
        // The query only points at the local vector, which must therefore outlive the call below.
        query.result = &loans;
        db->CalculateLoans(query);
        return loans;
    }

    TemporaryFolder folder;
    ImageList icons{QSize(24, 24)};
    TDataBase* db = nullptr;
    std::size_t stepsBefore = 0;
    std::uint64_t home = 0, euro = 0;
    std::uint64_t bob = 0, cash = 0, euros = 0;
    std::uint64_t family = 0, relatives = 0, bankLoans = 0, shop = 0, me = 0, house = 0, holiday = 0,
                  work = 0;
};
