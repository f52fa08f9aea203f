#pragma once

// Keys typed right after a command that opens a modal window can reach the program before the
// window manager has given that window the keyboard. The queue decides which of them to hold and
// when to hand them to the window, so that every key arrives there once and in the order typed.
// Keys go on to the toolkit one at a time, each once the one before it has reached its widget: a key
// may open a modal window (Insert opens the editor; Enter that stores is answered by a message
// box), and a key already handed on behind it would reach the blocked window below and be lost.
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
    // A key delivered is on its way to its widget until Delivered().
    [[nodiscard]] Verdict Arrive(const RawKeyEvent& key, bool handedBack);
    // A window is opening (or the one below a closed one takes the keyboard back): keys wait for it.
    void WindowOpening() { ready_ = false; }
    // The window has the keyboard now, or waiting for it is over.
    void WindowReady() { ready_ = true; }
    // The key on its way has reached its widget (or was lost); the next may go.
    void Delivered() { inFlight_ = false; }
    // The next key to hand to the window, while none is on its way.
    [[nodiscard]] std::optional<RawKeyEvent> TakeNext();

    // Nothing held, nothing on its way, no window waited for: keys pass as they come.
    [[nodiscard]] bool Idle() const { return ready_ && held_.empty() && !inFlight_; }

private:
    bool ready_ = true;
    bool inFlight_ = false;
    std::deque<RawKeyEvent> held_;
};
