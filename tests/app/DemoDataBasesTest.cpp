// The demo data bases the build writes: the household's money and believable exchange rates, and
// category pictures that show what each category is about.

#include "InfraTestSupport.h"

#include "DataBase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace tavix;

constexpr uint64_t kUsd = 100000, kEur = 100001, kGbp = 100002, kRub = 100052;

class DemoDataBases : public ::testing::Test {
protected:
    // A copy, so that nothing the test does reaches the build's files.
    void OpenDemo(const char* name) {
        const auto copy = folder / name;
        std::filesystem::copy_file(std::filesystem::path(VERODAVO_DEMO_FOLDER) / name, copy);
        ASSERT_EQ(db.Open(copy), DataBaseResult::Done);
        (void)db.SetCurrentUser(0);
    }

    // Every category below the root, by name.
    void CollectCategories(uint64_t parent, std::map<std::u16string, TCategory>& out) {
        std::vector<TCategory> children;
        db.GetChildren(parent, children, true);
        for (const TCategory& child : children) {
            out[child.name] = child;
            CollectCategories(child.header.id, out);
        }
    }

    TemporaryFolder folder;
    TDataBase db;
};

TEST_F(DemoDataBases, AccountsKeepTheirMoneyAndForeignCurrenciesHaveDatedRates) {
    OpenDemo("demo_english.lgd");
    std::vector<TAccount> accounts;
    db.GetAccounts(accounts, true);
    std::map<std::u16string, double> initial;
    for (const TAccount& account : accounts)
        initial[account.name] = account.initialBalance;
    EXPECT_EQ(initial,
              (std::map<std::u16string, double>{
                  {u"Checking account", 1800}, {u"Savings", 2500}, {u"Wallet", 150}, {u"Euro card", 400}}));

    std::vector<TExRate> rates;
    db.GetExRates(rates, false);
    std::map<uint64_t, int> datedEntries;
    for (const TExRate& rate : rates)
        ++datedEntries[rate.firstCurrencyId == kUsd ? rate.secondCurrencyId : rate.firstCurrencyId];
    EXPECT_GT(datedEntries[kEur], 1) << "a history, not one rate";
    EXPECT_GT(datedEntries[kGbp], 1);

    const struct {
        uint64_t from, to;
        double low, high;
    } cases[] = {{kEur, kUsd, 1.04, 1.12},
                 {kGbp, kUsd, 1.22, 1.32},
                 {kUsd, kEur, 1 / 1.12, 1 / 1.04},
                 {kEur, kGbp, 0.80, 0.90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const double rate = static_cast<double>(db.GetExRate(c.from, c.to));
        EXPECT_GT(rate, c.low);
        EXPECT_LT(rate, c.high);
    }
}

// The generator writes the household's past up to the day it runs: all of it has happened, so
// none may be uncleared (struck out and left out of every sum and budget).
TEST_F(DemoDataBases, EveryEntryOfThePastIsCleared) {
    for (const char* name : {"demo_english.lgd", "demo_russian.lgd"}) {
        SCOPED_TRACE(name);
        (void)db.Close(true); // nothing changed
        OpenDemo(name);
        std::vector<TTransaction> transactions;
        db.GetTransactions(transactions, false);
        ASSERT_GT(transactions.size(), 100u);
        int uncleared = 0;
        for (const TTransaction& t : transactions)
            uncleared += t.status == kTransactionUncleared ? 1 : 0;
        EXPECT_EQ(uncleared, 0);
    }
}

TEST_F(DemoDataBases, RussianDemoPricesItsForeignCurrenciesInRoubles) {
    OpenDemo("demo_russian.lgd");
    EXPECT_EQ(db.defaultCurrency, kRub);
    const double dollar = static_cast<double>(db.GetExRate(kUsd, kRub));
    EXPECT_GT(dollar, 80);
    EXPECT_LT(dollar, 105);
}

// The household names its custom fields; the editor and the lists show these names.
TEST_F(DemoDataBases, CustomFieldsHaveTheHouseholdsNames) {
    OpenDemo("demo_english.lgd");
    EXPECT_EQ(db.GetCustomFieldName(0), u"Receipt number");
    EXPECT_EQ(db.GetCustomFieldName(1), u"Reimbursable");
    EXPECT_EQ(db.GetCustomFieldName(2), u"Bank reference");
}

// The pictures come from the icon list beside the program: index, then the theme's picture.
std::map<int32_t, std::string> IconPictures() {
    std::map<int32_t, std::string> pictures;
    std::ifstream list(VERODAVO_CATEGORY_ICON_LIST);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        int32_t index = 0;
        std::string picture;
        if (fields >> index >> picture) pictures[index] = picture;
    }
    return pictures;
}

TEST_F(DemoDataBases, CategoryPicturesFitTheirCategories) {
    const auto pictures = IconPictures();
    ASSERT_GT(pictures.size(), 600u);
    OpenDemo("demo_english.lgd");
    std::map<std::u16string, TCategory> categories;
    for (uint64_t root :
         {kRootExpense, kRootIncome, kRootPayees, kRootFamilyMembers, kRootProjects, kRootTags, kRootEvents})
        CollectCategories(root, categories);
    ASSERT_GT(categories.size(), 30u);

    // Nothing shows a plain folder, a media player's button or a sound device.
    for (const auto& [name, category] : categories) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const std::string& picture = pictures.at(category.icon);
        EXPECT_GT(category.icon, 1);
        for (const char* unrelated : {"media-", "audio-", "optical", "folder"})
            EXPECT_EQ(picture.find(unrelated), std::string::npos) << picture;
    }
    const struct {
        const char16_t* category;
        const char* word;
    } fits[] = {{u"Housing", "home"},         {u"Rent", "home"},
                {u"Utilities", "power"},      {u"Internet", "network"},
                {u"Food", "cookies"},         {u"Salary", "wallet"},
                {u"Travel", "weather-clear"}, {u"Cash", "wallet"},
                {u"Card", "credit_card"},     {u"Appointments", "appointment"},
                {u"Leisure", "games"},        {u"Alex", "user"}};
    for (const auto& fit : fits) {
        const std::u16string name = fit.category;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        ASSERT_TRUE(categories.count(name));
        EXPECT_NE(pictures.at(categories[name].icon).find(fit.word), std::string::npos)
            << pictures.at(categories[name].icon);
    }
}

} // namespace
