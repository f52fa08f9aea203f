// New data bases: the file's bytes, the default content, the groups a new data base keeps, and
// the holder of the one data base.
#include <zlib.h>

#include <map>

#include "DataBaseTestKit.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

using DataBaseNewTest = DataBaseTest;

// Returns whatever was inflated even when the body is broken. EXPECT_EQ only records the failure,
// so the caller's comparison still runs and shows how far the records agree.
Bytes Inflated(const Bytes& compressed) {
    TMemoryStream memory(compressed);
    InputStream in;
    in.Attach(memory);
    TInflatedBody out;
    EXPECT_EQ(InflateBody(in, out), TInflateResult::Done);
    return out.Bytes();
}

// Checks the file region by region: 32 bytes of prefix, the header at 32 to 212, zeros up to 512,
// five text slots of 16 bytes up to 592 (512 + 5 * 16), zeros up to 1024, then the compressed
// body. A change to the size or place of one region has to be followed in all these offsets.
TEST_F(DataBaseNewTest, FileHoldsThePrefixHeaderSlotsZeroGapsAndAZlibBody) {
    TDataBase db;
    db.SetSettings(TestSettings());
    ASSERT_EQ(db.New(file), DataBaseResult::Done);
    EXPECT_FALSE(db.IsOpen()); // a new data base is written and closed; the caller opens it
    const Bytes bytes = ReadFileBytes(file);
    // ASSERT rather than EXPECT, because the reads below go up to byte 1025 and must not run past
    // a short file.
    ASSERT_GT(bytes.size(), 1026u);

    // Read as little-endian, the first four bytes are 1024, the offset at which the body starts.
    // The numbers take 8 bytes and the text 9, which gives the 17 compared here; the other 15
    // bytes up to the header at 32 must be zero.
    const Bytes prefix = {0x00, 0x04, 0x00, 0x00, 0xB8, 0x01, 0x00, 0x00, 'T',
                          'a',  'v',  'i',  'x',  ' ',  'D',  'B',  'E'};
    EXPECT_EQ(Slice(bytes, 0, 17), prefix);
    EXPECT_EQ(Slice(bytes, 17, 32), Bytes(15, 0));
    EXPECT_EQ(Slice(bytes, 212, 512), Bytes(300, 0));
    EXPECT_EQ(Slice(bytes, 592, 1024), Bytes(432, 0));

    TDataBase opened;
    ASSERT_EQ(opened.Open(file), DataBaseResult::Done);
    std::vector<TAccount> accounts;
    opened.GetAccounts(accounts, true);
    ASSERT_EQ(accounts.size(), 1u);

    // The header is compared as a whole: only the fields a new data base fills are set here, and
    // the others keep their defaults. A field that starts to be filled by New therefore fails this
    // test until it is listed.
    TDataBaseHeader expected;
    // The id can't be foretold, so it is taken from the file itself and only has to differ from 0.
    expected.dataBaseId = le::Get<uint64_t>(bytes.data() + 32);
    EXPECT_NE(expected.dataBaseId, 0u);
    expected.stamp = clock.Stamp(); // the default currency went from none to USD
    expected.reserved = 10000;
    expected.firstDayOfWeek = kLocaleFirstDay;
    expected.defaultCurrencyId = kUsDollarId;
    expected.defaultAccountId = accounts[0].header.id;
    // Months count from 0, so this is 1 February 2024, and the period ends on the 29th of that
    // leap year.
    expected.periodStart = ADate::FromYmd(2024, 1, 1);
    expected.periodEnd = ADate::FromYmd(2024, 1, 29);
    const auto header = expected.ToBytes();
    EXPECT_EQ(Slice(bytes, 32, 212), Bytes(header.begin(), header.end()));

    // Each slot is a text id of 8 bytes followed by a stamp of 8 bytes; slot 2, for example,
    // starts at 512 + 32 = 544. Slots 0 to 2 hold the custom field names, while 3 and 4 must have
    // neither id nor stamp.
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        const uint64_t textId = le::Get<uint64_t>(bytes.data() + 512 + 16 * slot);
        const uint64_t stamp = le::Get<uint64_t>(bytes.data() + 512 + 16 * slot + 8);
        EXPECT_EQ(textId, opened.textSlots[slot].textId);
        EXPECT_EQ(textId != 0, slot < 3);
        EXPECT_EQ(stamp != 0, slot < 3);
    }

    // Level 1 writes the zlib header 78 01; the stream is the store's record stream.
    EXPECT_EQ(bytes[1024], 0x78);
    EXPECT_EQ(bytes[1025], 0x01);
    EXPECT_EQ(Inflated(Slice(bytes, 1024, bytes.size())), WrittenRecords(opened));
}

