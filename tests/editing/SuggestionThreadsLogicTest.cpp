// The protocol of the suggestion threads: no answer before a load, answers tagged with their
// request number, a load that drops requests started before it. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "SuggestionThreads.h"
#include "TavixDB.h"

namespace {

// Answers as the user-interface thread would receive them.
struct Inbox {
    std::mutex lock;
    std::vector<std::pair<int32_t, std::vector<std::u16string>>> answers;
    int loads = 0;

    SuggestionThreads::AnswerCallback Answer() {
        return [this](int32_t number, std::vector<SuggestionItem> results) {
            std::vector<std::u16string> texts;
            for (const SuggestionItem& item : results)
                texts.push_back(item.Text);
            std::lock_guard<std::mutex> guard(lock);
            answers.emplace_back(number, std::move(texts));
        };
    }
    SuggestionThreads::LoadedCallback Loaded() {
        return [this] {
            std::lock_guard<std::mutex> guard(lock);
            ++loads;
        };
    }
};

std::shared_ptr<const HistorySnapshot> Snapshot(std::initializer_list<const char16_t*> texts) {
    auto snapshot = std::make_shared<HistorySnapshot>();
    uint64_t id = 1;
    for (const char16_t* text : texts)
        snapshot->descriptions.push_back({0, id++, 0, text, 0});
    return snapshot;
}

SuggestionRequest Request(const char16_t* text, int32_t number) {
    SuggestionRequest request;
    request.text = text;
    request.account = 1;
    request.requestNumber = number;
    return request;
}

class SuggestionThreadsLogicTest : public ::testing::Test {
protected:
    void SetUp() override { SuggestionThreads::WaitUntilIdle(); }
    void TearDown() override { SuggestionThreads::WaitUntilIdle(); }
    Inbox inbox;
};

TEST_F(SuggestionThreadsLogicTest, AnswersOnlyOnceTheHistoryIsLoaded) {
    // A load marks the lists unloaded at once; a request made before it finishes is either
    // dropped or answered from the new lists, never from nothing.
    SuggestionThreads::StartLoad(Snapshot({u"Bread", u"Butter"}), inbox.Loaded());
    SuggestionThreads::StartSearch(Request(u"b", 1), inbox.Answer());
    SuggestionThreads::WaitUntilIdle();
    EXPECT_TRUE(SuggestionThreads::IsLoaded());
    EXPECT_EQ(inbox.loads, 1);
    for (const auto& [number, texts] : inbox.answers)
        EXPECT_EQ(texts, (std::vector<std::u16string>{u"Bread", u"Butter"}));

    inbox.answers.clear();
    SuggestionThreads::StartSearch(Request(u"bu", 2), inbox.Answer());
    SuggestionThreads::StartSearch(Request(u"zz", 3), inbox.Answer());
    SuggestionThreads::WaitUntilIdle();
    ASSERT_EQ(inbox.answers.size(), 2u);
    std::sort(inbox.answers.begin(), inbox.answers.end());
    EXPECT_EQ(inbox.answers[0].first, 2);
    EXPECT_EQ(inbox.answers[0].second, std::vector<std::u16string>{u"Butter"});
    EXPECT_EQ(inbox.answers[1].first, 3);
    EXPECT_TRUE(inbox.answers[1].second.empty()) << "an empty result is still an answer";
}

TEST_F(SuggestionThreadsLogicTest, ARequestDuringALoadSeesOnlyTheNewLists) {
    SuggestionThreads::StartLoad(Snapshot({u"Old"}), nullptr);
    SuggestionThreads::WaitUntilIdle();
    std::vector<std::u16string> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(u"New " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    auto snapshot = std::make_shared<HistorySnapshot>();
    for (size_t i = 0; i < many.size(); ++i)
        snapshot->descriptions.push_back({0, i + 1, 0, many[i], 0});
    SuggestionThreads::StartLoad(snapshot, inbox.Loaded());
    EXPECT_FALSE(SuggestionThreads::IsLoaded()) << "cleared before the load runs";
    for (int32_t number = 1; number <= 20; ++number)
        SuggestionThreads::StartSearch(Request(u"old", number), inbox.Answer());
    SuggestionThreads::WaitUntilIdle();
    for (const auto& [number, texts] : inbox.answers)
        EXPECT_TRUE(texts.empty()) << "never the old list's Old";
}

TEST_F(SuggestionThreadsLogicTest, ManyRequestsAnswerEachWithItsOwnNumber) {
    SuggestionThreads::StartLoad(Snapshot({u"Apple", u"Avocado", u"Banana"}), nullptr);
    SuggestionThreads::WaitUntilIdle();
    for (int32_t number = 1; number <= 50; ++number)
        SuggestionThreads::StartSearch(Request(number % 2 ? u"a" : u"b", number), inbox.Answer());
    SuggestionThreads::WaitUntilIdle();
    ASSERT_EQ(inbox.answers.size(), 50u);
    for (const auto& [number, texts] : inbox.answers)
        EXPECT_EQ(texts.size(), number % 2 ? 2u : 1u) << number;
}

} // namespace
