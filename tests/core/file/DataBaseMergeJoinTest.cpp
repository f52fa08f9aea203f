// Two computers that both add the same thing between two merges: a bank statement imported on
// each, or a payee, tag or category created on each under one name. The merge keeps one of them
// where the stored entries show it is one thing, and leaves entries that are only alike apart.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "DataBaseTestKit.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

namespace tavix::testing {
namespace merge_join {

const ADate kStatementDay = ADate::FromYmd(2024, 1, 5);

// A booking on the statement's day; a test sets what else it holds.
TTransaction OnStatementDay(const std::u16string& description) {
    TTransaction t;
    t.date = kStatementDay;
    t.description = description;
    return t;
}
TTransaction Expense(uint64_t account, double amount, const std::u16string& description) {
    TTransaction t = OnStatementDay(description);
    t.sourceAccount = account;
    t.amountOut = amount;
    return t;
}
TTransaction Income(uint64_t account, double amount, const std::u16string& description) {
    TTransaction t = OnStatementDay(description);
    t.targetAccount = account;
    t.amountIn = amount;
    return t;
}

class DataBaseMergeJoinTest : public TwoComputersTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        TDataBase db;
        OpenNew(db, file);
        cash = Book(db, u"Cash withdrawal", 50, u"cash");
        auto car = std::make_unique<TLoan>();
        car->name = u"Car";
        car->currencyId = db.defaultCurrency;
        car->amount = car->totalToPay = 5000;
        car->borrowed = 1;
        loan = db.AddEntry(car, NewEntryId());
        ASSERT_NE(loan, 0u);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        start = ReadFileBytes(file);
        ASSERT_EQ(db.Close(true), DataBaseResult::Done);
    }

    // An expense of the default account, on the statement's day unless told otherwise; the
    // reference stands where the import puts a bank's id.
    static uint64_t Book(TDataBase& db, const std::u16string& description, double amount,
                         const std::u16string& reference = u"", ADate day = kStatementDay) {
        TTransaction transaction = Expense(db.defaultAccount, amount, description);
        transaction.date = day;
        transaction.customText1 = reference;
        return db.AddTransaction(transaction);
    }

    static std::vector<const TTransaction*> Transactions(TDataBase& db, const std::u16string& description) {
        std::vector<TBaseEntry*> all;
        db.ListEntries(kTypeTransaction, kTableTransactions, all);
        std::vector<const TTransaction*> found;
        for (const TBaseEntry* entry : all) {
            const auto& transaction = static_cast<const TTransaction&>(*entry);
            if (db.GetText(transaction.descriptionId) == description) found.push_back(&transaction);
        }
        return found;
    }
    static size_t Count(TDataBase& db, const std::u16string& description) {
        return Transactions(db, description).size();
    }

    // The bookings as a line, to compare copies.
    static std::string Seen(TDataBase& db) {
        std::string seen;
        for (const char16_t* description : {u"ACME", u"Rent", u"Coffee", u"Cash withdrawal"})
            seen += std::to_string(Count(db, description)) + " ";
        return seen;
    }

    uint64_t cash = 0;
    uint64_t loan = 0; // borrowed, without an account
};

