#pragma once
// Two computers with copies of one data base, met in one of the ways a household keeps them in
// step: a stick carried between them (with or without this computer's merge base), two programs
// saving one file, or a sync service's conflict copy.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Budget.h"
#include "DataBaseTestKit.h"
#include "Loan.h"
#include "LoanFigures.h"
#include "MergeBase.h"
#include "PlainUserBase.h"

namespace tavix::testing {

enum class Way { StickWithBase, StickWithoutBase, OneFile, ConflictCopy };

inline std::string WayName(Way way) {
    switch (way) {
    case Way::StickWithBase:
        return "through a stick with a base";
    case Way::StickWithoutBase:
        return "through a stick without a base";
    case Way::OneFile:
        return "two programs on one file";
    case Way::ConflictCopy:
        return "a sync service's conflict copy";
    }
    return {};
}

class TwoComputersTest : public DataBaseTest {
protected:
    // Every entry of the data base of the kinds `typeCodes`, by id: its kind, body and access marks.
    static std::map<uint64_t, std::string> EntriesOfKinds(TDataBase& db,
                                                          std::initializer_list<int32_t> typeCodes) {
        std::map<uint64_t, std::string> entries;
        for (const int32_t typeCode : typeCodes) {
            const std::unique_ptr<TBaseEntry> kind = db.CreateEntry(typeCode);
            std::vector<TBaseEntry*> listed;
            db.ListEntries(typeCode, kind->GetTable(), listed);
            for (const TBaseEntry* entry : listed) {
                const TBaseVersion version = VersionOf(*entry);
                entries[entry->header.id] =
                    std::to_string(typeCode) + " " + std::to_string(version.bodyHash) + " " +
                    std::to_string(entry->header.owner) + " " + std::to_string(entry->header.hidden) +
                    std::to_string(entry->header.readOnly);
            }
        }
        return entries;
    }

    // A budget of `amount` in the default currency over the category `category`: its id.
    static uint64_t AddCategoryBudget(TDataBase& db, const char16_t* name, double amount, uint64_t category) {
        auto budget = std::make_unique<TBudget>();
        budget->name = name;
        budget->currencyId = db.defaultCurrency;
        budget->amount = amount;
        TBudgetFilter filter;
        filter.kind = kBudgetFilterCategory;
        filter.refId = category;
        budget->filters = {filter};
        return db.AddEntry(budget, NewEntryId());
    }

    // A loan of `amount` in `currency` lent out of `account` on `date`, its payout booked: its id,
    // 0 where it was not stored.
    static uint64_t AddLoanPaidOut(TDataBase& db, const char16_t* name, uint64_t currency, double amount,
                                   uint64_t account, ADate date) {
        auto loan = std::make_unique<TLoan>();
        loan->name = name;
        loan->currencyId = currency;
        loan->amount = loan->totalToPay = amount;
        loan->borrowed = 0;
        loan->accountId = account;
        loan->date = date;
        const uint64_t id = NewEntryId();
        loan->header.id = id;
        TTransaction payout;
        FillLoanPayout(db, *loan, payout);
        loan->payoutTransactionId = db.AddTransaction(payout);
        return db.AddEntry(loan, id);
    }

