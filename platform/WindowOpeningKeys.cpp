#include "WindowOpeningKeys.h"

#include <utility>

TKeysAheadQueue::Verdict TKeysAheadQueue::Arrive(const RawKeyEvent& key, bool handedBack) {
    if (handedBack && handedBackDue_ > 0) {
        --handedBackDue_;
        return Verdict::Deliver;
    }
    // Anything typed while earlier keys wait would otherwise arrive before them.
    if (!ready_ || handedBackDue_ > 0 || !held_.empty()) {
        held_.push_back(key);
        return Verdict::Hold;
    }
    return Verdict::Deliver;
}

void TKeysAheadQueue::WindowReady() {
    ready_ = true;
}

void TKeysAheadQueue::GiveUpHandedBack() {
    handedBackDue_ = 0;
}

std::vector<RawKeyEvent> TKeysAheadQueue::TakeDue() {
    if (!ready_ || handedBackDue_ > 0 || held_.empty()) return {};
    std::vector<RawKeyEvent> due = std::move(held_);
    held_.clear();
    handedBackDue_ = due.size();
    return due;
}