// Each computer imports one statement of two bookings and types a coffee by hand; the other one
// does the same later. Every way of meeting keeps each booking once, the version changed last,
// and both coffees; Undo takes the whole merge back, the joining too.
TEST_F(DataBaseMergeJoinTest, AStatementImportedOnBothComputersStandsOnce) {
    for (const Way way : {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile, Way::ConflictCopy}) {
        SCOPED_TRACE(WayName(way));
        const auto [place, stick, hereFile] = NextRound();
        TDataBase here, there;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));

        Later();
        (void)Book(here, u"ACME", 12.5, u"FIT-0001");
        (void)Book(here, u"Rent", 700, u"FIT-0002");
        (void)Book(here, u"Coffee", 3.5);
        Later();
        const uint64_t acmeThere = Book(there, u"ACME", 12.5, u"FIT-0001");
        (void)Book(there, u"Rent", 700, u"FIT-0002");
        (void)Book(there, u"Coffee", 3.5);
        // Filed under a category later on the other computer: its work on the import stays.
        ASSERT_TRUE(StoreChanged<TTransaction>(there, acmeThere, kTableTransactions,
                                               [&](TTransaction& copy) { copy.comment = u"office chairs"; }));

        fs::path written = stick;
        size_t joined = 0;
        std::vector<TDataBase*> copies{&here, &there};
        if (way == Way::OneFile) {
            TDataBase::TMergeNews news;
            ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(here, there, &news));
            joined = news.bookingsJoined;
            written = hereFile;
        } else if (way == Way::ConflictCopy) {
            // Both saved at nearly the same time; the service kept the other computer's file
            // beside this one's, which the next save merges.
            ASSERT_EQ(there.Save(true), DataBaseResult::Done);
            fs::copy_file(place / "There.lgd", place / "Here.sync-conflict-20240110-101500-ABCDEF1.lgd");
            ASSERT_EQ(here.Save(true), DataBaseResult::Done);
            joined = here.TakeMergeNews().bookingsJoined;
            written = hereFile;
            copies = {&here};
        } else {
            ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
            const std::string before = Seen(here);
            ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
            joined = here.TakeMergeNews().bookingsJoined;
            const std::string merged = Seen(here);
            here.Undo();
            EXPECT_EQ(Seen(here), before);
            here.Redo();
            EXPECT_EQ(Seen(here), merged);
            ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
        }
        EXPECT_EQ(joined, 2u);

        TDataBase reader;
        ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(reader, written));
        copies.push_back(&reader);
        for (TDataBase* copy : copies) {
            EXPECT_EQ(Seen(*copy), "1 1 2 1 ");
            const auto acme = Transactions(*copy, u"ACME");
            ASSERT_EQ(acme.size(), 1u);
            EXPECT_EQ(acme.front()->header.id, acmeThere);
            EXPECT_EQ(copy->GetText(acme.front()->commentId), u"office chairs");
        }
        // Meeting again changes nothing more.
        if (way == Way::StickWithBase || way == Way::StickWithoutBase) {
            ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
            EXPECT_EQ(Seen(here), "1 1 2 1 ");
        }
    }
}

// What is only alike stays twice: the stored entries say nothing of where they came from but the
// bank's id that the import kept, and a reference names one booking of its account.
TEST_F(DataBaseMergeJoinTest, BookingsOnlyAlikeStayApart) {
    using Add = std::function<void(TDataBase&)>;
    const auto book = [](const std::u16string& reference, double amount = 12.5,
                         ADate day = kStatementDay) -> Add {
        return [=](TDataBase& db) { (void)Book(db, u"ACME", amount, reference, day); };
    };
    const Add inAnotherText = [](TDataBase& db) {
        TTransaction t = Expense(db.defaultAccount, 12.5, u"ACME");
        t.customText2 = u"FIT-7";
        (void)db.AddTransaction(t);
    };
    const struct {
        const char* name;
        Add here, there;
        size_t kept;
    } cases[] = {
        {"one booking under one reference", book(u"FIT-7"), book(u"FIT-7"), 1},
        {"typed by hand, no reference", book(u""), book(u""), 2},
        {"another amount", book(u"FIT-7"), book(u"FIT-7", 12.6), 2},
        {"another day", book(u"FIT-7"), book(u"FIT-7", 12.5, ADate::FromYmd(2024, 1, 6)), 2},
        {"another reference", book(u"FIT-7"), book(u"FIT-8"), 2},
        {"a word the account carries on other bookings", book(u"cash"), book(u"cash"), 2},
        {"the reference in a text the import does not use", inAnotherText, inAnotherText, 2},
        {"imported twice on one computer",
         [&](TDataBase& db) {
             (void)Book(db, u"ACME", 12.5, u"FIT-7");
             (void)Book(db, u"ACME", 12.5, u"FIT-7");
         },
         book(u"FIT-7"), 3},
        {"hidden on one computer", book(u"FIT-7"),
         [](TDataBase& db) {
             const uint64_t id = Book(db, u"ACME", 12.5, u"FIT-7");
             ASSERT_TRUE(StoreChanged<TTransaction>(db, id, kTableTransactions,
                                                    [&](TTransaction& copy) { copy.header.hidden = 1; }));
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [place, stick, hereFile] = NextRound();
        TDataBase here, there;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, place, here, there));
        Later();
        c.here(here);
        Later();
        c.there(there);
        ASSERT_NO_FATAL_FAILURE(MeetBoth(Way::StickWithBase, stick, here, there));
        EXPECT_EQ(Count(here, u"ACME"), c.kept);
        EXPECT_EQ(Count(there, u"ACME"), c.kept);
        EXPECT_EQ(here.TakeMergeNews().bookingsJoined, c.kept == 1 ? 1u : 0u);
    }
}