    // The program of one computer on its own copy of `start`, keeping its merge bases where asked.
    void OpenComputer(TDataBase& program, const fs::path& path, const fs::path& bases) {
        WriteFileBytes(path, start);
        TDataBaseSettings settings = TestSettings();
        settings.syncBasesFolder = bases;
        program.SetSettings(settings);
        ASSERT_EQ(program.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(program.SetCurrentUser(0));
    }

    // The data base both computers start from holds the plain user and his hidden and read-only
    // entries.
    TPlainUserBase StartWithPlainUser() {
        TDataBase first;
        EXPECT_EQ(first.Open(file), DataBaseResult::Done);
        EXPECT_TRUE(first.SetCurrentUser(0));
        first.BeginUndoStep(kUndoAdd);
        const TPlainUserBase base =
            AddPlainUserBase(first, first.defaultCurrency, ADate::FromYmd(2024, 0, 5));
        EXPECT_EQ(first.Save(true), DataBaseResult::Done);
        start = ReadFileBytes(file);
        EXPECT_EQ(first.Close(true), DataBaseResult::Done);
        return base;
    }

    // `here` on place/Here.lgd; `there` on the same file, or on its own copy that has taken
    // here's through the stick place/Stick.lgd once, so both share a version to merge from.
    // With `plainUser`, `there` works as the plain user from the start.
    void OpenBoth(Way way, const fs::path& place, TDataBase& here, TDataBase& there,
                  const TPlainUserBase* plainUser = nullptr) {
        fs::create_directories(place);
        ASSERT_NO_FATAL_FAILURE(OpenComputer(here, place / "Here.lgd", place / "BasesHere"));
        if (way == Way::OneFile) {
            // The second program opens the file the first one has open.
            there.SetSettings(TestSettings());
            ASSERT_EQ(there.Open(place / "Here.lgd"), DataBaseResult::Done);
            ASSERT_TRUE(there.SetCurrentUser(0));
        } else {
            ASSERT_NO_FATAL_FAILURE(OpenComputer(there, place / "There.lgd", place / "BasesThere"));
        }
        if (plainUser != nullptr) {
            ASSERT_TRUE(LogInPlainUser(there, *plainUser));
        }
        if (way != Way::OneFile) {
            ASSERT_EQ(here.StartSyncCopy(place / "Stick.lgd"), DataBaseResult::Done);
            ASSERT_EQ(there.MergeFile(place / "Stick.lgd", there.GetPassword(), false), DataBaseResult::Done);
        }
        // The base lost, or never made on this computer.
        if (way == Way::StickWithoutBase) fs::remove_all(place / "BasesHere");
    }

    // One program meets what the other did: through the stick of `place`, or by saving over the
    // other's save of the one file.
    static DataBaseResult Meet(Way way, const fs::path& place, TDataBase& program) {
        if (way == Way::OneFile) return program.Save(true);
        return program.MergeFile(place / "Stick.lgd", program.GetPassword(), false);
    }

    // Each round of a test that meets the computers again and again works in a folder of its own:
    // the place, the stick in it and here's file.
    struct RoundFolder {
        fs::path place;
        fs::path stick;
        fs::path hereFile;
    };
    RoundFolder NextRound() {
        const fs::path place = folder / std::to_string(rounds_++);
        return {place, place / "Stick.lgd", place / "Here.lgd"};
    }

    // A test's rounds: for each of `ways`, then for each of `flags` in the order given, a round in a
    // folder of its own. A fatal failure ends the rounds as it would end the loops.
    void ForEachWayAndFlag(std::span<const Way> ways, std::initializer_list<bool> flags,
                           const std::function<void(Way, bool, const RoundFolder&)>& round) {
        for (const Way way : ways) {
            SCOPED_TRACE(WayName(way));
            for (const bool flag : flags) {
                round(way, flag, NextRound());
                if (HasFatalFailure()) return;
            }
        }
    }

    // Two programs on one file save in turn: the second merges the first's work and the first
    // saves again to take in the second's. `news`, if given, tells what the second's merge did.
    static void SaveInTurnOnOneFile(TDataBase& first, TDataBase& second,
                                    TDataBase::TMergeNews* news = nullptr) {
        ASSERT_EQ(first.Save(true), DataBaseResult::Done);
        ASSERT_EQ(second.Save(true), DataBaseResult::Done);
        if (news != nullptr) *news = second.TakeMergeNews();
        ASSERT_EQ(first.Save(true), DataBaseResult::Done);
    }

    // Two steps, one on each computer: in the order given, or the other way round.
    template <class First, class Second>
    static void InOrder(bool asGiven, const First& first, const Second& second) {
        if (asGiven) {
            ASSERT_NO_FATAL_FAILURE(first());
            ASSERT_NO_FATAL_FAILURE(second());
        } else {
            ASSERT_NO_FATAL_FAILURE(second());
            ASSERT_NO_FATAL_FAILURE(first());
        }
    }

    // Both end with the work of both: `there` hands its work over the stick, `here` takes it and
    // `there` takes the outcome; on the one file the two save in turn, `here` first.
    static void MeetBoth(Way way, const fs::path& stick, TDataBase& here, TDataBase& there) {
        if (way == Way::OneFile) {
            ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(here, there));
            return;
        }
        ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
        ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
        ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
    }

    // Both end with the work of both, all of it saved: on the one file the two save in turn and
    // `there` saves once more; else `here`, `there` and `here` again meet through the stick of `place`.
    static void MeetAndSaveBoth(Way way, const fs::path& place, TDataBase& here, TDataBase& there) {
        if (way == Way::OneFile) {
            ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(here, there));
            ASSERT_EQ(there.Save(true), DataBaseResult::Done);
            return;
        }
        ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, place, there), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, place, here), DataBaseResult::Done);
    }

    Bytes start;

private:
    int rounds_ = 0;
};
// Both computers start from a new, empty data base.
class TwoComputersFromANewFileTest : public TwoComputersTest {
protected:
    void SetUp() override {
        TwoComputersTest::SetUp();
        TDataBase db;
        OpenNew(db, file);
        ASSERT_EQ(db.Close(true), DataBaseResult::Done);
    }
};

} // namespace tavix::testing
