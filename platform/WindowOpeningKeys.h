#pragma once

// Keys typed right after a command that opens a modal window can reach the program before the
// window manager has given that window the keyboard. The queue decides which of them to hold and
// when to hand them to the window, so that every key arrives there once and in the order typed.
// Held keys are handed back one at a time: a key may open another window (Enter that stores and is
// answered by a message box), and the next key must wait for that window.
// It knows nothing of the display: keys are the fixed 32-byte events of the display connection.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

using RawKeyEvent = std::array<std::uint8_t, 32>;

class TKeysAheadQueue {
public:
    enum class Verdict : std::uint8_t { Deliver, Hold };

    // A key read from the display. `handedBack`: the key this queue gave out, coming round again.
    [[nodiscard]] Verdict Arrive(const RawKeyEvent& key, bool handedBack);
    // A window is opening (or the one below a closed one takes the keyboard back): keys wait for it.
    void WindowOpening() { ready_ = false; }
    // The window has the keyboard now, or waiting for it is over.
    void WindowReady() { ready_ = true; }
    // The key handed back has reached its window; the next may go.
    void HandedBackDelivered() { inFlight_ = false; }
    // The next key to hand to the window, while none is on its way round.
    [[nodiscard]] std::optional<RawKeyEvent> TakeNext();

    [[nodiscard]] bool AwaitingHandedBack() const { return inFlight_; }
    // Nothing held, nothing on its way, no window waited for: keys pass as they come.
    [[nodiscard]] bool Idle() const { return ready_ && held_.empty() && !inFlight_; }

private:
    bool ready_ = true;
    bool inFlight_ = false;
    std::deque<RawKeyEvent> held_;
};