// A statement line the user files as a repayment of the loan is still the statement's booking:
// imported on both computers, it stands once, whether both or only one of them filed it so, and
// whichever way they meet. The loan owes the one repayment, not two.
TEST_F(DataBaseMergeJoinTest, AStatementLineFiledAsALoansRepaymentStandsOnce) {
    const auto importRepayment = [this](TDataBase& db, bool asRepayment) {
        const uint64_t id = Book(db, u"Car bank", 250, u"FIT-31");
        ASSERT_NE(id, 0u);
        if (!asRepayment) return;
        // Filed afterwards in the editor, as a repayment of the car loan.
        ASSERT_TRUE(StoreChanged<TTransaction>(db, id, kTableTransactions,
                                               [&](TTransaction& copy) { copy.loanId = loan; }));
    };
    const struct {
        const char* name;
        bool here, there;
    } cases[] = {
        {"filed as a repayment on both computers", true, true},
        {"filed as a repayment on the later one only", false, true},
        {"filed as a repayment on the earlier one only", true, false},
    };
    for (const Way way : {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(WayName(way) + ", " + c.name);
            const auto [place, stick, hereFile] = NextRound();
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
            Later();
            ASSERT_NO_FATAL_FAILURE(importRepayment(here, c.here));
            Later();
            ASSERT_NO_FATAL_FAILURE(importRepayment(there, c.there));
            ASSERT_NO_FATAL_FAILURE(MeetBoth(way, stick, here, there));
            for (TDataBase* copy : {&here, &there}) {
                const auto kept = Transactions(*copy, u"Car bank");
                ASSERT_EQ(kept.size(), 1u);
                // The one filed last stays, with what the user did to it there.
                EXPECT_EQ(kept.front()->loanId, c.there ? loan : 0u);
                std::vector<TLoan> loans;
                TLoanQuery query;
                query.result = &loans;
                query.loanId = loan;
                copy->CalculateLoans(query);
                ASSERT_EQ(loans.size(), 1u);
                EXPECT_EQ(loans.front().transactions.size(), c.there ? 1u : 0u);
            }
        }
    }
}

