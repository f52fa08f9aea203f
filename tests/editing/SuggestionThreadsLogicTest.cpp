// The protocol of the suggestion work: no answer before a load, each search answered from the lists
// it started with, a load that drops the lists before it, and a field that shows only its latest
// request's answer. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "SuggestionThreads.h"
#include "TavixDB.h"

namespace {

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

std::vector<std::u16string> Texts(const std::vector<SuggestionItem>& results) {
    std::vector<std::u16string> texts;
    for (const SuggestionItem& item : results)
        texts.push_back(item.Text);
    return texts;
}

class SuggestionThreadsLogicTest : public ::testing::Test {
protected:
    void SetUp() override { SuggestionThreads::WaitUntilIdle(); }
    void TearDown() override { SuggestionThreads::WaitUntilIdle(); }
};

TEST_F(SuggestionThreadsLogicTest, AnswersOnlyOnceTheHistoryIsLoaded) {
    // A load marks the lists unloaded at once; a request made before it finishes is either
    // dropped or answered from the new lists, never from nothing.
    std::atomic<int> loads{0};
    SuggestionThreads::StartLoad(Snapshot({u"Bread", u"Butter"}), [&loads] { ++loads; });
    QFuture<SuggestionThreads::Answer> early = SuggestionThreads::Search(Request(u"b", 1));
    SuggestionThreads::WaitUntilIdle();
    EXPECT_TRUE(SuggestionThreads::IsLoaded());
    EXPECT_EQ(loads, 1);
    if (const SuggestionThreads::Answer& answer = early.result()) {
        EXPECT_EQ(Texts(*answer), (std::vector<std::u16string>{u"Bread", u"Butter"}));
    }

    QFuture<SuggestionThreads::Answer> butter = SuggestionThreads::Search(Request(u"bu", 2));
    QFuture<SuggestionThreads::Answer> nothing = SuggestionThreads::Search(Request(u"zz", 3));
    ASSERT_TRUE(butter.result().has_value());
    EXPECT_EQ(Texts(*butter.result()), std::vector<std::u16string>{u"Butter"});
    ASSERT_TRUE(nothing.result().has_value()) << "an empty result is still an answer";
    EXPECT_TRUE(nothing.result()->empty());
}

TEST_F(SuggestionThreadsLogicTest, ARequestDuringALoadSeesOnlyTheNewLists) {
    SuggestionThreads::StartLoad(Snapshot({u"Old"}), nullptr);
    SuggestionThreads::WaitUntilIdle();
    auto snapshot = std::make_shared<HistorySnapshot>();
    for (uint64_t i = 0; i < 2000; ++i)
        snapshot->descriptions.push_back({0, i + 1, 0, u"New " + std::u16string(1, u'a' + i % 26), 0});
    SuggestionThreads::StartLoad(snapshot, nullptr);
    // Whether the new load has finished by now is up to the scheduler; what matters is below.
    std::vector<QFuture<SuggestionThreads::Answer>> searches;
    for (int32_t number = 1; number <= 20; ++number)
        searches.push_back(SuggestionThreads::Search(Request(u"old", number)));
    for (QFuture<SuggestionThreads::Answer>& search : searches)
        if (const SuggestionThreads::Answer& answer = search.result()) {
            EXPECT_TRUE(answer->empty()) << "never the old list's Old";
        }
}

TEST_F(SuggestionThreadsLogicTest, OfTwoLoadsTheLaterOneStays) {
    SuggestionThreads::StartLoad(Snapshot({u"First"}), nullptr);
    SuggestionThreads::StartLoad(Snapshot({u"Second"}), nullptr);
    SuggestionThreads::WaitUntilIdle();
    const SuggestionThreads::Answer first = SuggestionThreads::Search(Request(u"first", 1)).result();
    const SuggestionThreads::Answer second = SuggestionThreads::Search(Request(u"second", 2)).result();
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(Texts(*second), std::vector<std::u16string>{u"Second"});
}

TEST_F(SuggestionThreadsLogicTest, ManyRequestsAnswerEachFromItsOwnText) {
    SuggestionThreads::StartLoad(Snapshot({u"Apple", u"Avocado", u"Banana"}), nullptr);
    SuggestionThreads::WaitUntilIdle();
    std::vector<QFuture<SuggestionThreads::Answer>> searches;
    for (int32_t number = 1; number <= 50; ++number)
        searches.push_back(SuggestionThreads::Search(Request(number % 2 ? u"a" : u"b", number)));
    for (size_t i = 0; i < searches.size(); ++i) {
        const SuggestionThreads::Answer& answer = searches[i].result();
        ASSERT_TRUE(answer.has_value()) << i;
        EXPECT_EQ(answer->size(), i % 2 == 0 ? 2u : 1u) << i;
    }
}

// A field asks again with every keystroke; the answers come back through the event loop, and only
// the latest request's answer is shown, however the searches end.
TEST_F(SuggestionThreadsLogicTest, AFieldShowsOnlyItsLatestRequest) {
    static int argc = 1;
    static char name[] = "suggestions";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;

    SuggestionThreads::StartLoad(Snapshot({u"Market", u"Mars bar", u"Marathon fee"}), nullptr);
    SuggestionThreads::WaitUntilIdle();
    std::vector<std::pair<int32_t, std::vector<std::u16string>>> shown;
    auto search = std::make_unique<TSuggestionSearch>(
        [&shown](int32_t number, const std::vector<SuggestionItem>& results) {
            shown.emplace_back(number, Texts(results));
        });
    search->Request(Request(u"m", 1));
    search->Request(Request(u"ma", 2));
    search->Request(Request(u"mars", 3));
    SuggestionThreads::WaitUntilIdle();
    QElapsedTimer waited;
    waited.start();
    while (shown.empty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, 3);
    EXPECT_EQ(shown[0].second, std::vector<std::u16string>{u"Mars bar"});

    // A field that goes before its answer arrives is left out of it.
    search->Request(Request(u"mar", 4));
    search.reset();
    SuggestionThreads::WaitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
