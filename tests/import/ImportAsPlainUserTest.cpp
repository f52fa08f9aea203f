// A plain user's import files nothing under a category closed to him: no category is created
// below one, no visible twin beside a hidden one, and the rows that cannot be filed are counted.
#include <gtest/gtest.h>

#include "CategoryPaths.h"
#include "DuplicateRule.h"
#include "PlainUserBase.h"
#include "StatementCommit.h"

namespace {

using ExportUtils::TPendingPaths;
using tavix::testing::TPlainUserBase;

class ImportAsPlainUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavix::SetFixedToday(tavix::ADate{20522});
        base = tavix::testing::AddPlainUserBase(db, 0, tavix::ADate{20520});
        ASSERT_TRUE(tavix::testing::LogInPlainUser(db, base));
        db.BeginUndoStep(tavix::kUndoEdit);
    }
    void TearDown() override { tavix::ReleaseFixedToday(); }

    // Every category, those hidden from the user included.
    std::size_t CategoryCount() {
        const uint64_t user = std::exchange(db.currentUser, 0);
        std::vector<tavix::TBaseEntry*> entries;
        db.ListEntries(tavix::kTypeCategory, tavix::kTableGeneral, entries);
        db.currentUser = user;
        return entries.size();
    }

    // The lines marked a second way, as a list of bookings collected from the data base marks them;
    // `listed` takes that list.
    void MarkOverTheComparisonList(std::vector<ExportUtils::TImportCandidate>& lines,
                                   std::vector<tavix::TTransaction>* listed = nullptr) {
        std::vector<tavix::TTransaction> comparison;
        ExportUtils::CollectComparisonList(db, base.currency, lines, comparison);
        ExportUtils::MarkDuplicates(lines, comparison, &db);
        if (listed != nullptr) *listed = std::move(comparison);
    }

    tavix::TTavixDB db;
    TPlainUserBase base;
};

struct PathCase {
    const char* name;
    uint64_t kind;
    const char16_t* path;
    bool closed;
};

const PathCase kPaths[] = {
    {"below a read-only category", tavix::kRootExpense, u"Locked category:New", true},
    {"a read-only category itself", tavix::kRootExpense, u"locked category", true},
    {"below a child of a read-only parent", tavix::kRootIncome, u"Locked parent:Below locked:New", true},
    {"a category hidden from him", tavix::kRootExpense, u"Secret category", true},
    {"below a hidden category", tavix::kRootExpense, u"SECRET CATEGORY:Twin", true},
    {"a hidden payee", tavix::kRootPayees, u"Secret payee", true},
    {"a read-only project", tavix::kRootProjects, u"Locked project", true},
    {"below an open category", tavix::kRootExpense, u"Food:New", false},
    {"below his own category, marked by himself", tavix::kRootExpense, u"Bob's hobby:New", false},
};

TEST_F(ImportAsPlainUserTest, PathsThroughClosedCategoriesAreClosedAndCreateNothing) {
    const std::size_t before = CategoryCount();
    TPendingPaths paths(db);
    std::size_t open = 0;
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.name);
        const uint64_t id = paths.Resolve(c.kind, c.path);
        EXPECT_EQ(id == TPendingPaths::kClosedPath, c.closed);
        EXPECT_EQ(ExportUtils::FindOrCreateCategory(c.kind, c.path, u":", true, db) == 0, c.closed);
        if (!c.closed) ++open;
    }
    EXPECT_EQ(CategoryCount(), before + open);
}

