/*
 * Runs scripts of key and window events against TKeysAheadQueue and checks its answer at each
 * step. An opening window holds back keys until it is ready. Held keys are then taken one at a
 * time: a taken key arrives a second time, marked as come back, and the next is released only
 * after Delivered. The queue gets plain calls here, so the order of events is exactly that of the
 * script.
 */
#include "WindowOpeningKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Verdict = TKeysAheadQueue::Verdict;

// The other bytes stay zero. The number must fit one byte and start at 1, because a Take step uses
// 0 for no key.
RawKeyEvent Key(int number) {
    RawKeyEvent key{};
    key[1] = static_cast<std::uint8_t>(number); // the key code's place in a key event
    return key;
}

// Typed and CameBack both become Arrive and differ only in its second argument. The others each
// stand for one call of their own.
enum class Op { Opening, Typed, CameBack, Ready, Delivered, Take };

struct Step {
    Op op;
    int key = 0;                        // Typed, CameBack; Take: the key taken, 0 for none
    Verdict verdict = Verdict::Deliver; // Typed, CameBack
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(KeysAheadQueueTest, EveryKeyReachesTheWindowOnceAndInTheOrderTyped) {
    // In the first script key 2 is not given out after key 1 was taken, nor when key 1 came back,
    // but only after Delivered. The third shows the same without a window: key 1 goes straight on,
    // yet key 2 is held until key 1 has been delivered. If a window starts opening while a taken
    // key is under way, that key is held again ahead of the others, so 1 is taken before 2.
    // Delivered without a CameBack also frees the next key, so a lost key does not block the
    // queue.
    const Case cases[] = {
        {"keys typed before the window has the keyboard wait for it and go one at a time",
         {{Op::Opening},
          {Op::Typed, 1, Verdict::Hold},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Take, 0},
          {Op::Ready},
          {Op::Take, 1},
          {Op::Take, 0},
          {Op::CameBack, 1, Verdict::Deliver},
          {Op::Take, 0},
          {Op::Delivered},
          {Op::Take, 2},
          {Op::CameBack, 2, Verdict::Deliver},
          {Op::Delivered},
          {Op::Take, 0},
          {Op::Typed, 3, Verdict::Deliver}}},
        {"a key typed while held keys come round goes after them",
         {{Op::Opening},
          {Op::Typed, 1, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 1},
          {Op::Typed, 2, Verdict::Hold},
          {Op::CameBack, 1, Verdict::Deliver},
          {Op::Typed, 3, Verdict::Hold},
          {Op::Delivered},
          {Op::Take, 2},
          {Op::CameBack, 2, Verdict::Deliver},
          {Op::Delivered},
          {Op::Take, 3},
          {Op::CameBack, 3, Verdict::Deliver},
          {Op::Delivered},
          {Op::Typed, 4, Verdict::Deliver}}},
        {"with no window opening, each key goes on once the one before it has arrived",
         {{Op::Typed, 1, Verdict::Deliver},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Take, 0},
          {Op::Delivered},
          {Op::Take, 2},
          {Op::CameBack, 2, Verdict::Deliver},
          {Op::Delivered},
          {Op::Typed, 3, Verdict::Deliver}}},
        // Insert and the first letter read together: the letter must not follow Insert into the
        // main window, which the editor that Insert opens blocks.
        {"a key read before the command behind it ran waits for the window that command opens",
         {{Op::Typed, 1, Verdict::Deliver},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Opening},
          {Op::Delivered},
          {Op::Take, 0},
          {Op::Ready},
          {Op::Take, 2}}},
        // Enter stores, the editor answers with a message box; the keys typed after Enter are for
        // that box and for what follows it.
        {"a key that opens a second window sends the next ones there",
         {{Op::Opening},
          {Op::Typed, 1, Verdict::Hold},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Typed, 3, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 1},
          {Op::CameBack, 1, Verdict::Deliver},
          {Op::Opening},
          {Op::Delivered},
          {Op::Take, 0},
          {Op::Typed, 4, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 2},
          {Op::CameBack, 2, Verdict::Deliver},
          {Op::Delivered},
          {Op::Take, 3},
          {Op::CameBack, 3, Verdict::Deliver},
          {Op::Delivered},
          {Op::Take, 4}}},
        {"a key coming round while another window opens waits first in line for it",
         {{Op::Opening},
          {Op::Typed, 1, Verdict::Hold},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 1},
          {Op::Opening},
          {Op::CameBack, 1, Verdict::Hold},
          {Op::Take, 0},
          {Op::Ready},
          {Op::Take, 1},
          {Op::CameBack, 1, Verdict::Deliver},
          {Op::Delivered},
          {Op::Take, 2}}},
        {"a key that never came round is given up and the next one goes on",
         {{Op::Opening},
          {Op::Typed, 1, Verdict::Hold},
          {Op::Typed, 2, Verdict::Hold},
          {Op::Ready},
          {Op::Take, 1},
          {Op::Delivered},
          {Op::Take, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue for each script, so no held key or half-opened window carries over into the
        // next.
        TKeysAheadQueue queue;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Counts from 0 within the script, so a failure names the script and the step in it.
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            switch (step.op) {
            case Op::Opening:
                queue.WindowOpening();
                break;
            case Op::Typed:
            case Op::CameBack:
                // The verdict is checked at each arrival, since a wrong one here would also upset
                // the keys that later Take steps expect.
                EXPECT_EQ(queue.Arrive(Key(step.key), step.op == Op::CameBack), step.verdict);
                break;
            case Op::Ready:
                queue.WindowReady();
                break;
            case Op::Delivered:
                queue.Delivered();
                break;
            case Op::Take: {
                const std::optional<RawKeyEvent> next = queue.TakeNext();
                // An empty result reads as 0, so one comparison covers both "nothing to take" and
                // "this key is next".
                EXPECT_EQ(next ? (*next)[1] : 0, step.key);
                break;
            }
            }
        }
    }
}

} // namespace
