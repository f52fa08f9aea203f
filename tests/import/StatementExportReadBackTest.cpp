// An export of several accounts read back through the program's own import into a new data base,
// and the CSV through the CSV reader and Python's csv module: under the C locale and once more
// under a locale whose decimal mark is a comma.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "CsvReader.h"
#include "DuplicateRule.h"
#include "ImportFixture.h"
#include "ImportTestSupport.h"
#include "StatementCommit.h"
#include "StatementConversion.h"
#include "StatementExport.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// The process's locale for the test, as the program sets the user's at start.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
        set_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    bool Set() const { return set_; }

private:
    std::string before_;
    bool set_ = false;
};

// Texts a bank statement or a user may hold that a file format or a spreadsheet can trip over.
const char16_t* const kHostileTexts[] = {
    u"=1+2",
    u"@SUM(A1:A9)",
    u"+49 30 1234",
    u"-minus first",
    u"Say \"hi\", then go",
    u"semi;colon",
    u"\u0141\u00F3d\u017A \u4E2D\u6587 \U0001F600",
    u"'quoted already",
    u"^caret",
    u"!Type:Bank",
};

// One stored transaction as the other data base must hold it: by names, not ids.
using Seen = std::tuple<int32_t, std::u16string, std::u16string, double, double, std::u16string,
                        std::u16string, std::u16string, int, std::u16string, bool>;

