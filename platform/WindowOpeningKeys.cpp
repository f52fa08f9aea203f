#include "WindowOpeningKeys.h"

TKeysAheadQueue::Verdict TKeysAheadQueue::Arrive(const RawKeyEvent& key, bool handedBack) {
    if (handedBack) {
        // The key handed back was typed before every key held now; while another window opens it
        // waits again, first in line, for that window.
        if (!ready_) {
            inFlight_ = false;
            held_.push_front(key);
            return Verdict::Hold;
        }
        return Verdict::Deliver;
    }
    // A typed key waits behind every key typed before it that is still held or on its way.
    if (!ready_ || inFlight_ || !held_.empty()) {
        held_.push_back(key);
        return Verdict::Hold;
    }
    inFlight_ = true;
    return Verdict::Deliver;
}

std::optional<RawKeyEvent> TKeysAheadQueue::TakeNext() {
    if (!ready_ || inFlight_ || held_.empty()) return std::nullopt;
    const RawKeyEvent next = held_.front();
    held_.pop_front();
    inFlight_ = true;
    return next;
}