TEST_F(ImportAsPlainUserTest, RowsThatCannotBeFiledAreCountedAndNotFiled) {
    TPendingPaths paths(db);
    std::vector<ExportUtils::TImportCandidate> candidates;
    const auto row = [&](uint64_t account, const char16_t* category, uint64_t kind = tavix::kRootExpense) {
        ExportUtils::TImportCandidate candidate;
        candidate.transaction.date = tavix::ADate{20521};
        candidate.transaction.sourceAccount = account;
        candidate.transaction.amountOut = 1;
        candidate.transaction.category = paths.Resolve(kind, category);
        candidates.push_back(candidate);
    };
    row(base.openAccount, u"Food:Fresh");
    row(base.openAccount, u"Locked category:Fresh");
    row(base.openAccount, u"Secret category");
    row(base.readOnlyAccount, u"Food");
    row(base.inHiddenGroup, u"Food");
    row(base.openAccount, u"Food");
    const std::size_t before = CategoryCount();
    std::vector<tavix::TTransaction> stored;
    db.GetTransactions(stored, false);
    const std::size_t transactionsBefore = stored.size();

    const ExportUtils::TCommitResult result = ExportUtils::CommitCandidates(db, paths, candidates);
    EXPECT_EQ(result.added, 2u);
    EXPECT_EQ(result.refused, 4u);
    EXPECT_EQ(result.refusedRows, (std::vector<std::size_t>{1, 2, 3, 4}));
    EXPECT_EQ(CategoryCount(), before + 1) << "only Food:Fresh";
    db.GetTransactions(stored, false);
    EXPECT_EQ(stored.size(), transactionsBefore + 2);
    for (const tavix::TTransaction& t : stored)
        if (t.header.owner == base.plainUser && t.header.id != base.hisTransaction) {
            EXPECT_EQ(t.sourceAccount, base.openAccount);
            EXPECT_FALSE(db.IsEntryReadOnly(t)) << "an imported row stays its importer's to change";
        }
}

// A line of his statement that the administrator booked as an entry hidden from him is no new
// line: it arrives unchecked with the mark of any other duplicate, so it is not booked twice. It
// is matched by the figures of the line alone, whatever texts or references the line brings, so
// that no file can find out through the marks what the hidden entry holds. The preview's marking
// and a comparison list collected from the data base agree.
TEST_F(ImportAsPlainUserTest, LinesBookedAsEntriesHiddenFromHimAreNotOfferedAgain) {
    std::vector<const tavix::testing::TClosedCase*> hiddenInOpenAccount;
    for (const tavix::testing::TClosedCase& closed : base.closed)
        if (closed.hidden && closed.account == base.openAccount) hiddenInOpenAccount.push_back(&closed);
    ASSERT_EQ(hiddenInOpenAccount.size(), 6u) << "six ways to hide an entry in an open account";

    // How each line of a statement differs from the hidden entry it is tried on.
    struct Variant {
        const char* name;
        int dayAfter;
        const char16_t* description;
        uint64_t category;
        bool duplicate;
    };
    const Variant variants[] = {
        {"the bank's figures alone", 0, u"", 0, true},
        {"with a text and a category", 0, u"Probe", base.openCategory, true},
        {"a day later", 1, u"", 0, false},
    };
    const auto line = [&](double amount, int dayAfter, const char16_t* description, uint64_t category) {
        ExportUtils::TImportCandidate candidate;
        candidate.transaction.date = tavix::ADate{20520 + dayAfter};
        candidate.transaction.targetAccount = base.openAccount;
        candidate.transaction.amountIn = amount;
        candidate.transaction.status = tavix::kTransactionCleared;
        candidate.transaction.description = description;
        candidate.transaction.category = category;
        return candidate;
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        std::vector<ExportUtils::TImportCandidate> candidates;
        std::vector<std::pair<std::string, bool>> expected;
        for (const tavix::testing::TClosedCase* closed : hiddenInOpenAccount) {
            candidates.push_back(
                line(closed->amount, variant.dayAfter, variant.description, variant.category));
            expected.emplace_back(std::string("hidden by ") + closed->name, variant.duplicate);
        }
        // The first hidden entry stands for one line only.
        candidates.push_back(candidates.front());
        expected.emplace_back("a second line like the first", false);
        candidates.push_back(line(3.5, 0, u"", 0));
        expected.emplace_back("an amount nothing holds", false);
        candidates.push_back(line(base.openAmount, 0, u"", 0));
        expected.emplace_back("an entry he sees", true);
        candidates.push_back(line(base.hisAmount, 0, u"Probe", 0));
        expected.emplace_back("an entry he sees still compares its texts", false);

        std::vector<ExportUtils::TImportCandidate> copies = candidates;
        ASSERT_TRUE(ExportUtils::MarkDuplicates(db, base.currency, candidates));
        std::vector<tavix::TTransaction> comparison;
        MarkOverTheComparisonList(copies, &comparison);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            EXPECT_EQ(candidates[i].duplicate, expected[i].second);
            EXPECT_EQ(candidates[i].selected, !expected[i].second);
            EXPECT_EQ(copies[i].duplicate, expected[i].second) << "over the comparison list";
        }
        for (const tavix::TTransaction& listed : comparison)
            EXPECT_NE(listed.amountIn, hiddenInOpenAccount.front()->amount)
                << "the list holds nothing hidden";
    }
}