// A plain user imports a statement on his computer, the administrator the same one on his,
// filing the booking under a category open to the user or under one hidden from him. The user's
// merge keeps the administrator's later version only where the user still sees it, and never
// drops the administrator's version that he does not see, even when his own is the later one.
TEST_F(DataBaseMergeJoinTest, APlainUsersMergeKeepsHisBookingWhereTheOtherIsClosedToHim) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());

    const struct {
        const char* name;
        uint64_t administratorsCategory;
        size_t kept;
        bool hisLater = false;
    } cases[] = {
        {"filed where he sees it", base.openCategory, 1},
        {"filed under a category hidden from him", base.hiddenCategory, 2},
        {"filed where he sees it, his later", base.openCategory, 1, true},
        {"filed under a category hidden from him, his later", base.hiddenCategory, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [place, stick, hereFile] = NextRound();
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, place, administrator, bob, &base));

        const auto import = [&](TDataBase& db, uint64_t category) {
            TTransaction t = Expense(base.openAccount, 12.5, u"ACME");
            t.customText1 = u"FIT-7";
            t.category = category;
            return db.AddTransaction(t);
        };
        uint64_t his = 0;
        if (!c.hisLater) {
            Later();
            his = import(bob, base.openCategory);
        }
        Later();
        const uint64_t administrators = import(administrator, c.administratorsCategory);
        ASSERT_NE(administrators, 0u);
        if (c.hisLater) {
            Later();
            his = import(bob, base.openCategory);
        }
        ASSERT_NE(his, 0u);
        ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
        ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
        ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);

        EXPECT_EQ(Count(administrator, u"ACME"), c.kept);
        const auto acme = Transactions(bob, u"ACME");
        EXPECT_EQ(std::count_if(acme.begin(), acme.end(),
                                [&](const TTransaction* t) { return !bob.IsEntryHidden(*t); }),
                  1)
            << "he sees one booking either way";
        EXPECT_EQ(bob.FindEntry(his, kTableTransactions) != nullptr, c.kept == 2 || c.hisLater);
        EXPECT_EQ(administrator.FindEntry(administrators, kTableTransactions) != nullptr,
                  c.kept == 2 || !c.hisLater);
    }
}

// Where the import keeps the bank's id is this computer's setting: with none kept, nothing is
// joined; with the notes, the notes decide.
TEST_F(DataBaseMergeJoinTest, TheBankIdIsLookedForWhereTheImportPutsIt) {
    using Where = TDataBaseSettings::TBankIdText;
    const struct {
        Where where;
        size_t kept;
    } cases[] = {{Where::None, 2}, {Where::Notes, 1}, {Where::CustomText1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.where));
        const auto [place, stick, hereFile] = NextRound();
        fs::create_directories(place);
        TDataBase here, there;
        ASSERT_NO_FATAL_FAILURE(OpenComputer(here, place / "Here.lgd", place / "BasesHere"));
        ASSERT_NO_FATAL_FAILURE(OpenComputer(there, place / "There.lgd", place / "BasesThere"));
        TDataBaseSettings settings = here.Settings();
        settings.bankIdText = c.where;
        here.SetSettings(settings);
        ASSERT_EQ(here.StartSyncCopy(stick), DataBaseResult::Done);
        ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
        for (TDataBase* copy : {&here, &there}) {
            Later();
            TTransaction t = Expense(copy->defaultAccount, 12.5, u"ACME");
            t.comment = u"FIT-7";
            ASSERT_NE(copy->AddTransaction(t), 0u);
        }
        ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
        ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
        EXPECT_EQ(Count(here, u"ACME"), c.kept);
    }
}

// ---- A split booking imported on both computers ----

class DataBaseMergeSplitBookingsTest : public DataBaseMergeJoinTest {
protected:
    // Where a split's reference stands: on the split, as a split import keeps the statement's
    // texts, or on its first part only, as the editor leaves it when the user splits a booking.
    enum class Ref { OnSplit, OnFirstPart };

    // A split "ACME" of the default account paying `amounts`.
    static void BookSplit(TDataBase& db, std::vector<double> amounts, Ref where) {
        TSplit split;
        split.date = kStatementDay;
        split.description = u"ACME";
        if (where == Ref::OnSplit) split.customText1 = u"FIT-9";
        for (double amount : amounts) {
            TTransaction part;
            part.sourceAccount = db.defaultAccount;
            part.amountOut = amount;
            part.description = u"part";
            if (where == Ref::OnFirstPart && split.parts.empty()) part.customText1 = u"FIT-9";
            split.parts.push_back(part);
        }
        ASSERT_TRUE(db.AddSplit(split));
    }

