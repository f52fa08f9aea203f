// A plain user's import files nothing under a category closed to him: no category is created
// below one, no visible twin beside a hidden one, and the rows that cannot be filed are counted.
#include <gtest/gtest.h>

#include "CategoryPaths.h"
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

} // namespace
