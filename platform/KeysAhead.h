#pragma once

// While a modal window opens, the window manager may take a moment to give it the keyboard; keys
// typed meanwhile go to the window underneath, which the modal window already blocks, and would be
// dropped. A hold, made just before the modal window is shown and kept while it runs, catches those
// keys and hands them to the modal window, in the order typed, once it has the keyboard. Only the
// X11 display needs it; elsewhere the hold does nothing.

class QWidget;

class TKeysAheadHold {
public:
    explicit TKeysAheadHold(QWidget& window);
    ~TKeysAheadHold();
    TKeysAheadHold(const TKeysAheadHold&) = delete;
    TKeysAheadHold& operator=(const TKeysAheadHold&) = delete;

private:
    QWidget* window_;
};