    // The bookings besides the cash withdrawal, in a line: "12.5" for a plain one, "[5 7.5]" for a
    // split and its parts.
    static std::string Bookings(TDataBase& db) {
        std::vector<TBaseEntry*> all;
        db.ListEntries(kTypeTransaction, kTableTransactions, all);
        std::map<uint64_t, std::vector<double>> splits;
        std::vector<std::string> seen;
        const auto number = [](double value) {
            std::string text = std::to_string(value);
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.') text.pop_back();
            return text;
        };
        for (const TBaseEntry* entry : all) {
            const auto& t = static_cast<const TTransaction&>(*entry);
            if (t.splitId != 0)
                splits[t.splitId].push_back(t.amountOut);
            else if (db.GetText(t.descriptionId) != u"Cash withdrawal")
                seen.push_back(number(t.amountOut));
        }
        std::vector<TBaseEntry*> splitEntries;
        db.ListEntries(kTypeSplit, kTableGeneral, splitEntries);
        for (const TBaseEntry* entry : splitEntries) {
            std::vector<double>& parts = splits[entry->header.id];
            std::sort(parts.begin(), parts.end());
            std::string line = "[";
            for (double part : parts)
                line += (line.size() > 1 ? " " : "") + number(part);
            seen.push_back(line + "]");
        }
        for (const auto& [id, parts] : splits)
            if (db.FindEntry(id, kTableGeneral) == nullptr) seen.push_back("part without its split");
        std::sort(seen.begin(), seen.end());
        std::string line;
        for (const std::string& booking : seen)
            line += (line.empty() ? "" : " ") + booking;
        return line;
    }
};

// Each computer imports one statement line, the later one on this computer; the other computer
// holds it split or as it came. Alike, the booking stands once, as with plain ones; split apart
// otherwise, the split the user made stays and the merge says so. Both ways of meeting, and Undo
// takes the whole merge back.
TEST_F(DataBaseMergeSplitBookingsTest, ASplitBookingImportedOnBothComputersStandsOnce) {
    using Add = std::function<void(TDataBase&)>;
    const auto split = [](std::vector<double> amounts, Ref where = Ref::OnSplit) -> Add {
        return [=](TDataBase& db) { BookSplit(db, amounts, where); };
    };
    const Add plain = [](TDataBase& db) { (void)Book(db, u"ACME", 12.5, u"FIT-9"); };
    const struct {
        const char* name;
        Add there, here; // there first, here later
        std::string kept;
        size_t joined, keptAsSplit;
    } cases[] = {
        {"split alike on both", split({7.5, 5}), split({5, 7.5}), "[5 7.5]", 1, 0},
        {"the reference on the parts", split({7.5, 5}, Ref::OnFirstPart), split({7.5, 5}, Ref::OnFirstPart),
         "[5 7.5]", 1, 0},
        {"split by hand there, plain here later", split({7.5, 5}, Ref::OnFirstPart), plain, "[5 7.5]", 0, 1},
        {"plain there, split by hand here", plain, split({10, 2.5}, Ref::OnFirstPart), "[2.5 10]", 0, 1},
        {"split otherwise on each: the later stays", split({7.5, 5}), split({10, 2.5}), "[2.5 10]", 0, 1},
        {"a split of another amount is another booking", split({7.5, 5}), split({7.5, 5.5}),
         "[5 7.5] [5.5 7.5]", 0, 0},
        {"a split of another reference is another booking", split({7.5, 5}),
         [](TDataBase& db) {
             TSplit other;
             other.date = kStatementDay;
             other.customText1 = u"FIT-10";
             TTransaction part;
             part.sourceAccount = db.defaultAccount;
             part.amountOut = 12.5;
             other.parts = {part};
             ASSERT_TRUE(db.AddSplit(other));
         },
         "[12.5] [5 7.5]", 0, 0},
    };
    for (const Way way : {Way::StickWithBase, Way::OneFile}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(WayName(way) + ": " + c.name);
            const auto [place, stick, hereFile] = NextRound();
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
            Later();
            c.there(there);
            Later();
            c.here(here);
            TDataBase::TMergeNews news;
            if (way == Way::OneFile) {
                ASSERT_EQ(there.Save(true), DataBaseResult::Done);
                ASSERT_EQ(here.Save(false), DataBaseResult::Done);
                news = here.TakeMergeNews();
                ASSERT_EQ(there.Save(false), DataBaseResult::Done);
            } else {
                ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
                const std::string before = Bookings(here);
                ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
                news = here.TakeMergeNews();
                const std::string merged = Bookings(here);
                here.Undo();
                EXPECT_EQ(Bookings(here), before);
                here.Redo();
                EXPECT_EQ(Bookings(here), merged);
                ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
            }
            EXPECT_EQ(news.bookingsJoined, c.joined);
            EXPECT_EQ(news.bookingsKeptAsSplit, c.keptAsSplit);
            EXPECT_EQ(Bookings(here), c.kept);
            EXPECT_EQ(Bookings(there), c.kept);
        }
    }
}