// Saving without a change must be repeatable to the byte, with either value of Save's argument.
// That holds only while ids, stamps, record order and compression level all come out the same, so
// a save that advanced a stamp by itself would fail here.
TEST_F(DataBaseNewTest, OpenedAndSavedUnchangedGivesTheSameBytes) {
    {
        TDataBase db;
        ASSERT_EQ(db.New(file), DataBaseResult::Done);
    }
    const Bytes before = ReadFileBytes(file);
    TDataBase db;
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(db.SetCurrentUser(0));
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(ReadFileBytes(file), before);
    ASSERT_EQ(db.Save(false), DataBaseResult::Done);
    EXPECT_EQ(ReadFileBytes(file), before);
}

TEST_F(DataBaseNewTest, HoldsTheBuiltInCurrenciesTheMainAccountAndTheCustomFieldNames) {
    TDataBase db;
    OpenNew(db, file);

    std::vector<TCurrency> currencies;
    db.GetCurrencies(currencies, true);
    // The loop below indexes this vector by row, so a wrong count has to end the test here.
    ASSERT_EQ(currencies.size(), 169u);
    for (int row = 0; row < kBuiltInCurrencyCount; ++row) {
        SCOPED_TRACE(row);
        const TCurrency& currency = currencies[static_cast<size_t>(row)]; // ids ascend with the rows
        EXPECT_EQ(currency.header.id, BuiltInCurrencyId(row));
        EXPECT_EQ(currency.name, BuiltInCurrency(row).name);
        EXPECT_EQ(currency.symbol, BuiltInCurrency(row).code);
        EXPECT_EQ(currency.GetCode(), BuiltInCurrency(row).code);
        // Only rows 0 to 2 start as shown; the other built-in currencies are stored too, but with
        // the flag at 0.
        EXPECT_EQ(currency.shown, row < 3 ? 1 : 0);
        EXPECT_EQ(currency.builtIn, 1);
        EXPECT_EQ(currency.updateRate, 1);
        EXPECT_EQ(currency.decimals, 2);
        EXPECT_EQ(currency.symbolAfter, 0);
    }

    std::vector<TAccount> accounts;
    db.GetAccounts(accounts, true);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].name, u"Main");
    EXPECT_EQ(accounts[0].currencyId, kUsDollarId);
    EXPECT_EQ(db.defaultAccount, accounts[0].header.id);
    EXPECT_EQ(db.defaultCurrency, kUsDollarId);
    EXPECT_EQ(db.dataBaseHeader.firstDayOfWeek, kLocaleFirstDay);

    EXPECT_EQ(db.GetCustomFieldName(0), u"Custom field #1");
    EXPECT_EQ(db.GetCustomFieldName(1), u"Custom field #2");
    EXPECT_EQ(db.GetCustomFieldName(2), u"Custom field #3");
    EXPECT_EQ(db.GetCustomFieldName(3), u"");
    EXPECT_EQ(db.GetCustomFieldName(4), u"");
    EXPECT_EQ(db.GetPassword(), u"");
    // Currencies and the account; their texts are no entries.
    EXPECT_EQ(TotalEntries(db), 170u);
}

// The four years cover each branch of the leap year rule: 2024 divides by 4, 2025 does not, 2100
// divides by 100 but not by 400 and so has 28 days, and 2000 divides by 400 and has 29.
TEST_F(DataBaseNewTest, PeriodIsTheCurrentMonthByTheGregorianCalendar) {
    struct Case {
        int year;
        int lastDayOfFebruary;
    };
    for (const Case c : {Case{2024, 29}, Case{2025, 28}, Case{2100, 28}, Case{2000, 29}}) {
        SCOPED_TRACE(c.year);
        // The date must be fixed before the data base is made, since the period is derived from
        // today. Month 1 is February, so today is the 14th, well inside the expected period.
        SetFixedToday(ADate::FromYmd(static_cast<int16_t>(c.year), 1, 14));
        TDataBase db;
        OpenNew(db, file);
        EXPECT_EQ(db.periodStart, ADate::FromYmd(static_cast<int16_t>(c.year), 1, 1));
        EXPECT_EQ(db.periodEnd,
                  ADate::FromYmd(static_cast<int16_t>(c.year), 1, static_cast<int16_t>(c.lastDayOfFebruary)));
    }
}