class StatementExportReadBack : public ImportFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        locale_ = std::make_unique<ProcessLocale>(GetParam());
        if (!locale_->Set())
            GTEST_SKIP() << "the locale " << GetParam() << " cannot be set here (locale-gen " << GetParam()
                         << ")";
        auto wallet = std::make_unique<tavix::TAccount>();
        wallet->name = u"D";
        wallet->currencyId = eur;
        wallet->icon = 607; // a wallet: cash
        d = db.AddEntry(wallet, tavix::NewEntryId());
        salary = AddCategory(tavix::kRootIncome, u"Salary");
        market = AddCategory(food, u"Market");
    }
    void TearDown() override {
        locale_.reset();
        ImportFixture::TearDown();
    }

    void Add(tavix::TTransaction t) { ASSERT_NE(db.AddTransaction(t), 0u); }

    // Four accounts: expenses, an income, transfers in one currency and across two, a split with
    // a transfer part, a check number, every status, a payee named like the opening-balance mark,
    // and the hostile texts as descriptions.
    void Fill() {
        tavix::TTransaction apples =
            MakeTransaction(20500, a, 0, 12.5, 0, food, shop, u"Apples", tavix::kTransactionCleared);
        apples.customText2 = u"101";
        Add(apples);
        Add(MakeTransaction(20501, 0, a, 0, 1000, salary, 0, u"March pay", tavix::kTransactionUncleared));
        Add(MakeTransaction(20502, a, b, 40, 40, 0, 0, u"To savings", tavix::kTransactionReconciled));
        Add(MakeTransaction(20503, a, c, 100, 110, 0, 0, u"Dollars", tavix::kTransactionCleared));
        const uint64_t opening = AddCategory(tavix::kRootPayees, u"Opening Balance");
        Add(MakeTransaction(20504, d, 0, 5, 0, food, opening, u"Not the start", tavix::kTransactionCleared));
        int day = 20505;
        for (const char16_t* text : kHostileTexts)
            Add(MakeTransaction(day++, b, 0, 1.25, 0, market, 0, text, tavix::kTransactionUncleared));

        tavix::TSplit split;
        split.date = tavix::ADate{20520};
        split.status = tavix::kTransactionCleared;
        split.description = u"Weekly shop";
        split.parts.push_back(MakeTransaction(20520, b, 0, 30, 0, food, shop, u"Bread", 1));
        split.parts.push_back(MakeTransaction(20520, b, 0, 20, 0, market, shop, u"Fish", 1));
        split.parts.push_back(MakeTransaction(20520, b, a, 10, 10, 0, shop, u"Back to A", 1));
        ASSERT_TRUE(db.AddSplit(split));
    }

    std::vector<tavix::TTransaction> Stored(tavix::TTavixDB& from) {
        std::vector<tavix::TTransaction> all;
        from.GetTransactions(all, false);
        for (tavix::TTransaction& t : all)
            t.GetStrings(from);
        return all;
    }

    std::multiset<Seen> Seens(tavix::TTavixDB& from) {
        std::multiset<Seen> seen;
        const auto name = [&](uint64_t account) {
            const tavix::TBaseEntry* entry = from.FindEntry(account, tavix::kTableGeneral);
            return entry ? from.GetText(static_cast<const tavix::TAccount&>(*entry).nameTextId) : u"";
        };
        for (const tavix::TTransaction& t : Stored(from))
            seen.emplace(t.date.count, name(t.sourceAccount), name(t.targetAccount), t.amountOut, t.amountIn,
                         CategoryPath(from, t.category), CategoryPath(from, t.payee), t.description.Str(),
                         t.status, t.customText2.Str(), t.splitId != 0);
        return seen;
    }

    std::filesystem::path TempFile(const char* name) {
        return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name);
    }

    // The bytes of a QIF file read through the program's own reader.
    void ParseQifBytes(const std::string& bytes, QifContent& content) {
        const auto path = TempFile("readback.qif");
        std::ofstream(path, std::ios::binary) << bytes;
        StatementOptions options;
        options.today = Today();
        ASSERT_EQ(ParseQifFile(path, options, content), StatementResult::Ok);
        std::filesystem::remove(path);
    }

    // The bytes of a QIF export read back through the program's own import into a new data base
    // with the four accounts under their names and nothing else, every candidate added.
    void ReadBackQif(const std::string& bytes, tavix::TTavixDB& back) {
        QifContent content;
        ASSERT_NO_FATAL_FAILURE(ParseQifBytes(bytes, content));

        back.BeginUndoStep(tavix::kUndoAdd);
        std::map<std::u16string, uint64_t> accounts;
        const uint64_t euro = AddCurrencyTo(back, u"Euro"), dollar = AddCurrencyTo(back, u"US Dollar");
        ASSERT_TRUE(back.SetExRate(euro, dollar, 1.1));
        for (const auto& [name, currency] :
             {std::pair{u"A", euro}, std::pair{u"B", euro}, std::pair{u"C", dollar}, std::pair{u"D", euro}}) {
            auto account = std::make_unique<tavix::TAccount>();
            account->name = name;
            account->currencyId = currency;
            accounts[name] = back.AddEntry(account, tavix::NewEntryId());
        }
        std::vector<tavix::TAccount> list;
        back.GetAccounts(list, true);
        TQifBooking booking;
        for (const ImportTransactionInfo& record : content.records)
            if (booking.BlockAccount(record.StatementAccount) == 0)
                booking.blocks.emplace_back(record.StatementAccount, accounts.at(record.StatementAccount));
        TQifChoices choices;
        choices.checkNumber = kChoiceCustomText2;
        choices.payee = kChoicePayee;
        choices.skipOpeningBalance = true;
        TPendingPaths paths(back);
        std::vector<TImportCandidate> candidates;
        BuildQifCandidates(content.records, booking, choices, TAccountNames(list), back, paths, candidates);
        for (const TImportCandidate& candidate : candidates)
            EXPECT_TRUE(candidate.selected) << S(candidate.transaction.description.Str());
        (void)CommitCandidates(back, paths, candidates);
    }

    std::unique_ptr<ProcessLocale> locale_;
    uint64_t d = 0, salary = 0, market = 0;
};