// ---- Categories, payees and tags added on both computers under one name ----

class DataBaseMergeNamesakesTest : public DataBaseMergeJoinTest {
protected:
    static uint64_t CategoryNamed(TDataBase& db, uint64_t parent, const std::u16string& name,
                                  size_t* count = nullptr) {
        std::vector<TBaseEntry*> all;
        db.ListEntries(kTypeCategory, kTableGeneral, all);
        uint64_t found = 0;
        size_t n = 0;
        for (const TBaseEntry* entry : all) {
            const auto& category = static_cast<const TCategory&>(*entry);
            if (category.parentId == parent && db.GetText(category.nameTextId) == name) {
                found = category.header.id;
                ++n;
            }
        }
        if (count != nullptr) *count = n;
        return found;
    }
    static size_t Named(TDataBase& db, uint64_t parent, const std::u16string& name) {
        size_t n = 0;
        (void)CategoryNamed(db, parent, name, &n);
        return n;
    }

    struct Filed {
        uint64_t payee = 0, category = 0;
        std::vector<uint64_t> tags;
    };
    static Filed FiledAs(TDataBase& db, const std::u16string& description) {
        const auto found = Transactions(db, description);
        if (found.size() != 1) return {};
        TTransaction copy = *found.front();
        copy.LoadTags(db);
        return {copy.payee, copy.category, copy.tags};
    }

    // A payee, a tag and a category with a child, and a transaction filed under all of them.
    static void AddFiled(TDataBase& db, const std::u16string& description) {
        const uint64_t bakery = AddCategory(db, kRootPayees, u"Bakery");
        const uint64_t holiday = AddCategory(db, kRootTags, u"Holiday");
        const uint64_t hobby = AddCategory(db, kRootExpense, u"Hobby");
        const uint64_t books = AddCategory(db, hobby, u"Books");
        (void)AddCategory(db, description == u"Bread" ? kRootExpense : kRootIncome, u"Garden");
        TTransaction t = Expense(db.defaultAccount, 4, description);
        t.payee = bakery;
        t.category = books;
        t.tags = {holiday};
        ASSERT_NE(db.AddTransaction(t), 0u);
    }

