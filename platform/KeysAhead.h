#pragma once

// While a modal window opens, the window manager may take a moment to give it the keyboard; keys
// typed meanwhile go to the window underneath, which the modal window already blocks, and would be
// dropped. A hold, made just before the modal window is shown and kept while it runs, catches those
// keys and hands them to the modal window, in the order typed, once it has the keyboard. From the
// first hold on, every key goes on only once the one before it has reached its widget, so that no
// key is already on its way to the main window when the key before it opens a modal window. Only
// the X11 display needs it; elsewhere the hold does nothing.

class QWidget;

// Starts the pacing of keys described above; the program calls it once its application object
// exists. Without it the first hold starts it, too late for keys read before that hold.
void StartHoldingKeysAhead();

class TKeysAheadHold {
public:
    explicit TKeysAheadHold(QWidget& window);
    ~TKeysAheadHold();
    TKeysAheadHold(const TKeysAheadHold&) = delete;
    TKeysAheadHold& operator=(const TKeysAheadHold&) = delete;

private:
    QWidget* window_;
};