TEST_P(StatementExportReadBack, QifOfFourAccountsComesBackWholeInANewDataBase) {
    Fill();
    const std::multiset<Seen> before = Seens(db);
    const std::vector<ExportLine> lines = MakeExportLines(db, Stored(db), {});
    const std::u16string text = WriteStatement(lines, {});
    EXPECT_EQ(text.find(u"CU\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"!Account\r\nND\r\nTCash\r\n^\r\n!Type:Cash\r\n"), std::u16string::npos)
        << "each account under its own kind";
    EXPECT_NE(text.find(u"!Account\r\nNA\r\nTBank\r\n^\r\n!Type:Bank\r\n"), std::u16string::npos);

    for (const int32_t encoding : {kEncodingUtf8, kEncodingUtf16Le, kEncodingUtf16Be}) {
        SCOPED_TRACE(encoding);
        std::string bytes;
        ASSERT_TRUE(EncodeStatement(text, encoding, "windows-1252", bytes));
        tavix::TTavixDB back;
        ReadBackQif(bytes, back);

        const std::multiset<Seen> after = Seens(back);
        EXPECT_EQ(after.size(), before.size());
        for (const Seen& seen : before)
            EXPECT_EQ(after.count(seen), before.count(seen))
                << S(std::get<7>(seen)) << " " << std::get<3>(seen) << " " << std::get<4>(seen);
        // The split's parts stay one split.
        std::set<uint64_t> splits;
        for (const tavix::TTransaction& t : Stored(back))
            if (t.splitId != 0) splits.insert(t.splitId);
        EXPECT_EQ(splits.size(), 1u);
    }
}

// Names that hold the marks of a QIF value (":" between levels, "/" before a class, a backslash),
// long texts in several scripts, zero and negative amounts: the file the program writes gives the
// same transactions back, each under the same names, not under levels or classes made of them.
TEST_P(StatementExportReadBack, QifKeepsNamesThatHoldPathAndClassMarks) {
    const uint64_t fuel = AddCategory(tavix::kRootExpense, u"Car/Fuel");
    const uint64_t ab = AddCategory(tavix::kRootTransactions, u"A:B");
    const uint64_t bath = AddCategory(ab, u"K\u00FCche\\Bad\\");
    const uint64_t slash = AddCategory(fuel, u"x\\/y");
    const uint64_t bracket = AddCategory(tavix::kRootExpense, u"[2025] Urlaub");
    const uint64_t dentist = AddCategory(tavix::kRootPayees, u"Dr. \u00D6lz: Zahnarzt");
    std::u16string longText;
    // QIF lines are trimmed, so the text ends in a letter.
    while (longText.size() < 600)
        longText += u"\u00DCberweisung \u00C4\u00D6\u00DC\u00DF \u4E2D\u6587 \U0001F600 ";
    longText += u"Ende";

    tavix::TTransaction big =
        MakeTransaction(20500, a, 0, 1234.56, 0, fuel, dentist, longText, tavix::kTransactionCleared);
    big.customText2 = u"4711";
    Add(big);
    Add(MakeTransaction(20501, 0, a, 0, 0, ab, 0, u"Nothing paid", tavix::kTransactionUncleared));
    Add(MakeTransaction(20502, a, 0, -20, 0, bath, dentist, u"Refund as a negative expense",
                        tavix::kTransactionCleared));
    // A QIF line names a transfer's account or a category, not both.
    Add(MakeTransaction(20503, a, b, 40.1, 40.1, 0, 0, u"To savings", tavix::kTransactionReconciled));
    Add(MakeTransaction(20504, a, 0, 0.01, 0, slash, 0, u"A cent", tavix::kTransactionCleared));
    Add(MakeTransaction(20504, b, 0, 99, 0, bracket, 0, u"Not a transfer", tavix::kTransactionCleared));
    tavix::TSplit split;
    split.date = tavix::ADate{20505};
    split.status = tavix::kTransactionCleared;
    split.description = u"Weekly: shop/market";
    split.parts.push_back(MakeTransaction(20505, b, 0, 30, 0, fuel, dentist, u"Fuel", 1));
    split.parts.push_back(MakeTransaction(20505, b, 0, 20.5, 0, bath, dentist, u"Bath", 1));
    split.parts.push_back(MakeTransaction(20505, b, 0, 7, 0, bracket, dentist, u"Trip", 1));
    split.parts.push_back(MakeTransaction(20505, b, a, 10, 10, 0, dentist, u"Back to A", 1));
    ASSERT_TRUE(db.AddSplit(split));

    // Line by line as each account sees it; a split's id and notes are the data base's own.
    const auto seen = [](std::vector<ExportLine> lines) {
        std::multiset<std::tuple<DayCount, std::u16string, std::u16string, std::u16string, std::u16string,
                                 std::u16string, std::u16string, int, bool, std::u16string>>
            all;
        for (const ExportLine& l : lines)
            all.emplace(l.date, l.account, l.transferAccount, PlainAmount(l.amount), l.category, l.payee,
                        l.description, l.status, l.split != 0, l.checkNumber);
        return all;
    };
    const std::vector<ExportLine> lines = MakeExportLines(db, Stored(db), {a, b});
    const std::u16string text = WriteStatement(lines, {});
    std::string bytes;
    ASSERT_TRUE(EncodeStatement(text, kEncodingUtf8, "windows-1252", bytes));
    tavix::TTavixDB back;
    ReadBackQif(bytes, back);

    EXPECT_EQ(seen(MakeExportLines(back, Stored(back), {})), seen(lines));
    // The names themselves, not only paths that read alike.
    std::vector<tavix::TBaseEntry*> entries;
    back.ListEntries(tavix::kTypeCategory, tavix::kTableGeneral, entries);
    std::multiset<std::u16string> names;
    for (const tavix::TBaseEntry* entry : entries)
        names.insert(back.GetText(static_cast<const tavix::TCategory&>(*entry).nameTextId));
    for (const char16_t* name :
         {u"Car/Fuel", u"A:B", u"K\u00FCche\\Bad\\", u"x\\/y", u"Dr. \u00D6lz: Zahnarzt", u"[2025] Urlaub"})
        EXPECT_TRUE(names.contains(name)) << S(name);
    for (const char16_t* level : {u"Car", u"Fuel", u"A", u"B", u"Dr. \u00D6lz", u"x\\", u"y"})
        EXPECT_FALSE(names.contains(level)) << S(level);
    std::vector<tavix::TTransaction> stored = Stored(back);
    const auto bigBack = std::find_if(stored.begin(), stored.end(),
                                      [](const tavix::TTransaction& t) { return t.amountOut == 1234.56; });
    ASSERT_NE(bigBack, stored.end());
    EXPECT_EQ(bigBack->description.Str(), longText);
    EXPECT_EQ(bigBack->customText2.Str(), u"4711");
}

// A transfer names its other account; where the data base has no account of that name, the
// import says so instead of booking an expense without a word.
TEST_P(StatementExportReadBack, ATransferToAnAccountFoundNowhereIsMarked) {
    QifContent content;
    ParseQifText(u"!Account\r\nNA\r\nTBank\r\n^\r\n!Type:Bank\r\nD03/01/2026\r\nT-40.00\r\nL[Gone]\r\n^\r\n"
                 u"D03/02/2026\r\nT-5.00\r\nL[B]\r\n^\r\nD03/03/2026\r\nT-6.00\r\nL[A]\r\n^\r\n",
                 Options(u"MM/dd/yyyy"), content);
    TQifBooking booking;
    booking.blocks = {{u"A", a}};
    TPendingPaths paths(db);
    std::vector<TImportCandidate> candidates;
    BuildQifCandidates(content.records, booking, {}, TAccountNames(Accounts()), db, paths, candidates);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].missingAccount, u"Gone");
    EXPECT_FALSE(candidates[0].selected);
    EXPECT_EQ(candidates[0].transaction.sourceAccount, a);
    EXPECT_EQ(candidates[0].transaction.targetAccount, 0u);
    EXPECT_TRUE(candidates[1].missingAccount.empty()) << "B is an account of the data base";
    EXPECT_EQ(candidates[1].transaction.targetAccount, b);
    EXPECT_EQ(candidates[2].missingAccount, u"A") << "a transfer from the account to itself";
    EXPECT_TRUE(candidates[2].transferToItself);
    EXPECT_FALSE(candidates[0].transferToItself) << "Gone is no account at all";
    EXPECT_EQ(candidates[2].transaction.targetAccount, 0u);
}

