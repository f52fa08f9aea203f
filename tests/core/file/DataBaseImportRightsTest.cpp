// A plain user's import of another data-base file: it takes only what he may see and change, and
// changes nothing here that is hidden or read-only for him.
#include <memory>
#include <vector>

#include "DataBaseTestKit.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "User.h"

namespace tavix::testing {
namespace {

// Merges a file changed by the administrator into a data base where a plain user is logged in, and
// checks entry by entry what came in. SetUp saves a common starting state; WriteImported opens
// that state a second time, applies a test's changes and writes them to a separate path. The test
// then logs the plain user in, calls MergeFile and looks up the ids collected while the file was
// written. That order matters: the ids exist only after WriteImported, and the rights applied are
// those of the user logged in at the merge.
class DataBaseImportRightsTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        base = AddPlainUserBase(db, db.defaultCurrency, ADate::FromYmd(2024, 0, 5));
        // WriteImported reads this state back from disk, so without the save its copy would lack
        // the accounts, categories and transactions whose ids are in base.
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        imported = folder / "Imported.lgd";
    }

    // The file to import: the data base as the administrator changed it elsewhere.
    template <typename Change> void WriteImported(Change change) {
        // A second data base opened from the saved file keeps the ids db uses, so one id names the
        // same entry on both sides. The changes reach db only through the merge.
        TDataBase administrator;
        ASSERT_EQ(administrator.Open(file), DataBaseResult::Done);
        ASSERT_TRUE(administrator.SetCurrentUser(0));
        Later();
        administrator.BeginUndoStep(kUndoEdit);
        change(administrator);
        ASSERT_EQ(administrator.SaveToStream(imported), DataBaseResult::Done);
    }

    static uint64_t Income(TDataBase& db, uint64_t account, double amount, uint64_t category = 0) {
        TTransaction income;
        income.date = ADate::FromYmd(2024, 0, 6);
        income.targetAccount = account;
        income.amountIn = amount;
        income.category = category;
        return db.AddTransaction(income);
    }

    // A missing entry, or one that is no transaction, gives -1, so a check for an amount such as 3
    // fails with a readable value instead of following a null pointer.
    static double AmountIn(TDataBase& db, uint64_t id) {
        const auto* stored = dynamic_cast<const TTransaction*>(db.FindEntry(id, kTableTransactions));
        return stored ? stored->amountIn : -1;
    }

    // The stored user refers to its name by text id, so the words come from GetText. The marker
    // text tells a lost user from one with an empty name.
    static std::u16string CurrentUserNameOf(TDataBase& db) {
        const auto* user = dynamic_cast<const TUser*>(db.FindEntry(db.currentUser, kTableGeneral));
        return user ? db.GetText(user->nameTextId) : u"<missing>";
    }

    TDataBase db;
    TPlainUserBase base;
    fs::path imported;
};

