#pragma once

// Shows the hourglass for as long as the object lives, so an early return or an exception cannot
// leave it on. Nested ones stack.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