// Account names that hold brackets, as the export writes them between its own brackets, read
// back as the accounts they name: the transfer is booked, not left unchecked as an unknown account.
TEST_P(StatementExportReadBack, TransferAccountsNamedWithBracketsReadBack) {
    const char16_t* const names[] = {u"Depot [2]", u"[Savings] Kids", u"Savings] Kids",
                                     u"Fund ]x[",  u"A]/B",           u"x/y]"};
    std::map<std::u16string, uint64_t> accounts;
    int day = 20600;
    for (const char16_t* name : names) {
        accounts[name] = AddAccount(name, eur);
        Add(MakeTransaction(day++, a, accounts[name], 5, 5, 0, 0, name, tavix::kTransactionCleared));
    }
    const std::u16string text = WriteStatement(MakeExportLines(db, Stored(db), {a}), {});
    QifContent content;
    ParseQifText(text, Options(u"MM/dd/yyyy"), content);
    TQifBooking booking;
    booking.blocks = {{u"A", a}};
    TPendingPaths paths(db);
    std::vector<TImportCandidate> candidates;
    BuildQifCandidates(content.records, booking, {}, TAccountNames(Accounts()), db, paths, candidates);
    ASSERT_EQ(candidates.size(), std::size(names));
    for (const TImportCandidate& candidate : candidates) {
        const std::u16string name = candidate.transaction.description.Str();
        SCOPED_TRACE(S(name));
        EXPECT_TRUE(candidate.missingAccount.empty()) << S(candidate.missingAccount);
        EXPECT_TRUE(candidate.selected);
        EXPECT_EQ(candidate.transaction.targetAccount, accounts[name]);
    }
}

