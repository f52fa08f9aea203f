#pragma once
// What the data-base file tests share: a throw-away folder, a fixed clock and today, the settings a
// shell would hand over, whole-file access, and files of older format versions built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BuiltInCurrencies.h"
#include "ByteOrder.h"
#include "Category.h"
#include "CompressedBody.h"
#include "DataBase.h"
#include "EngineTestKit.h"
#include "FileReplace.h"

namespace tavix::testing {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

inline Bytes ReadFileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Deflated(const Bytes& bytes) {
    OutputStream out;
    out.CreateInMemory();
    EXPECT_TRUE(DeflateBody(bytes.data(), bytes.size(), out));
    return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
}

// A data-base file of any format version from the store's header, text slots and records: text
// ids without stamps below 440, a plain body below 430.
inline Bytes FileOfVersion(const TCoreDB& db, uint32_t version) {
    const Bytes records = WrittenRecords(db);
    const Bytes body = version >= 430 ? Deflated(records) : records;
    Bytes file(1024 + body.size(), 0);
    le::Put<int32_t>(file.data(), 1024);
    le::Put<uint32_t>(file.data() + 4, version);
    std::memcpy(file.data() + 8, "Tavix DBE", 9);
    const auto header = db.dataBaseHeader.ToBytes();
    std::memcpy(file.data() + 32, header.data(), header.size());
    for (int i = 0; i < TCoreDB::kTextSlotCount; ++i) {
        if (version >= 440) {
            le::Put<uint64_t>(file.data() + 512 + 16 * i, db.textSlots[i].textId);
            le::Put<uint64_t>(file.data() + 512 + 16 * i + 8, db.textSlots[i].stamp);
        } else {
            le::Put<uint64_t>(file.data() + 512 + 8 * i, db.textSlots[i].textId);
        }
    }
    if (!body.empty()) std::memcpy(file.data() + 1024, body.data(), body.size());
    return file;
}

// The settings a shell hands over in the tests: '.' and ',' for numbers, the week starting on
// Sunday in the locale and on Tuesday in the user's settings.
constexpr int kLocaleFirstDay = 6;
constexpr int kSettingsFirstDay = 1;

inline std::u16string GroupedNumber(double value, int decimals) {
    char buffer[64];
    const double scale = std::pow(10.0, decimals); // halves away from zero, as the shell rounds
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::round(value * scale) / scale);
    std::string text = buffer;
    const size_t digitsStart = text[0] == '-' ? 1 : 0;
    size_t point = text.find('.');
    if (point == std::string::npos) point = text.size();
    for (size_t at = point; at > digitsStart + 3; at -= 3)
        text.insert(at - 3, 1, ',');
    return std::u16string(text.begin(), text.end());
}

inline TDataBaseSettings TestSettings() {
    TDataBaseSettings settings;
    settings.formatNumber = GroupedNumber;
    settings.firstDayOfWeek = kSettingsFirstDay;
    settings.localeFirstDayOfWeek = kLocaleFirstDay;
    return settings;
}

