#pragma once
// The pop-up calculator without its window: immediate execution left to right, a paper-tape
// history of lines, a memory shared by every opening during the run. Keys are the typed
// characters or the named operations below.
#include <cstdint>
#include <string>
#include <vector>

#include "FormatSettings.h"

class TCalculatorEngine {
public:
    enum Operation : int32_t { kNone = 0, kDivide = 1, kMultiply = 2, kSubtract = 3, kAdd = 4 };
    enum Mode : uint32_t { kOperatorEntered = 0, kEnteringNumber = 1, kShowingResult = 2 };

    explicit TCalculatorEngine(const Settings::TFormatSettings& formats);

    // Opening on the caller's value: one line with it, shown as a result.
    void Open(double value);
    // A typed character: digits, backspace (8), * + - / =, "," and "." as the separator.
    // False for a character the calculator does not take.
    bool ProcessKey(char16_t key);

    void Digit(int digit);
    void SeparatorKey();
    void Back();
    void Operator(Operation operation);
    void Evaluate();
    void ClearEntry();
    void Reset();
    void PlusMinus();
    void Reciprocal();
    void MemoryClear();
    void MemoryRestore();
    void MemorySave();
    void MemoryAdd();
    // OK: true when the dialog may close now; otherwise the pending operation was evaluated and
    // the result is shown, so that a second OK closes it.
    bool Confirm();

    const std::vector<std::u16string>& Lines() const { return lines_; }
    // The memory label: empty while the memory was cleared.
    const std::u16string& MemoryLabel() const { return memoryLabel_; }
    double Result() const { return accumulator_; }
    double Operand() const { return operand_; }
    Mode EntryMode() const { return mode_; }
    Operation PendingOperation() const { return pending_; }

    // The number as every line and the memory label show it: at most ten significant digits.
    std::u16string Display(double value) const;

    // The memory outlives each opening; tests start from a cleared one.
    static double Memory();
    static void SetMemory(double value);

private:
    void StartInput(int kind, const std::u16string& text);
    void ReplaceLast(const std::u16string& text);
    void Append(const std::u16string& text) { lines_.push_back(text); }
    // The text a digit is appended to: the shown form, unless that is in exponent form.
    std::u16string EntryText() const;
    bool HasSeparator(const std::u16string& text) const {
        return text.find(separator_) != std::u16string::npos;
    }
    double Parse(const std::u16string& text) const;
    void ShowMemory();

    Settings::TFormatSettings formats_;
    char16_t separator_;
    double operand_ = 0;
    double accumulator_ = 0;
    Operation pending_ = kNone;
    bool separatorPending_ = false;
    Mode mode_ = kShowingResult;
    int32_t pendingZeros_ = 0;
    std::vector<std::u16string> lines_;
    std::u16string memoryLabel_;
};
