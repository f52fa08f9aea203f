// Word splitting, matching and ordering of the suggestion lists, and the search over them.
#include <gtest/gtest.h>

#include <QCollator>

#include <string>
#include <vector>

#include "SuggestionLists.h"
#include "TavixDB.h"

namespace {

using Texts = std::vector<std::u16string>;

// Vectors compare element by element, so order is part of the expectation: the whole text stands
// second, right after the first word, as in COFFEE, COFFEE SHOP, SHOP.
TEST(SuggestionLogicTest, SplitsWordsAndAddsTheWholeTextForSeveral) {
    struct Case {
        std::u16string text;
        Texts words;
    };
    // The whole text joins the words when it differs from the first one, even if there is no
    // second word: (COFFEE) gives two entries, plain COFFEE one. A text made of punctuation alone,
    // such as --!, gives no entry, not even itself.
    const Case cases[] = {
        {u"COFFEE SHOP", {u"COFFEE", u"COFFEE SHOP", u"SHOP"}},
        {u"COFFEE", {u"COFFEE"}},
        {u"(COFFEE)", {u"COFFEE", u"(COFFEE)"}},
        {u"A-B", {u"A", u"A-B", u"B"}},
        {u"--!", {}},
        {u"", {}},
        {u"CAF\u00C9 24", {u"CAF\u00C9", u"CAF\u00C9 24", u"24"}},
    };
    for (const Case& c : cases) {
        // Narrowing UTF-16 units to char can garble an accented letter, but this string is only
        // the label of a failure; the comparison uses the original text.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(SplitWords(c.text), c.words);
    }
    EXPECT_EQ(UpperTrimmed(u" \tCaf\u00E9 shop  "), u"CAF\u00C9 SHOP");
}

TEST(SuggestionLogicTest, MatchesFromTheStartOfAWordOrOfTheWholeText) {
    SuggestionItem item;
    item.UpperText = UpperTrimmed(u"Coffee shop");
    // The words are cut from the upper-cased text, so they have the same case as the typed text,
    // which is upper-cased too before MatchesSearch sees it. Here they are COFFEE, COFFEE SHOP and
    // SHOP.
    item.Words = SplitWords(item.UpperText);
    struct Case {
        std::u16string typed;
        bool matches;
    };
    // "coffee s" matches only through the whole-text entry, as no single word holds a blank.
    // "offee" begins inside a word, "coffee  s" has two blanks where the item has one, and "shop
    // x" runs on past the end of SHOP.
    const Case cases[] = {
        {u"sh", true},     {u"coffee", true},     {u"coffee s", true},
        {u"offee", false}, {u"coffee  s", false}, {u"shop x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        EXPECT_EQ(MatchesSearch(item, UpperTrimmed(c.typed)), c.matches);
    }
}

// What Enter takes when no line is marked: the first line the typed text names in full, past a
// longer line above it; a caption never, however it is spelt.
TEST(SuggestionLogicTest, TheTypedLineIsTheFirstTheTextNamesInFull) {
    // UpperText and Words stay empty here, so FindTypedLine has to get its answer from Text and
    // the caption mark.
    const auto line = [](const char16_t* text, int32_t type, bool caption = false) {
        SuggestionItem item;
        item.Text = text;
        item.ItemType = type;
        item.IsCaption = caption;
        return item;
    };
    const std::vector<SuggestionItem> results{
        line(u"Shopping mall", kSuggestionDescription),
        line(u"Fuel", kSuggestionDescription),
        line(u"-", kSuggestionCaption, true),
        line(u"Payee", kSuggestionCaption, true),
        line(u"Shop", kSuggestionName),
        line(u"Fuel", kSuggestionName),
    };
    const struct {
        const char16_t* typed;
        int line;
    } cases[] = {
        {u"Shop", 4},   {u"  shop ", 4}, {u"FUEL", 1}, {u"Sho", -1},
        {u"Payee", -1}, {u"-", -1},      {u"", -1},    {u"Shopping mall", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        EXPECT_EQ(FindTypedLine(results, c.typed), c.line);
    }
}

TEST(SuggestionLogicTest, EqualKeysEndInReverseOfTheirFormerOrder) {
    QCollator collator;
    std::vector<tavix::AutoCompleteItem> history;
    for (uint64_t id = 1; id <= 5; ++id) {
        tavix::AutoCompleteItem item;
        item.EntryId = id;
        // Odd ids get b and even ids A, so the five entries form two groups of equal keys: 2, 4
        // and 1, 3, 5.
        item.Text = id % 2 ? u"b" : u"A";
        history.push_back(item);
    }
    std::vector<SuggestionItem> items;
    // The collator is handed over here and not to SortSuggestions, so the items have to be built
    // before they are sorted.
    BuildSuggestionList(history, items, collator);
    SortSuggestions(items);
    std::vector<uint64_t> ids;
    for (const SuggestionItem& item : items)
        ids.push_back(item.EntryId);
    // The A group comes first, and each group runs backwards from its history order: 4, 2, then 5,
    // 3, 1. A plain stable sort would give 2, 4, 1, 3, 5 and fail.
    EXPECT_EQ(ids, (std::vector<uint64_t>{4, 2, 5, 3, 1}));
}

// A snapshot made by hand: three expense descriptions, one income and names of every group.
class SuggestionSearchTest : public ::testing::Test {
protected:
    static constexpr uint64_t kAccount = 500, kOther = 501;
    static constexpr uint64_t kFood = 1001, kFruit = 1002, kSalary = 1003, kGifts = 1004, kAnn = 1005,
                              kShop = 1006, kHouse = 1007, kCoffee = 1008;

    void SetUp() override {
        // Each category gets an icon number of its own, so a test can tell from ImageIndex which
        // category a line took it from.
        auto category = [&](uint64_t id, uint64_t parent, const char16_t* name, int32_t icon) {
            snapshot.categories.push_back({id, parent, name, icon, true});
        };
        category(kFood, tavix::kRootExpense, u"Food", 11);
        category(kFruit, kFood, u"Fruit", 12);
        category(kSalary, tavix::kRootIncome, u"Salary", 13);
        category(kGifts, tavix::kRootTransactions, u"Gifts", 14);
        category(kAnn, tavix::kRootFamilyMembers, u"Ann", 15);
        category(kShop, tavix::kRootPayees, u"Shop corner", 16);
        category(kHouse, tavix::kRootProjects, u"House", 17);
        category(kCoffee, kFood, u"Coffee", 18);
        // Kind 0 is found by expense searches and kind 1 by income searches. The last entry, of
        // kind 2, must stay out of both. Category 0 means that the description has none.
        auto description = [&](int32_t kind, uint64_t id, uint64_t category, const char16_t* text) {
            snapshot.descriptions.push_back({kind, id, category, text, 0});
        };
        description(0, 1, kFood, u"Coffee shop");
        description(0, 2, kFruit, u"Apples");
        description(0, 3, 0, u"Coffee to go");
        // Shares category and upper text with entry 1, so the two give one line, expected to be
        // this entry. Entry 5 has the same upper text but another category and keeps its own line.
        description(0, 4, kFood, u"COFFEE SHOP");
        description(0, 5, kFruit, u"coffee shop");
        // Has no word to match, and even the search for blanks, which lists every other text of
        // its kind, leaves it out.
        description(0, 6, 0, u"...");
        description(1, 7, kSalary, u"Salary June");
        description(2, 8, 0, u"Savings");
        BuildSuggestionLists(snapshot, lists);
    }

    // The two accounts choose the kind: only account is an expense, only target an income, both a
    // transfer. Scope 0 sets no limit. The texts are returned for comparing, while the full items
    // stay in results for tests that check other fields.
    std::vector<std::u16string> Search(const std::u16string& text, uint64_t account, uint64_t target,
                                       uint64_t scope = 0) {
        SuggestionRequest request;
        request.text = text;
        request.account = account;
        request.targetAccount = target;
        request.categoryScope = scope;
        results = SearchSuggestions(lists, request);
        std::vector<std::u16string> texts;
        for (const SuggestionItem& item : results)
            texts.push_back(item.Text);
        return texts;
    }

    HistorySnapshot snapshot;
    SuggestionLists lists;
    std::vector<SuggestionItem> results;
};

TEST_F(SuggestionSearchTest, FindsDescriptionsOfTheKindThenNameGroups) {
    struct Case {
        const char* name;
        std::u16string typed;
        uint64_t account, target, scope;
        Texts lines;
    };
    // A name group appears only if one of its names matches, and then brings two caption lines,
    // "-" and its title. So "co" gives 3 descriptions and two groups of 3 lines, 9 in all. With
    // scope kFood, "Coffee to go" drops out for want of a category, the Fruit entry stays because
    // Fruit lies below Food, and the payees are not narrowed.
    const Case cases[] = {
        // Equal upper texts of two categories end in reverse of their history order.
        {"expense, descriptions then groups",
         u"co",
         kAccount,
         0,
         0,
         {u"coffee shop", u"COFFEE SHOP", u"Coffee to go", u"-", u"Categories", u"Coffee", u"-", u"Payee",
          u"Shop corner"}},
        {"word inside",
         u"sho",
         kAccount,
         0,
         0,
         {u"coffee shop", u"COFFEE SHOP", u"-", u"Payee", u"Shop corner"}},
        {"blanks only: every description of the kind, no groups",
         u"   ",
         kAccount,
         0,
         0,
         {u"Apples", u"coffee shop", u"COFFEE SHOP", u"Coffee to go"}},
        {"income categories for an income",
         u"sa",
         0,
         kAccount,
         0,
         {u"Salary June", u"-", u"Categories", u"Salary"}},
        {"every transaction category for a transfer",
         u"gi",
         kAccount,
         kOther,
         0,
         {u"-", u"Categories", u"Gifts"}},
        {"expense and both for an expense", u"gi", kAccount, 0, 0, {u"-", u"Categories", u"Gifts"}},
        {"no income category for an expense", u"sa", kAccount, 0, 0, {}},
        {"scope keeps its subtree and the names below it",
         u"co",
         kAccount,
         0,
         kFood,
         {u"coffee shop", u"COFFEE SHOP", u"-", u"Categories", u"Coffee", u"-", u"Payee", u"Shop corner"}},
        {"nothing matches", u"zz", kAccount, 0, 0, {}},
        {"family members", u"an", kAccount, 0, 0, {u"-", u"Family members", u"Ann"}},
        {"projects", u"ho", kAccount, 0, 0, {u"-", u"Projects", u"House"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Search(c.typed, c.account, c.target, c.scope), c.lines);
    }
}

TEST_F(SuggestionSearchTest, ResultLinesCarryTypesIconsAndIds) {
    Search(u"co", kAccount, 0);
    // Stops the test here if lines are missing, since the checks below index up to results[5].
    ASSERT_EQ(results.size(), 9u);
    EXPECT_EQ(results[0].EntryId, 5u);
    EXPECT_EQ(results[0].ImageIndex, 12) << "the icon of its category";
    EXPECT_EQ(results[1].EntryId, 4u) << "one per category and upper text: the first in history order";
    EXPECT_EQ(results[1].ItemType, kSuggestionDescription);
    EXPECT_EQ(results[1].ImageIndex, 11);
    // The words serve the matching only; result lines come back without them.
    EXPECT_TRUE(results[1].Words.empty());
    EXPECT_EQ(results[2].ImageIndex, 0);
    // Both lines that open a group are captions, the dash as well as the title, and they carry no
    // entry id.
    EXPECT_TRUE(results[3].IsCaption);
    EXPECT_EQ(results[3].EntryId, 0u);
    EXPECT_TRUE(results[4].IsCaption);
    EXPECT_EQ(results[5].ItemType, kSuggestionName);
    // A name line carries the id and icon of the category itself, where a description carries its
    // own id and its category's icon.
    EXPECT_EQ(results[5].EntryId, kCoffee);
    EXPECT_EQ(results[5].ImageIndex, 18);
    EXPECT_FALSE(results[5].IsCaption);
}

// The same text under two categories gives two lines; each names its category, so the user can
// tell them apart. A line without a category and a name line name none.
TEST_F(SuggestionSearchTest, EqualTextsOfTwoCategoriesNameTheirCategories) {
    Search(u"co", kAccount, 0);
    ASSERT_EQ(results.size(), 9u);
    std::vector<std::pair<std::u16string, std::u16string>> named;
    for (const SuggestionItem& line : results)
        named.emplace_back(line.Text, line.CategoryName);
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"coffee shop", u"Fruit"},
        {u"COFFEE SHOP", u"Food"},
        {u"Coffee to go", u""},
        {u"-", u""},
        {u"Categories", u""},
        {u"Coffee", u""},
        {u"-", u""},
        {u"Payee", u""},
        {u"Shop corner", u""},
    };
    EXPECT_EQ(named, expected);
}

} // namespace

namespace {

TEST_F(SuggestionSearchTest, ALimitedSearchStopsBeforeTheNameGroups) {
    SuggestionRequest request;
    request.text = u"co";
    request.account = kAccount;
    // Three descriptions match "co", one more than the limit. The Search helper sets no limit, so
    // the request is filled in by hand.
    request.maxLines = 2;
    std::vector<SuggestionItem> limited = SearchSuggestions(lists, request);
    ASSERT_EQ(limited.size(), 2u) << "more matches than lines: cut, without groups";
    EXPECT_EQ(limited[0].Text, u"coffee shop");
    request.maxLines = 3;
    // The limit counts descriptions, not lines: with 3 all of them fit, and the two groups then
    // bring the result to 9 lines, well over maxLines.
    EXPECT_EQ(SearchSuggestions(lists, request).size(), 9u) << "all descriptions fit: the groups follow";
}

} // namespace