// A memo over two lines goes out as one QIF line and, read back into the same data base, finds its
// stored transaction: the import offers none of them again.
TEST_P(StatementExportReadBack, MemosOverTwoLinesAreFoundAsDuplicatesWhenReadBack) {
    const char16_t* const memos[] = {u"Rent\r\nMarch", u"Rent\nApril", u"Rent\rMay", u"Two\r\n\r\nbreaks",
                                     u"Windows\r\nand\nLinux"};
    int day = 20700;
    for (const char16_t* memo : memos)
        Add(MakeTransaction(day++, a, 0, 700, 0, food, shop, memo, tavix::kTransactionCleared));
    tavix::TSplit split;
    split.date = tavix::ADate{day};
    split.status = tavix::kTransactionCleared;
    // Read back, the split's memo is every part's notes.
    split.description = u"Weekly\r\nshop";
    split.parts.push_back(MakeTransaction(day, a, 0, 30, 0, food, shop, u"Bread\nand butter", 1));
    split.parts.push_back(MakeTransaction(day, a, 0, 20, 0, market, shop, u"Fish", 1));
    ASSERT_TRUE(db.AddSplit(split));

    const std::u16string text = WriteStatement(MakeExportLines(db, Stored(db), {a}), {});
    EXPECT_NE(text.find(u"\r\nMRent March\r\n"), std::u16string::npos) << "one blank for CR LF";
    EXPECT_NE(text.find(u"\r\nMTwo  breaks\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\r\nMWeekly shop\r\n"), std::u16string::npos);
    ExportOptions tabbed;
    tabbed.format = ExportFormat::Text;
    EXPECT_NE(WriteStatement(MakeExportLines(db, Stored(db), {a}), tabbed).find(u"\tRent March\t"),
              std::u16string::npos)
        << "the text export writes a line break as the QIF export does";
    std::string bytes;
    ASSERT_TRUE(EncodeStatement(text, kEncodingUtf8, "windows-1252", bytes));
    QifContent content;
    ASSERT_NO_FATAL_FAILURE(ParseQifBytes(bytes, content));

    TQifBooking booking;
    booking.blocks = {{u"A", a}};
    TQifChoices choices;
    choices.payee = kChoicePayee;
    TPendingPaths paths(db);
    std::vector<TImportCandidate> candidates;
    BuildQifCandidates(content.records, booking, choices, TAccountNames(Accounts()), db, paths, candidates);
    ASSERT_EQ(candidates.size(), std::size(memos) + 2);
    ASSERT_TRUE(MarkDuplicates(db, eur, candidates));
    for (const TImportCandidate& candidate : candidates) {
        SCOPED_TRACE(S(candidate.transaction.description.Str()));
        EXPECT_TRUE(candidate.duplicate);
        EXPECT_FALSE(candidate.selected);
    }
}