// A booking in an account hidden from him, or in a hidden group, is no booking of the account he
// imports into: a line of his with its day and amount is new, and its mark tells nothing of it.
TEST_F(ImportAsPlainUserTest, ALineLikeABookingInAnAccountHiddenFromHimIsNew) {
    std::size_t tried = 0;
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        if (!closed.hidden || closed.account == base.openAccount) continue;
        SCOPED_TRACE(closed.name);
        ++tried;
        ExportUtils::TImportCandidate candidate;
        candidate.transaction.date = tavix::ADate{20520};
        candidate.transaction.targetAccount = base.openAccount;
        candidate.transaction.amountIn = closed.amount;
        candidate.transaction.status = tavix::kTransactionCleared;
        std::vector<ExportUtils::TImportCandidate> candidates{candidate};
        ASSERT_TRUE(ExportUtils::MarkDuplicates(db, base.currency, candidates));
        EXPECT_FALSE(candidates[0].duplicate);
        EXPECT_TRUE(candidates[0].selected);
    }
    EXPECT_GE(tried, 2u) << "the hidden account and the account in a hidden group";
}

// The administrator imported the statement of an account hidden from him, with its transfers
// into the account he imports into. The credit line of his statement is the other side of such a
// transfer, matched by its day and amount, whether he sees the transfer or not; a transfer between
// two other accounts is not his line.
TEST_F(ImportAsPlainUserTest, ACreditThatIsTheSideOfAStoredTransferIsNotOfferedAgain) {
    const auto transfer = [&](uint64_t from, uint64_t to, double amount, uint64_t category) {
        tavix::TTransaction t;
        t.date = tavix::ADate{20521};
        t.sourceAccount = from;
        t.targetAccount = to;
        t.amountOut = t.amountIn = amount;
        t.category = category;
        t.status = tavix::kTransactionCleared;
        t.description = u"Transfer from the hidden account";
        return t;
    };
    {
        const uint64_t user = std::exchange(db.currentUser, 0);
        ASSERT_NE(db.AddTransaction(transfer(base.hiddenAccount, base.openAccount, 700, 0)), 0u);
        ASSERT_NE(db.AddTransaction(transfer(base.hiddenAccount, base.openAccount, 800, base.hiddenCategory)),
                  0u);
        ASSERT_NE(db.AddTransaction(transfer(base.hiddenAccount, base.readOnlyAccount, 900, 0)), 0u);
        db.currentUser = user;
    }
    // His bank may credit the money a day or two after the other account was debited; the hidden
    // transfer is found there by its figures as well, as the one booking they may be.
    const struct {
        const char* name;
        double amount;
        int dayAfter;
        bool duplicate;
    } cases[] = {
        {"a transfer he sees", 700, 0, true},
        {"a transfer hidden from him by its category", 800, 0, true},
        {"a transfer into another account", 900, 0, false},
        {"a transfer he sees, credited the next day", 700, 1, true},
        {"a transfer hidden from him, credited two days on", 800, 2, true},
        {"a transfer hidden from him, credited the day before", 800, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportUtils::TImportCandidate line;
        line.transaction.date = tavix::ADate{20521 + c.dayAfter};
        line.transaction.targetAccount = base.openAccount;
        line.transaction.amountIn = c.amount;
        line.transaction.description = u"GUTSCHRIFT";
        std::vector<ExportUtils::TImportCandidate> candidates{line};
        std::vector<ExportUtils::TImportCandidate> copies = candidates;
        ASSERT_TRUE(ExportUtils::MarkDuplicates(db, base.currency, candidates));
        EXPECT_EQ(candidates[0].duplicate, c.duplicate);
        EXPECT_EQ(candidates[0].selected, !c.duplicate);
        MarkOverTheComparisonList(copies);
        EXPECT_EQ(copies[0].duplicate, c.duplicate) << "over the comparison list";
    }
}

// The administrator imported the statement of the account he and the user share, its credits filed
// as he likes, one under a category hidden from the user. The user's own statement names the same
// money as a transfer from his account: the transfer adds his account's side only, whether he sees
// the stored credit or not, and a transfer of an amount nothing holds stays whole.
TEST_F(ImportAsPlainUserTest, ATransferWhoseOtherSideIsACreditHiddenFromHimAddsHisSideOnly) {
    const auto credit = [&](double amount, uint64_t category) {
        tavix::TTransaction t;
        t.date = tavix::ADate{20521};
        t.targetAccount = base.openAccount;
        t.amountIn = amount;
        t.category = category;
        t.description = u"GUTSCHRIFT";
        return t;
    };
    {
        const uint64_t user = std::exchange(db.currentUser, 0);
        ASSERT_NE(db.AddTransaction(credit(601.17, base.openCategory)), 0u);
        ASSERT_NE(db.AddTransaction(credit(602.17, base.hiddenCategory)), 0u);
        db.currentUser = user;
    }
    const struct {
        const char* name;
        double amount;
        bool sideStored;
    } cases[] = {
        {"a credit he sees", 601.17, true},
        {"a credit hidden from him by its category", 602.17, true},
        {"an amount nothing holds", 603.17, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportUtils::TImportCandidate line;
        line.transaction.date = tavix::ADate{20521};
        line.transaction.sourceAccount = base.hisAccount;
        line.transaction.targetAccount = base.openAccount;
        line.transaction.amountOut = line.transaction.amountIn = c.amount;
        line.transaction.description = u"Umbuchung";
        std::vector<ExportUtils::TImportCandidate> candidates{line};
        std::vector<ExportUtils::TImportCandidate> copies = candidates;
        ASSERT_TRUE(ExportUtils::MarkDuplicates(db, base.currency, candidates));
        MarkOverTheComparisonList(copies);
        for (const ExportUtils::TImportCandidate* marked : {&candidates[0], &copies[0]}) {
            EXPECT_FALSE(marked->duplicate);
            EXPECT_TRUE(marked->selected);
            EXPECT_EQ(marked->transaction.sourceAccount, base.hisAccount);
            EXPECT_EQ(marked->transaction.targetAccount, c.sideStored ? 0u : base.openAccount);
            EXPECT_EQ(marked->transaction.amountIn, c.sideStored ? 0 : c.amount);
            EXPECT_EQ(marked->sideStoredIn, c.sideStored ? base.openAccount : 0u);
        }
    }
}

// The administrator booked a card payment of the account he and the user share, under a category
// hidden from the user, with the bank's id. The user's download of some days before holds the
// same payment still pending, under that id, at the day it was made and maybe at the amount held
// then: it is the payment the administrator booked, not a second one, and is held unchecked; the
// amount booked is not shown to him. A line under another id is new.
TEST_F(ImportAsPlainUserTest, APendingLineWhosePostedTwinIsHiddenFromHimIsNotBookedAgain) {
    {
        const uint64_t user = std::exchange(db.currentUser, 0);
        tavix::TTransaction posted;
        posted.date = tavix::ADate{20522};
        posted.sourceAccount = base.openAccount;
        posted.amountOut = 50;
        posted.category = base.hiddenCategory;
        posted.customText1 = u"P-9001";
        posted.description = u"GROCER 0815 HAMBURG";
        ASSERT_NE(db.AddTransaction(posted), 0u);
        db.currentUser = user;
    }
    const struct {
        const char* name;
        int day;
        double amount;
        const char16_t* id;
        bool duplicate;
    } cases[] = {
        {"pending two days before at the amount held", 20520, 49.9, u"P-9001", true},
        {"pending two days before at the amount posted", 20520, 50, u"P-9001", true},
        {"on the day at the amount held", 20522, 49.9, u"P-9001", true},
        {"another id", 20520, 49.9, u"P-9002", false},
        {"the id a week before", 20515, 50, u"P-9001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportUtils::TImportCandidate line;
        line.transaction.date = tavix::ADate{c.day};
        line.transaction.sourceAccount = base.openAccount;
        line.transaction.amountOut = c.amount;
        line.transaction.customText1 = c.id;
        line.transaction.description = u"PENDING GROCER";
        line.bankId = ExportUtils::TCompared::CustomText1;
        std::vector<ExportUtils::TImportCandidate> candidates{line};
        std::vector<ExportUtils::TImportCandidate> copies = candidates;
        ASSERT_TRUE(ExportUtils::MarkDuplicates(db, base.currency, candidates));
        MarkOverTheComparisonList(copies);
        for (const ExportUtils::TImportCandidate* marked : {&candidates[0], &copies[0]}) {
            EXPECT_EQ(marked->duplicate, c.duplicate);
            EXPECT_EQ(marked->selected, !c.duplicate);
            EXPECT_FALSE(marked->bookedAmount.has_value()) << "nothing of the hidden line is shown";
        }
    }
}

// The same pending payment, booked by the administrator out of the user's sight, which the bank
// posted under a new id: the user's next download lists the posted line under that id at the
// amount held, and no longer lists the old one although it covers its day (it lists a line the
// data base holds). The posted line is that booking, not a second payment.
TEST_F(ImportAsPlainUserTest, APostedLineUnderANewIdWhosePendingTwinIsHiddenFromHimIsNotBookedAgain) {
    const auto line = [&](int day, double amount, const char16_t* id, uint64_t category) {
        ExportUtils::TImportCandidate candidate;
        tavix::TTransaction& t = candidate.transaction;
        t.date = tavix::ADate{day};
        t.sourceAccount = base.openAccount;
        t.amountOut = amount;
        t.category = category;
        t.customText1 = id;
        candidate.bankId = ExportUtils::TCompared::CustomText1;
        return candidate;
    };
    {
        const uint64_t user = std::exchange(db.currentUser, 0);
        ASSERT_NE(db.AddTransaction(line(20521, 7, u"S-1", base.openCategory).transaction), 0u);
        ASSERT_NE(db.AddTransaction(line(20522, 50, u"P-9001", base.hiddenCategory).transaction), 0u);
        db.currentUser = user;
    }
    const struct {
        const char* name;
        double amount;
        bool duplicate;
    } cases[] = {
        {"the amount held", 50, true},
        {"another amount", 51, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ExportUtils::TImportCandidate> candidates{line(20521, 7, u"S-1", 0),
                                                              line(20524, c.amount, u"P-7777", 0)};
        std::vector<ExportUtils::TImportCandidate> copies = candidates;
        ASSERT_TRUE(ExportUtils::MarkDuplicates(db, base.currency, candidates));
        MarkOverTheComparisonList(copies);
        for (const std::vector<ExportUtils::TImportCandidate>* marked : {&candidates, &copies}) {
            EXPECT_TRUE((*marked)[0].duplicate) << "the line he sees booked";
            EXPECT_EQ((*marked)[1].duplicate, c.duplicate);
            EXPECT_EQ((*marked)[1].selected, !c.duplicate);
        }
    }
}

} // namespace