// The copy keeps accounts but no transactions, so what was spent has to be folded into the initial
// balance: 100 less the 30 for groceries gives 70. The 5 dated 1 March 2024 lies after today and
// is left out of the sum.
TEST_F(DataBaseNewTest, KeptAccountsStartAtTodaysBalanceAndFindBuiltInCurrenciesAgain) {
    TDataBase db;
    OpenNew(db, file);
    const uint64_t main = db.defaultAccount;
    {
        // The account is moved to a currency other than the default one. As the copy below is not
        // asked to keep currencies, it shows that the account's currency id still leads to an
        // entry among the new file's built-in ones.
        ASSERT_TRUE(StoreChanged<TAccount>(db, main, kTableGeneral, [&](TAccount& account) {
            account.initialBalance = 100;
            account.currencyId = BuiltInCurrencyId(1); // EUR
        }));
    }
    AddExpense(db, u"Groceries", 30);
    TTransaction future;
    future.sourceAccount = main;
    future.amountOut = 5;
    future.date = ADate::FromYmd(2024, 2, 1);
    EXPECT_NE(db.AddTransaction(future), 0u);
    auto category = std::make_unique<TCategory>();
    category->parentId = kRootExpense;
    category->name = u"Food";
    const uint64_t food = db.AddEntry(category, NewEntryId());

    const fs::path copy = folder / "Copy.lgd";
    ASSERT_EQ(db.CreateDefaultContent(copy, {.accounts = true}), DataBaseResult::Done);
    EXPECT_FALSE(db.IsOpen());

    TDataBase made;
    ASSERT_EQ(made.Open(copy), DataBaseResult::Done);
    // The cast gives null both for a missing entry and for one of another type, so the one ASSERT
    // below covers both before the account is read.
    const auto* account = dynamic_cast<const TAccount*>(made.FindEntry(main, kTableGeneral));
    ASSERT_NE(account, nullptr);
    EXPECT_DOUBLE_EQ(account->initialBalance, 70); // the future expense is not yet part of it
    EXPECT_EQ(made.GetAccountName(main), u"Main");
    EXPECT_NE(made.FindEntry(BuiltInCurrencyId(1), kTableGeneral), nullptr);
    EXPECT_EQ(made.EntryCount(kTableTransactions), 0u);
    EXPECT_EQ(made.FindEntry(food, kTableGeneral), nullptr);
    EXPECT_EQ(made.dataBaseHeader.defaultAccountId, 0u); // no new account was made to select
}

// Entries are made read-only, hidden and owned by Ann, then copied without the users. Ann is not
// in the copy, so an owner left on an entry would name a user who doesn't exist there; the owner
// and both flags must come out as 0.
TEST_F(DataBaseNewTest, KeptCategoriesLoseTheirTagLinksAndUnkeptUsersFreeEveryEntry) {
    TDataBase db;
    OpenNew(db, file);
    auto addCategory = [&](uint64_t root, const char16_t* name, uint64_t owner, uint8_t hidden) {
        auto category = std::make_unique<TCategory>();
        category->parentId = root;
        category->name = name;
        category->SetAccess(1, hidden, owner);
        return db.AddEntry(category, NewEntryId());
    };
    auto user = std::make_unique<TUser>();
    user->name = u"Ann";
    const uint64_t ann = db.AddEntry(user, NewEntryId());
    std::vector<uint64_t> kept;
    // One item goes under each root, in this order. The transaction below uses kept[1], the item
    // under kRootTags, so a root put in front of it would change what gets tagged.
    for (uint64_t root : {kRootExpense, kRootTags, kRootFamilyMembers, kRootPayees, kRootProjects,
                          kRootEvents, kRootBudgets, kRootLoans})
        kept.push_back(addCategory(root, u"Item", ann, 1));
    TTransaction tagged;
    tagged.sourceAccount = db.defaultAccount;
    tagged.tags = {kept[1]};
    EXPECT_NE(db.AddTransaction(tagged), 0u);
    // Makes sure that tagging did create a link. Without this, the count of 0 expected in the copy
    // would prove nothing.
    ASSERT_GT(db.EntryCount(kTableChildren), 0u);

    const fs::path copy = folder / "Copy.lgd";
    ASSERT_EQ(db.CreateDefaultContent(copy, {.currencies = true, .categories = true}), DataBaseResult::Done);
    TDataBase made;
    ASSERT_EQ(made.Open(copy), DataBaseResult::Done);
    for (uint64_t id : kept) {
        const TBaseEntry* entry = made.FindEntry(id, kTableGeneral);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->header.owner, 0u);
        EXPECT_EQ(entry->header.hidden, 0);
        EXPECT_EQ(entry->header.readOnly, 0);
    }
    EXPECT_EQ(made.FindEntry(ann, kTableGeneral), nullptr);
    EXPECT_EQ(made.EntryCount(kTableChildren), 0u);
    EXPECT_EQ(made.EntryCount(kTableTransactions), 0u);
}