// A statement whose split transactions carry memos (the transaction's M line and each part's E
// line), imported twice into one data base: the second time every part is found and nothing is
// offered again. The program's own export of what was stored reads back the same way, and both
// times a split's memo arrives as every part's notes, whatever notes the stored parts hold.
TEST_P(StatementExportReadBack, SplitsWithMemosAreFoundWhenImportedAgain) {
    const std::u16string statement = u"!Type:Bank\r\n"
                                     u"D03/05/2026\r\nT-60.00\r\nPShop\r\nMWeekly shop\r\n"
                                     u"Sfood\r\nEBread\r\n$-40.00\r\nSfood:Market\r\nEFish\r\n$-15.00\r\n"
                                     u"S[B]\r\nEBack to B\r\n$-5.00\r\n^\r\n"
                                     u"D03/06/2026\r\nT-30.00\r\nMNo part memo\r\n"
                                     u"Sfood\r\n$-10.00\r\nSfood:Market\r\n$-20.00\r\n^\r\n"
                                     u"D03/07/2026\r\nT-9.00\r\nSfood\r\nEOnly parts\r\n$-4.00\r\n"
                                     u"Sfood\r\nEspeak\r\n$-5.00\r\n^\r\n";
    TQifChoices choices;
    choices.payee = kChoicePayee;
    // The statement's records as candidates, checked unless the data base already holds them.
    const auto candidatesOf = [&](const std::u16string& text, TPendingPaths& paths) {
        QifContent content;
        ParseQifText(text, Options(u"MM/dd/yyyy"), content);
        TQifBooking booking;
        booking.defaultAccount = a;
        booking.blocks = {{u"A", a}};
        std::vector<TImportCandidate> candidates;
        BuildQifCandidates(content.records, booking, choices, TAccountNames(Accounts()), db, paths,
                           candidates);
        EXPECT_TRUE(MarkDuplicates(db, eur, candidates));
        return candidates;
    };

    {
        TPendingPaths paths(db);
        std::vector<TImportCandidate> first = candidatesOf(statement, paths);
        ASSERT_EQ(first.size(), 7u);
        for (const TImportCandidate& candidate : first)
            EXPECT_TRUE(candidate.selected) << S(candidate.transaction.description.Str());
        EXPECT_EQ(CommitCandidates(db, paths, first).added, 7u);
    }
    std::vector<tavix::TTransaction> stored = Stored(db);
    std::set<uint64_t> splits;
    for (const tavix::TTransaction& t : stored) {
        SCOPED_TRACE(S(t.description.Str()));
        ASSERT_NE(t.splitId, 0u);
        splits.insert(t.splitId);
        EXPECT_TRUE(t.comment.Str() == u"Weekly shop" || t.comment.Str() == u"No part memo" ||
                    t.comment.Str().empty());
    }
    EXPECT_EQ(splits.size(), 3u);

    const auto allFound = [&](const std::u16string& text, const char* what) {
        SCOPED_TRACE(what);
        TPendingPaths paths(db);
        const std::vector<TImportCandidate> again = candidatesOf(text, paths);
        ASSERT_EQ(again.size(), 7u);
        for (const TImportCandidate& candidate : again) {
            SCOPED_TRACE(
                S(candidate.transaction.description.Str() + u" / " + candidate.transaction.comment.Str()));
            EXPECT_TRUE(candidate.duplicate);
            EXPECT_FALSE(candidate.selected);
        }
    };
    allFound(statement, "the same statement");
    const std::u16string exported = WriteStatement(MakeExportLines(db, Stored(db), {a}), {});
    EXPECT_NE(exported.find(u"\r\nMWeekly shop\r\n"), std::u16string::npos) << S(exported);
    EXPECT_NE(exported.find(u"\r\nEFish\r\n"), std::u16string::npos);
    allFound(exported, "the export of what was stored");
}

// A transfer that the other account's block lists first, as a whole transaction, and the split
// of this account then lists as its part: the one candidate the two make is the split's part and
// brings the split's memo to the stored split.
TEST_P(StatementExportReadBack, ATransferPartListedFirstByTheOtherAccountKeepsTheSplitsMemo) {
    QifContent content;
    ParseQifText(u"!Account\r\nNB\r\nTBank\r\n^\r\n!Type:Bank\r\nD03/05/2026\r\nT10.00\r\nL[A]\r\n^\r\n"
                 u"!Account\r\nNA\r\nTBank\r\n^\r\n!Type:Bank\r\nD03/05/2026\r\nT-10.00\r\nMRent share\r\n"
                 u"S[B]\r\nERent\r\n$-10.00\r\n^\r\n",
                 Options(u"MM/dd/yyyy"), content);
    TQifBooking booking;
    booking.blocks = {{u"B", b}, {u"A", a}};
    TPendingPaths paths(db);
    std::vector<TImportCandidate> candidates;
    BuildQifCandidates(content.records, booking, {}, TAccountNames(Accounts()), db, paths, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_NE(candidates[0].transaction.splitId, 0u);
    EXPECT_EQ(CommitCandidates(db, paths, candidates).added, 1u);
    const std::vector<tavix::TTransaction> stored = Stored(db);
    ASSERT_EQ(stored.size(), 1u);
    const tavix::TBaseEntry* split = db.FindEntry(stored[0].splitId, tavix::kTableGeneral);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->header.typeCode, tavix::kTypeSplit);
    EXPECT_EQ(db.GetText(static_cast<const tavix::TSplit&>(*split).descriptionId), u"Rent share");
}