inline Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// Every test runs on 10 February 2024 by a clock that stands still, in a folder of its own.
class DataBaseTest : public ClockedTest {
protected:
    void SetUp() override {
        ClockedTest::SetUp();
        SetFixedToday(ADate::FromYmd(2024, 1, 10));
        std::string pattern = (fs::temp_directory_path() / "database-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "Home.lgd";
    }
    void TearDown() override {
        SetFileFaultHook({});
        ReleaseFixedToday();
        std::error_code error;
        fs::remove_all(folder, error);
        ClockedTest::TearDown();
    }

    // A new data base's file, opened and logged in as the administrator.
    void OpenNew(TDataBase& db, const fs::path& path) {
        db.SetSettings(TestSettings());
        ASSERT_EQ(db.New(path), DataBaseResult::Done);
        ASSERT_EQ(db.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(db.SetCurrentUser(0));
    }

    // A program opening the file, as the administrator, who sees everything.
    static void OpenAsAdministrator(TDataBase& db, const fs::path& path) {
        ASSERT_EQ(db.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(db.SetCurrentUser(0));
    }

    // Two copies of the same file, each opened by a program of its own as the administrator.
    static void OpenTwoCopies(const Bytes& base, const fs::path& pathA, TDataBase& a, const fs::path& pathB,
                              TDataBase& b) {
        WriteFileBytes(pathA, base);
        WriteFileBytes(pathB, base);
        ASSERT_EQ(a.Open(pathA), DataBaseResult::Done);
        ASSERT_EQ(b.Open(pathB), DataBaseResult::Done);
        ASSERT_TRUE(a.SetCurrentUser(0) && b.SetCurrentUser(0));
    }

    // Two computers in step: each program saves its file, then merges a copy of the other's, as Sync
    // now does with a copy on a stick.
    void SaveAndMergeEachOther(const fs::path& pathA, TDataBase& a, const fs::path& pathB, TDataBase& b) {
        ASSERT_EQ(a.Save(true), DataBaseResult::Done);
        ASSERT_EQ(b.Save(true), DataBaseResult::Done);
        const fs::path seenByA = folder / "SeenByA.lgd";
        const fs::path seenByB = folder / "SeenByB.lgd";
        fs::copy_file(pathB, seenByA, fs::copy_options::overwrite_existing);
        fs::copy_file(pathA, seenByB, fs::copy_options::overwrite_existing);
        ASSERT_EQ(a.MergeFile(seenByA, u"", false), DataBaseResult::Done);
        ASSERT_EQ(b.MergeFile(seenByB, u"", false), DataBaseResult::Done);
    }

    // Moves the clock on, so that later changes carry greater stamps. Ids run ahead of the clock
    // by a few thousand units each, so the step is large.
    void Later() { clock.seconds += 1'000'000; }

    static uint64_t AddExpense(TDataBase& db, const std::u16string& description, double amount) {
        TTransaction transaction;
        transaction.sourceAccount = db.defaultAccount;
        transaction.amountOut = amount;
        transaction.description = description;
        return db.AddTransaction(transaction);
    }

    static uint64_t AddCategory(TDataBase& db, uint64_t parent, const std::u16string& name) {
        auto category = std::make_unique<TCategory>();
        category->parentId = parent;
        category->name = name;
        return db.AddEntry(category, NewEntryId());
    }

    static std::u16string Description(TDataBase& db, uint64_t id) {
        const auto* stored = dynamic_cast<const TTransaction*>(db.FindEntry(id, kTableTransactions));
        return stored ? db.GetText(stored->descriptionId) : u"<missing>";
    }

    static size_t TotalEntries(const TCoreDB& db) {
        size_t total = 0;
        for (int table = 0; table < kTableCount; ++table)
            total += db.EntryCount(table);
        return total;
    }

    fs::path folder;
    fs::path file;
};

// A saved data base open in `db`, with one change made since the save; `saved` holds the file
// as that save left it.
class UnsavedChangeTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        saved = ReadFileBytes(file);
        Later();
        AddExpense(db, u"Unsaved change", 7);
    }

    // Where a save writes before it puts the file in place.
    fs::path Temporary() const { return AppendToFileName(file, ".tmp"); }

    TDataBase db;
    Bytes saved;
};

// Every transaction lies in accounts the data base holds, and each account's balance is its
// initial balance and the transactions in it.
inline void ExpectBalancesAddUp(TDataBase& db) {
    std::vector<TAccount> accounts;
    ASSERT_TRUE(db.QueryAccounts(accounts, 0, true, ADate::Today()));
    std::map<uint64_t, double> moved;
    for (const TAccount& account : accounts)
        moved[account.header.id] = 0;
    std::vector<TTransaction> transactions;
    db.GetTransactions(transactions, false);
    for (const TTransaction& t : transactions) {
        for (const uint64_t account : {t.sourceAccount, t.targetAccount})
            if (account != 0) {
                EXPECT_TRUE(moved.count(account)) << "transaction " << t.header.id;
            }
        if (t.sourceAccount != 0) moved[t.sourceAccount] -= t.amountOut;
        if (t.targetAccount != 0) moved[t.targetAccount] += t.amountIn;
    }
    for (const TAccount& account : accounts)
        EXPECT_DOUBLE_EQ(account.balance, account.initialBalance + moved[account.header.id])
            << account.header.id;
}

} // namespace tavix::testing
