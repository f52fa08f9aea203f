#include "WindowOpeningKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Verdict = TKeysAheadQueue::Verdict;

RawKeyEvent Key(int number) {
    RawKeyEvent key{};
    key[1] = static_cast<std::uint8_t>(number); // the key code's place in a key event
    return key;
}

std::vector<int> Numbers(const std::vector<RawKeyEvent>& keys) {
    std::vector<int> numbers;
    for (const RawKeyEvent& key : keys)
        numbers.push_back(key[1]);
    return numbers;
}

enum class Op { Typed, CameBack, Ready, GiveUp, Take };

struct Step {
    Op op;
    int key = 0;                        // Typed, CameBack
    Verdict verdict = Verdict::Deliver; // Typed, CameBack
    std::vector<int> due = {};          // Take
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(KeysAheadQueueTest, EveryKeyReachesTheWindowOnceAndInTheOrderTyped) {
    const Case cases[] = {
        {"keys typed before the window has the keyboard wait for it",
         {{Op::Typed, 1, Verdict::Hold},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Take, 0, Verdict::Deliver, {}},
          {Op::Ready},
          {Op::Take, 0, Verdict::Deliver, {1, 2}},
          {Op::CameBack, 1, Verdict::Deliver},
          {Op::CameBack, 2, Verdict::Deliver},
          {Op::Typed, 3, Verdict::Deliver}}},
        {"a key typed while held keys come round goes after them",
         {{Op::Typed, 1, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 0, Verdict::Deliver, {1}},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Take, 0, Verdict::Deliver, {}},
          {Op::CameBack, 1, Verdict::Deliver},
          {Op::Take, 0, Verdict::Deliver, {2}},
          {Op::Typed, 3, Verdict::Hold},
          {Op::CameBack, 2, Verdict::Deliver},
          {Op::Take, 0, Verdict::Deliver, {3}},
          {Op::CameBack, 3, Verdict::Deliver},
          {Op::Take, 0, Verdict::Deliver, {}},
          {Op::Typed, 4, Verdict::Deliver}}},
        {"with the keyboard there and nothing held, keys pass at once",
         {{Op::Ready}, {Op::Typed, 1, Verdict::Deliver}, {Op::Take, 0, Verdict::Deliver, {}}}},
        {"keys that never came round are given up and the next ones go on",
         {{Op::Typed, 1, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 0, Verdict::Deliver, {1}},
          {Op::Typed, 2, Verdict::Hold},
          {Op::GiveUp},
          {Op::Take, 0, Verdict::Deliver, {2}}}},
        {"a key sent by someone else counts as typed",
         {{Op::CameBack, 7, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 0, Verdict::Deliver, {7}},
          {Op::CameBack, 7, Verdict::Deliver},
          {Op::CameBack, 8, Verdict::Deliver}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeysAheadQueue queue;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            switch (step.op) {
            case Op::Typed:
            case Op::CameBack:
                EXPECT_EQ(queue.Arrive(Key(step.key), step.op == Op::CameBack), step.verdict);
                break;
            case Op::Ready:
                queue.WindowReady();
                break;
            case Op::GiveUp:
                queue.GiveUpHandedBack();
                break;
            case Op::Take:
                EXPECT_EQ(Numbers(queue.TakeDue()), step.due);
                break;
            }
        }
    }
}

} // namespace