// The file changes every entry closed to Bob, books into his closed accounts and categories, and
// brings a hidden account and category of its own with entries in them; beside that it changes
// and adds what he may change. He imports it: only the open part comes in.
TEST_F(DataBaseImportRightsTest, APlainUsersImportTakesOnlyWhatHeMayChange) {
    std::vector<uint64_t> closed = base.HiddenTransactions();
    for (uint64_t id : base.ReadOnlyTransactions())
        closed.push_back(id);
    std::vector<uint64_t> bookedIntoClosed;
    uint64_t newHiddenAccount = 0, newHiddenCategory = 0, newOpen = 0, tagOnHidden = 0;
    WriteImported([&](TDataBase& administrator) {
        for (uint64_t id : closed)
            ASSERT_TRUE(StoreChanged<TTransaction>(administrator, id, kTableTransactions,
                                                   [](TTransaction& t) { t.amountIn += 1000; }));
        // Renamed and opened to everybody: neither may reach Bob's data base through his import.
        ASSERT_TRUE(StoreChanged<TAccount>(administrator, base.hiddenAccount, kTableGeneral, [](TAccount& a) {
            a.name = u"Renamed secret";
            a.SetAccess(0, 0, 0);
        }));
        ASSERT_TRUE(StoreChanged<TCategory>(administrator, base.readOnlyCategory, kTableGeneral,
                                            [](TCategory& c) { c.name = u"Renamed locked"; }));
        // These bookings carry no category, so the account alone must keep each of them out.
        for (uint64_t account :
             {base.hiddenAccount, base.readOnlyAccount, base.inHiddenGroup, base.inReadOnlyGroup})
            bookedIntoClosed.push_back(Income(administrator, account, 7));
        // Here the account is open to Bob, so the category alone must be the reason to refuse.
        // With the two bookings into the new entries below, the list reaches 4 + 3 + 1 + 1 = 9
        // ids.
        for (uint64_t category : {base.hiddenCategory, base.readOnlyCategory, base.belowHidden})
            bookedIntoClosed.push_back(Income(administrator, base.openAccount, 7, category));

        auto account = std::make_unique<TAccount>();
        account->name = u"New secret account";
        account->currencyId = base.currency;
        account->SetAccess(0, 1, 0);
        newHiddenAccount = administrator.AddEntry(account, NewEntryId());
        bookedIntoClosed.push_back(Income(administrator, newHiddenAccount, 7));
        auto category = std::make_unique<TCategory>();
        category->parentId = kRootIncome;
        category->name = u"New secret category";
        category->SetAccess(0, 1, 0);
        newHiddenCategory = administrator.AddEntry(category, NewEntryId());
        bookedIntoClosed.push_back(Income(administrator, base.openAccount, 7, newHiddenCategory));

        ASSERT_TRUE(StoreChanged<TUser>(administrator, base.plainUser, kTableGeneral,
                                        [](TUser& u) { u.name = u"Mallory"; }));
        for (uint64_t id : base.ChangeableTransactions())
            ASSERT_TRUE(StoreChanged<TTransaction>(administrator, id, kTableTransactions,
                                                   [](TTransaction& t) { t.amountIn += 1000; }));
        newOpen = Income(administrator, base.openAccount, 3);
        // Only one end of this link is closed to Bob: the category is open, the transaction
        // hidden. That must be enough to refuse the link.
        auto link = std::make_unique<TTag>(base.HiddenTransactions().front(), base.openCategory);
        tagOnHidden = administrator.AddEntry(link, NewEntryId());
    });
    // A failed ASSERT inside the lambda leaves only the lambda, not the test. The tag is the last
    // id assigned there, so a value other than 0 shows that all changes before it were made.
    ASSERT_NE(tagOnHidden, 0u);

    ASSERT_TRUE(LogInPlainUser(db, base));
    // Taken after the login but before the merge, so a difference later can only come from the
    // import.
    const std::vector<double> closedBefore = [&] {
        std::vector<double> amounts;
        for (uint64_t id : closed)
            amounts.push_back(AmountIn(db, id));
        return amounts;
    }();
    ASSERT_EQ(db.MergeFile(imported, u"", true), DataBaseResult::Done);

    for (size_t i = 0; i < closed.size(); ++i) {
        SCOPED_TRACE(closed[i]);
        EXPECT_EQ(AmountIn(db, closed[i]), closedBefore[i]) << "closed to him: not changed by his import";
    }
    for (uint64_t id : bookedIntoClosed) {
        SCOPED_TRACE(id);
        EXPECT_EQ(db.FindEntry(id, kTableTransactions), nullptr) << "not booked into what is closed to him";
    }
    EXPECT_EQ(db.FindEntry(newHiddenAccount, kTableGeneral), nullptr);
    EXPECT_EQ(db.FindEntry(newHiddenCategory, kTableGeneral), nullptr);
    EXPECT_EQ(db.FindEntry(tagOnHidden, kTableChildren), nullptr);
    // The file opened this account with SetAccess(0, 0, 0). Still hidden and under its old name,
    // it shows that neither the rights nor the name came in.
    EXPECT_TRUE(db.IsAccountHidden(base.hiddenAccount));
    EXPECT_EQ(db.GetAccountName(base.hiddenAccount), u"Secret account");
    EXPECT_EQ(db.GetCategoryName(base.readOnlyCategory), u"Locked category");

    EXPECT_EQ(CurrentUserNameOf(db), u"Bob") << "users are the administrator's to change";
    EXPECT_EQ(AmountIn(db, base.openTransaction), base.openAmount + 1000) << "what he may change comes in";
    EXPECT_EQ(AmountIn(db, base.hisTransaction), base.hisAmount + 1000) << "his own, marked, comes in too";
    EXPECT_EQ(AmountIn(db, newOpen), 3);
    // The import is an undo step of its own, which the single Undo below relies on.
    EXPECT_EQ(db.GetUndoKind(), kUndoImport);

    // The administrator's import of the same file takes all of it.
    ASSERT_TRUE(db.SetCurrentUser(0));
    // Takes Bob's partial import back first, so the second merge starts from the earlier state and
    // differs only in who runs it. The same nine bookings must now be found, so it was his rights
    // that kept them out.
    db.Undo();
    ASSERT_EQ(db.MergeFile(imported, u"", true), DataBaseResult::Done);
    for (uint64_t id : bookedIntoClosed)
        EXPECT_NE(db.FindEntry(id, kTableTransactions), nullptr);
    EXPECT_EQ(db.GetAccountName(base.hiddenAccount), u"Renamed secret");
}

// A file whose open transaction holds the text of a hidden account as its description: taken in,
// it would show Bob the hidden name.
TEST_F(DataBaseImportRightsTest, AnOpenEntryOfTheFileCannotShowHimAHiddenText) {
    const auto* hidden = dynamic_cast<const TAccount*>(db.FindEntry(base.hiddenAccount, kTableGeneral));
    ASSERT_NE(hidden, nullptr);
    // The id is read before the file is written and holds there too, since the administrator's
    // copy comes from the same saved state.
    const uint64_t secretName = hidden->nameTextId;
    uint64_t borrowing = 0, plain = 0;
    WriteImported([&](TDataBase& administrator) {
        borrowing = Income(administrator, base.openAccount, 5);
        // The counterpart without a borrowed text: it must come in, or the missing first
        // transaction would prove nothing.
        plain = Income(administrator, base.openAccount, 6);
        ASSERT_TRUE(
            StoreChanged<TTransaction>(administrator, borrowing, kTableTransactions, [&](TTransaction& t) {
                // The id makes the description refer to the account's own text, not merely to
                // equal words stored elsewhere.
                t.descriptionId = secretName;
                t.description = u"Secret account";
            }));
    });
    ASSERT_TRUE(LogInPlainUser(db, base));
    ASSERT_EQ(db.MergeFile(imported, u"", true), DataBaseResult::Done);

    // The transaction is left out as a whole, although its account is open to Bob; it does not
    // come in with an emptied description.
    EXPECT_EQ(db.FindEntry(borrowing, kTableTransactions), nullptr);
    EXPECT_NE(db.FindEntry(plain, kTableTransactions), nullptr);
    EXPECT_EQ(db.GetText(secretName), u"Secret account");
}

} // namespace
} // namespace tavix::testing