    // One program meets what the other did.
    using Meeting = std::function<DataBaseResult(TDataBase&)>;
    // Runs `round` for both ways of meeting: the administrator here, the plain user on the other
    // computer, both starting from the plain user's data base.
    template <typename Round> void ForEachWayWithThePlainUser(Round round) {
        const TPlainUserBase base = StartWithPlainUser();
        ASSERT_FALSE(HasFailure());
        for (const Way way : {Way::StickWithBase, Way::OneFile}) {
            SCOPED_TRACE(WayName(way));
            const fs::path place = NextRound().place;
            TDataBase administrator, bob;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, administrator, bob, &base));
            round(base, administrator, bob, [&](TDataBase& program) { return Meet(way, place, program); });
            if (HasFatalFailure()) return;
        }
    }

    // One of each name in its tree, and both transactions filed under the kept ones.
    static void ExpectJoined(TDataBase& db) {
        EXPECT_EQ(Named(db, kRootPayees, u"Bakery"), 1u);
        EXPECT_EQ(Named(db, kRootTags, u"Holiday"), 1u);
        EXPECT_EQ(Named(db, kRootExpense, u"Hobby"), 1u);
        const uint64_t hobby = CategoryNamed(db, kRootExpense, u"Hobby");
        EXPECT_EQ(Named(db, hobby, u"Books"), 1u);
        // Below other parents, one name is two categories.
        EXPECT_EQ(Named(db, kRootExpense, u"Garden"), 1u);
        EXPECT_EQ(Named(db, kRootIncome, u"Garden"), 1u);
        for (const char16_t* description : {u"Bread", u"Cake"}) {
            SCOPED_TRACE(std::string(description, description + 5) + " in a copy");
            const Filed filed = FiledAs(db, description);
            EXPECT_EQ(filed.payee, CategoryNamed(db, kRootPayees, u"Bakery"));
            EXPECT_EQ(filed.category, CategoryNamed(db, hobby, u"Books"));
            EXPECT_EQ(filed.tags, std::vector<uint64_t>{CategoryNamed(db, kRootTags, u"Holiday")});
        }
    }
};

// Through a stick and through two programs on one file; Undo takes the whole merge back, the
// joined names and the transactions filed anew with it.
TEST_F(DataBaseMergeNamesakesTest, NamesAddedOnBothComputersStandOnceWithEverythingFiledUnderThem) {
    for (const Way way : {Way::StickWithBase, Way::OneFile}) {
        SCOPED_TRACE(WayName(way));
        const auto [place, stick, hereFile] = NextRound();
        TDataBase here, there;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
        Later();
        ASSERT_NO_FATAL_FAILURE(AddFiled(here, u"Bread"));
        Later();
        ASSERT_NO_FATAL_FAILURE(AddFiled(there, u"Cake"));
        const Filed bread = FiledAs(here, u"Bread");

        fs::path written = stick;
        size_t joined = 0;
        if (way == Way::OneFile) {
            TDataBase::TMergeNews news;
            ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(here, there, &news));
            joined = news.namesakesJoined;
            written = hereFile;
        } else {
            ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
            ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
            joined = here.TakeMergeNews().namesakesJoined;
            {
                SCOPED_TRACE("merged");
                ExpectJoined(here);
            }
            here.Undo();
            EXPECT_EQ(Count(here, u"Cake"), 0u);
            EXPECT_EQ(Named(here, kRootPayees, u"Bakery"), 1u);
            const Filed undone = FiledAs(here, u"Bread");
            EXPECT_EQ(undone.payee, bread.payee);
            EXPECT_EQ(undone.category, bread.category);
            EXPECT_EQ(undone.tags, bread.tags);
            here.Redo();
            ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
        }
        EXPECT_EQ(joined, 4u);
        TDataBase reader;
        ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(reader, written));
        for (TDataBase* copy : {&here, &there, &reader}) {
            SCOPED_TRACE(copy == &here ? "here" : copy == &there ? "there" : "the file");
            ExpectJoined(*copy);
        }
    }
}