// A plain user's new data base copied from the shared one opens without a password, every entry
// free: what is hidden from him in the shared one, by its own flag or through its parent or group,
// is not in it. Every name hidden from him holds "Secret".
TEST_F(DataBaseNewTest, APlainUsersCopyKeepsOnlyWhatHeMaySee) {
    // The three cases separate two influences: who is logged in decides which hidden entries go
    // along, and the users flag decides whether user entries go along at all.
    struct Case {
        const char* name;
        bool plainUser;
        bool users;
    };
    const Case cases[] = {
        {"plain user, users kept", true, true},
        {"plain user, users not kept", true, false},
        {"administrator", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataBase db;
        OpenNew(db, file);
        const TPlainUserBase base = AddPlainUserBase(db, db.defaultCurrency, ADate::FromYmd(2024, 0, 5));
        auto addCurrency = [&](const char16_t* name) {
            auto currency = std::make_unique<TCurrency>();
            currency->name = name;
            currency->SetAccess(0, 1, 0);
            return db.AddEntry(currency, NewEntryId());
        };
        // Both currencies are hidden, but only one is used by an account the plain user can see.
        // That one must be copied with the account, which is why its name lacks the word "Secret"
        // the name check looks for; the unused one must stay behind.
        const uint64_t unusedCoin = addCurrency(u"Secret coin");
        const uint64_t countedCoin = addCurrency(u"Counted coin");
        // Works on a copy of the stored account and stores it back under the same id. Its texts
        // are fetched first, so that the account is stored with its name and not only with the new
        // currency.
        auto shared = std::make_unique<TAccount>(
            static_cast<const TAccount&>(*db.FindEntry(base.openAccount, kTableGeneral)));
        shared->GetStrings(db);
        shared->currencyId = countedCoin;
        ASSERT_TRUE(db.StoreEntry(shared));
        auto carol = std::make_unique<TUser>();
        carol->name = u"Secret Carol";
        carol->SetAccess(0, 1, 0);
        const uint64_t hiddenUser = db.AddEntry(carol, NewEntryId());
        // The log-in comes after all entries have been added, so the set-up is the same in each
        // case and only the copying runs as the plain user.
        if (c.plainUser) {
            ASSERT_TRUE(LogInPlainUser(db, base));
        }

        // Each account he keeps starts at the balance he sees today, one he may only read too.
        std::vector<TAccount> seen;
        // The balances must be read before the copy is made, because CreateDefaultContent leaves
        // db closed.
        db.QueryAccounts(seen, 0, true, ADate::Today());
        std::map<uint64_t, double> balances;
        for (const TAccount& account : seen)
            balances[account.header.id] = account.balance;

        const fs::path copy = folder / "Copy.lgd";
        ASSERT_EQ(db.CreateDefaultContent(
                      copy, {.currencies = true, .accounts = true, .categories = true, .users = c.users}),
                  DataBaseResult::Done);
        TDataBase made;
        ASSERT_EQ(made.Open(copy), DataBaseResult::Done);
        const auto kept = [&](uint64_t id) { return made.FindEntry(id, kTableGeneral) != nullptr; };

        for (uint64_t id : {base.hiddenAccount, base.inHiddenGroup, base.hiddenGroup, base.hiddenCategory,
                            base.hiddenParent, base.belowHidden, base.hiddenFamilyMember, base.hiddenPayee,
                            base.hiddenProject, unusedCoin})
            EXPECT_EQ(kept(id), !c.plainUser) << id;
        // The hidden user is kept in the administrator's case alone: one plain case hides him, and
        // the other keeps no users either.
        EXPECT_EQ(kept(hiddenUser), !c.plainUser && c.users);
        // What he sees stays, read-only or not, and so does the currency his account counts in.
        for (uint64_t id : {base.openAccount, base.hisAccount, base.readOnlyAccount, base.inReadOnlyGroup,
                            base.readOnlyGroup, base.openCategory, base.readOnlyCategory, base.belowReadOnly,
                            base.openPayee, base.readOnlyProject, countedCoin})
            EXPECT_TRUE(kept(id)) << id;
        EXPECT_EQ(kept(base.plainUser), c.users);
        for (uint64_t id : {base.openAccount, base.readOnlyAccount, base.inReadOnlyGroup}) {
            const auto* account = dynamic_cast<const TAccount*>(made.FindEntry(id, kTableGeneral));
            ASSERT_NE(account, nullptr);
            EXPECT_DOUBLE_EQ(account->initialBalance, balances[id]) << id;
        }

        // The administrator's copy rightly holds the "Secret" names, so the search through the
        // names is for the plain user's cases only.
        if (!c.plainUser) continue;
        std::vector<TAccount> accounts;
        made.GetAccounts(accounts, true);
        std::vector<TCategory> categories;
        CollectCategories(made, categories, true);
        std::vector<TCurrency> currencies;
        made.GetCurrencies(currencies, true);
        std::vector<std::u16string> names;
        for (const TAccount& account : accounts)
            names.push_back(account.name);
        for (const TCategory& category : categories)
            names.push_back(category.name);
        for (const TCurrency& currency : currencies)
            names.push_back(currency.name);
        for (const std::u16string& name : names)
            EXPECT_EQ(name.find(u"Secret"), std::u16string::npos) << std::string(name.begin(), name.end());
    }
}

// With no data base open there is nothing to copy from. The call must fail before it creates the
// target, so that no empty or partial file is left behind.
TEST_F(DataBaseNewTest, MakingContentNeedsAnOpenDataBase) {
    TDataBase db;
    EXPECT_EQ(db.CreateDefaultContent(file, {}), DataBaseResult::FileError);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(DataBaseNewTest, FirstDayOfWeekAdvancesTheHeaderStampEvenWhenUnchanged) {
    TDataBase db;
    OpenNew(db, file);
    const uint64_t before = db.dataBaseHeader.stamp;
    // Passes the value already in force, so the stamp moves because of the call itself and not
    // because of a difference.
    db.SetFirstDayOfWeek(db.dataBaseHeader.firstDayOfWeek);
    EXPECT_GT(db.dataBaseHeader.stamp, before);
}

// The holder outlives a single test, so each test gives it up at the end. It is released before
// the base class cleans up, while the fixture that the open data base was made under is still in
// place.
class DataBaseHolderTest : public DataBaseTest {
protected:
    void TearDown() override {
        ReleaseDataBaseHolder();
        DataBaseTest::TearDown();
    }
};

TEST_F(DataBaseHolderTest, FirstCallMakesAClosedDataBaseThatLaterCallsReturn) {
    // Drops a holder that may be left from elsewhere, since the test is about the call that finds
    // none.
    ReleaseDataBaseHolder();
    TDataBase* db = GetDataBase();
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_TRUE(db->FileName().empty());
    EXPECT_EQ(GetDataBase(), db);
}

// The expense exists only in memory when the holder is replaced. The file is compared after the
// replacement and again after the release, since either step could write it by mistake.
TEST_F(DataBaseHolderTest, ReplacingTheHolderClosesTheOpenDataBaseWithoutSaving) {
    TDataBase* db = CreateDataBaseHolder();
    OpenNew(*db, file);
    const Bytes saved = ReadFileBytes(file);
    AddExpense(*db, u"Never saved", 1);
    // From here on db must not be used; the checks go through the new pointer and the file.
    TDataBase* replaced = CreateDataBaseHolder();
    EXPECT_FALSE(replaced->IsOpen());
    EXPECT_EQ(GetDataBase(), replaced);
    EXPECT_EQ(ReadFileBytes(file), saved);
    ReleaseDataBaseHolder();
    EXPECT_EQ(ReadFileBytes(file), saved);
}

} // namespace
} // namespace tavix::testing
