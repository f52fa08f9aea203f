#pragma once

// Keys typed right after a command that opens a modal window can reach the program before the
// window manager has given that window the keyboard. The queue decides which of them to hold and
// when to hand them to the window, so that every key arrives there once and in the order typed.
// It knows nothing of the display: keys are the fixed 32-byte events of the display connection.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using RawKeyEvent = std::array<std::uint8_t, 32>;

class TKeysAheadQueue {
public:
    enum class Verdict : std::uint8_t { Deliver, Hold };

    // A key read from the display. `handedBack`: one of the keys this queue gave out, coming round
    // again addressed to the window.
    [[nodiscard]] Verdict Arrive(const RawKeyEvent& key, bool handedBack);
    // The window has the keyboard now, or waiting for it is over.
    void WindowReady();
    // Keys handed back that never came round are given up, so that nothing is held for good.
    void GiveUpHandedBack();
    // The keys to hand to the window now, in the order typed; empty while earlier ones are still
    // on their way, since a later key must not overtake them.
    [[nodiscard]] std::vector<RawKeyEvent> TakeDue();

    [[nodiscard]] bool AwaitingHandedBack() const { return handedBackDue_ > 0; }

private:
    bool ready_ = false;
    std::size_t handedBackDue_ = 0;
    std::vector<RawKeyEvent> held_;
};