TEST_P(StatementExportReadBack, CsvReadsBackThroughTheReaderAndPythonsStrictCsv) {
    Fill();
    const std::vector<ExportLine> lines = MakeExportLines(db, Stored(db), {});
    ExportOptions options;
    options.format = ExportFormat::Csv;
    options.datePattern = u"dd.MM.yy";
    options.formats.DecimalSeparator = u',';
    options.separator = u';';
    const std::u16string text = WriteStatement(lines, options);
    for (const char16_t* hostile : {u"=1+2", u"@SUM(A1:A9)", u"+49 30 1234", u"-minus first"})
        EXPECT_NE(text.find(u"\"'" + std::u16string(hostile) + u"\""), std::u16string::npos) << S(hostile);

    // The program's own reader: every text as it was, every amount and date.
    CsvRows rows;
    uint32_t fieldCount = 0;
    ASSERT_TRUE(CutCsvRows(text, u';', rows, fieldCount));
    ASSERT_EQ(rows.size(), lines.size() + 1);
    EXPECT_EQ(fieldCount, 12u);
    const std::vector<int32_t> roles = {kRoleDate,     kRoleAccount, kRoleNone,         kRoleDescription,
                                        kRoleCategory, kRoleNone,    kRoleFamilyMember, kRoleNone,
                                        kRoleNone,     kRoleAmount,  kRoleNone,         kRoleNotes};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(S(lines[i].description));
        double running = 0;
        ImportTransactionInfo record;
        ASSERT_TRUE(CsvRowToRecord(rows[i + 1], roles, u"dd.MM.yyyy", u',', options.formats, Today(), running,
                                   record));
        EXPECT_EQ(record.Name, lines[i].description);
        EXPECT_EQ(record.Account, lines[i].account);
        EXPECT_EQ(record.Category, lines[i].category);
        EXPECT_DOUBLE_EQ(record.Amount, lines[i].amount);
        EXPECT_EQ(DayOfDateTime(record.Date), lines[i].date);
        EXPECT_FALSE(record.AmountUnreadable);
    }

    // Python's csv module in strict mode: twelve cells a row, the amounts numbers.
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 here";
    std::string bytes;
    ASSERT_TRUE(EncodeStatement(text, kEncodingUtf8, "windows-1252", bytes));
    const auto csvPath = TempFile("readback.csv");
    std::ofstream(csvPath, std::ios::binary) << bytes;
    const auto report = TempFile("readback.txt");
    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),delimiter=';',strict=True))\n"
        "bad=[r for r in rows if len(r)!=12]\n"
        "total=sum(float(r[9].replace(',','.')) for r in rows[1:])\n"
        "guarded=sum(1 for r in rows[1:] if r[3][:1]==\"'\")\n"
        "print(len(rows),len(bad),round(total,6),guarded,rows[1][0])\n";
    const auto scriptPath = TempFile("readback.py");
    std::ofstream(scriptPath) << script;
    const std::string command =
        "python3 " + scriptPath.string() + " " + csvPath.string() + " > " + report.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    in.imbue(std::locale::classic()); // Python prints its figures without the locale
    std::size_t count = 0, bad = 0, guarded = 0;
    double total = 0;
    std::string firstDate;
    in >> count >> bad >> total >> guarded >> firstDate;
    std::filesystem::remove(csvPath);
    std::filesystem::remove(report);
    std::filesystem::remove(scriptPath);
    double expected = 0;
    for (const ExportLine& line : lines)
        expected += line.amount;
    EXPECT_EQ(count, lines.size() + 1);
    EXPECT_EQ(bad, 0u);
    EXPECT_NEAR(total, expected, 1e-6);
    EXPECT_EQ(guarded, 5u) << "=, @, + and - lead a description, and one had its own apostrophe";
    EXPECT_EQ(firstDate, "16.02.2026") << "four-digit years whatever the pattern";
}

INSTANTIATE_TEST_SUITE_P(Locales, StatementExportReadBack, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "C" : "DecimalComma");
                         });

} // namespace