// A plain user syncs with the administrator's copy. Of the payees both added, one the
// administrator hid stays apart, so that the user keeps his own; one open to both becomes one
// that he still sees and files under.
TEST_F(DataBaseMergeNamesakesTest, APlainUsersMergeJoinsNothingIntoWhatIsHiddenFromHim) {
    ForEachWayWithThePlainUser(
        [&](const TPlainUserBase& base, TDataBase& administrator, TDataBase& bob, const Meeting& meet) {
            Later();
            const uint64_t hidden = AddCategory(administrator, kRootPayees, u"Bakery");
            ASSERT_TRUE(StoreChanged<TCategory>(administrator, hidden, kTableGeneral,
                                                [&](TCategory& copy) { copy.header.hidden = 1; }));
            const uint64_t adminsButcher = AddCategory(administrator, kRootPayees, u"Butcher");
            ASSERT_EQ(meet(administrator), DataBaseResult::Done);
            Later();
            const uint64_t his = AddCategory(bob, kRootPayees, u"Bakery");
            const uint64_t hisButcher = AddCategory(bob, kRootPayees, u"Butcher");
            TTransaction t = Income(base.openAccount, 4, u"Rolls");
            t.payee = hisButcher;
            ASSERT_NE(bob.AddTransaction(t), 0u);
            ASSERT_EQ(meet(bob), DataBaseResult::Done);
            ASSERT_EQ(meet(administrator), DataBaseResult::Done);

            ASSERT_NE(bob.FindEntry(his, kTableGeneral), nullptr) << "his own Bakery stays";
            EXPECT_FALSE(bob.IsHiddenForCurrentUser(bob.FindEntry(his, kTableGeneral)->header));
            EXPECT_NE(administrator.FindEntry(hidden, kTableGeneral), nullptr);
            EXPECT_EQ(Named(administrator, kRootPayees, u"Bakery"), 2u);
            const uint64_t butcher = std::min(adminsButcher, hisButcher);
            for (TDataBase* copy : {&administrator, &bob}) {
                EXPECT_EQ(Named(*copy, kRootPayees, u"Butcher"), 1u);
                EXPECT_EQ(FiledAs(*copy, u"Rolls").payee, butcher);
            }
            ASSERT_NE(bob.FindEntry(butcher, kTableGeneral), nullptr);
            EXPECT_FALSE(bob.IsHiddenForCurrentUser(bob.FindEntry(butcher, kTableGeneral)->header));
        });
}

// The user adds a payee first, the administrator the same one later and files under it a
// transaction hidden from the user. To join them the user's merge would change that transaction:
// it leaves both payees and the transaction as the administrator stored it.
TEST_F(DataBaseMergeNamesakesTest, APlainUsersMergeChangesNothingHiddenFromHimToJoinNames) {
    ForEachWayWithThePlainUser(
        [&](const TPlainUserBase& base, TDataBase& administrator, TDataBase& bob, const Meeting& meet) {
            Later();
            const uint64_t his = AddCategory(bob, kRootPayees, u"Bakery");
            ASSERT_NE(his, 0u);
            Later();
            const uint64_t administrators = AddCategory(administrator, kRootPayees, u"Bakery");
            TTransaction secret = Income(base.openAccount, 9, u"Secret");
            secret.payee = administrators;
            secret.SetAccess(0, 1, 0);
            const uint64_t secretId = administrator.AddTransaction(secret);
            ASSERT_NE(secretId, 0u);
            const uint64_t stamp = administrator.FindEntry(secretId, kTableTransactions)->header.stamp;
            ASSERT_EQ(meet(administrator), DataBaseResult::Done);
            ASSERT_EQ(meet(bob), DataBaseResult::Done);
            ASSERT_EQ(meet(administrator), DataBaseResult::Done);

            for (TDataBase* copy : {&administrator, &bob}) {
                EXPECT_EQ(Named(*copy, kRootPayees, u"Bakery"), 2u);
                const auto* stored =
                    dynamic_cast<const TTransaction*>(copy->FindEntry(secretId, kTableTransactions));
                ASSERT_NE(stored, nullptr);
                EXPECT_EQ(stored->payee, administrators);
                EXPECT_EQ(stored->header.stamp, stamp);
            }
            EXPECT_TRUE(bob.IsHiddenForCurrentUser(bob.FindEntry(secretId, kTableTransactions)->header));
        });
}

} // namespace merge_join
} // namespace tavix::testing
