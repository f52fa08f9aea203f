/*
 * Runs the calculator as a small state machine fed by keys. A typed number builds up in operand_,
 * an operator first evaluates what is pending and then waits in pending_, and the result lands in
 * accumulator_. mode_ tells which of the two numbers the last line shows, and so which one the
 * sign, reciprocal and memory keys act on. Each step also appends to or rewrites lines_, the tape.
 * Open() puts the caller's value in the accumulator, so an operator typed next applies to it.
 */
#include "CalculatorEngine.h"

#include <cmath>

#include "AmountParsing.h"
#include "NumberFormatting.h"

namespace {
double calculatorMemory = 0; // user-interface thread only
}

double TCalculatorEngine::Memory() {
    return calculatorMemory;
}
void TCalculatorEngine::SetMemory(double value) {
    calculatorMemory = value;
}

TCalculatorEngine::TCalculatorEngine(const Settings::TFormatSettings& formats)
    : formats_(formats), separator_(formats.DecimalSeparator) {
    // The general format groups nothing; keeping the grouping out lets "," type as a decimal.
    formats_.ThousandSeparator = 0;
}

std::u16string TCalculatorEngine::Display(double value) const {
    return Settings::FormatFloatWith(value, Settings::ffGeneral, 10, 18, formats_);
}

double TCalculatorEngine::Parse(const std::u16string& text) const {
    return ParseAmountWith(text, 0, separator_, 0);
}

void TCalculatorEngine::Open(double value) {
    lines_.assign(1, Display(value));
    operand_ = 0;
    accumulator_ = value;
    pending_ = kNone;
    separatorPending_ = false;
    pendingZeros_ = 0;
    mode_ = kShowingResult;
    ShowMemory();
}

void TCalculatorEngine::ShowMemory() {
    // A stored zero gives an empty label here, whereas MemorySave and MemoryAdd show the figure
    // even when it is 0.
    memoryLabel_ = calculatorMemory == 0 ? u"" : Display(calculatorMemory);
}

void TCalculatorEngine::ReplaceLast(const std::u16string& text) {
    if (!lines_.empty()) lines_.back() = text;
}

void TCalculatorEngine::StartInput(int kind, const std::u16string& text) {
    if (kind == kOperatorEntered) {
        // A second operator in a row replaces the first on the tape and evaluates nothing, so "5 +
        // *" goes on as 5 *.
        if (mode_ != kOperatorEntered) {
            Evaluate();
            mode_ = kOperatorEntered;
            Append(text);
        } else {
            ReplaceLast(text);
        }
    } else if (kind == kEnteringNumber) {
        if (mode_ == kEnteringNumber) return;
        // Typing a number over a result starts a new tape; after an operator the tape continues.
        if (mode_ == kShowingResult) lines_.clear();
        operand_ = 0;
        // This line is a placeholder: the callers overwrite it through ReplaceLast, which would
        // otherwise change the operator's line.
        Append(u"0");
        mode_ = kEnteringNumber;
    } else {
        mode_ = static_cast<Mode>(kind);
        separatorPending_ = false;
    }
}

void TCalculatorEngine::Evaluate() {
    for (;;) {
        separatorPending_ = false;
        pendingZeros_ = 0;
        // With a result already shown there is nothing to do, so a repeated "=" does not repeat
        // the operation.
        if (mode_ == kShowingResult) return;
        if (mode_ == kOperatorEntered) {
            // The accumulator serves as the second operand: 5 + = gives 10.
            operand_ = accumulator_;
            Append(Display(operand_));
            mode_ = kEnteringNumber;
            continue;
        }
        // A number with no operation becomes the accumulator, ready as the left operand of the
        // next operator. The mode stays kEnteringNumber and the tape gets no new line.
        if (pending_ == kNone) {
            accumulator_ = operand_;
            return;
        }
        switch (pending_) {
        case kDivide:
            // Division by zero gives 0 instead of infinity or NaN.
            accumulator_ = std::fabs(operand_) > 0 ? accumulator_ / operand_ : 0;
            break;
        case kMultiply:
            accumulator_ *= operand_;
            break;
        case kSubtract:
            accumulator_ -= operand_;
            break;
        default:
            accumulator_ += operand_;
            break;
        }
        operand_ = 0;
        Append(u"=");
        Append(Display(accumulator_));
        StartInput(kShowingResult, u"");
        pending_ = kNone;
        return;
    }
}

void TCalculatorEngine::Operator(Operation operation) {
    static const char16_t* const texts[] = {u"", u"/", u"*", u"-", u"+"};
    // StartInput must run before pending_ changes, since it evaluates the previous operation. For
    // 2 + 3 * 4 the "*" first makes 5, and "=" then gives 20. The texts are indexed by Operation
    // and must keep its order.
    StartInput(kOperatorEntered, texts[operation]);
    pending_ = operation;
}

std::u16string TCalculatorEngine::EntryText() const {
    const std::u16string shown = Display(operand_);
    if (shown.find_first_of(u"eE") == std::u16string::npos) return shown;
    // Beyond ten digits the shown form turns to exponent notation; the typed line stays plain.
    return lines_.empty() ? shown : lines_.back();
}

void TCalculatorEngine::Digit(int digit) {
    StartInput(kEnteringNumber, u"");
    const char16_t d = static_cast<char16_t>(u'0' + digit);
    std::u16string text;
    // While the operand is a bare 0 the text starts empty, so the first digit replaces the shown 0
    // instead of following it.
    if (operand_ != 0 || pendingZeros_ > 0 || separatorPending_) text = EntryText();
    // The operand as a number cannot hold trailing zeros, so they are counted and put back here.
    // For 1.05, the 0 leaves operand 1 and one pending zero; the 5 then rebuilds "1.0" and makes
    // it "1.05".
    if (pendingZeros_ > 0) {
        if (!HasSeparator(text)) text += separator_;
        text.append(static_cast<size_t>(pendingZeros_), u'0');
    }
    if (separatorPending_) {
        if (digit == 0) ++pendingZeros_;
        // A second separator key adds no second mark: "1.5", separator, 2 gives "1.52".
        if (!HasSeparator(text)) text += separator_;
        text += d;
        separatorPending_ = false;
    } else {
        text += d;
        if (digit == 0 && HasSeparator(text)) ++pendingZeros_;
    }
    operand_ = Parse(text);
    ReplaceLast(text);
    if (digit != 0) pendingZeros_ = 0;
}

void TCalculatorEngine::SeparatorKey() {
    StartInput(kEnteringNumber, u"");
    // The number does not change yet; the flag tells the next digit to go behind the separator.
    separatorPending_ = true;
    const std::u16string shown = EntryText();
    if (!HasSeparator(shown) && pendingZeros_ == 0) ReplaceLast(shown + separator_);
}

void TCalculatorEngine::Back() {
    if (mode_ != kEnteringNumber) return;
    // Undoes the keys in reverse: a separator just typed goes first, then the counted zeros, then
    // the digits of the operand.
    if (separatorPending_) {
        separatorPending_ = false;
        ReplaceLast(Display(operand_));
        return;
    }
    if (pendingZeros_ > 0) {
        --pendingZeros_;
        if (pendingZeros_ > 0) {
            std::u16string text = Display(operand_);
            if (!HasSeparator(text)) text += separator_;
            text.append(static_cast<size_t>(pendingZeros_), u'0');
            ReplaceLast(text);
        } else {
            ReplaceLast(Display(operand_));
            // With the last zero gone the separator is still there, so "1.0" becomes "1." and not
            // "1".
            SeparatorKey();
        }
        return;
    }
    std::u16string text = EntryText();
    if (!text.empty()) text.pop_back();
    // Removing the only digit leaves 0, not an empty line.
    operand_ = text.empty() ? 0 : Parse(text);
    ReplaceLast(Display(operand_));
    if (!text.empty() && text.back() == separator_) SeparatorKey();
}

void TCalculatorEngine::ClearEntry() {
    // Just the number being typed is cleared; the accumulator and the pending operation stay, so 5
    // + 3, clear, 4 = gives 9.
    if (mode_ != kEnteringNumber) return;
    separatorPending_ = false;
    operand_ = 0;
    pendingZeros_ = 0;
    ReplaceLast(u"0");
}

void TCalculatorEngine::Reset() {
    separatorPending_ = false;
    operand_ = 0;
    accumulator_ = 0;
    pendingZeros_ = 0;
    mode_ = kShowingResult;
    pending_ = kNone;
    // The tape shrinks to a single 0, but the memory and its label are left alone.
    lines_.assign(1, u"0");
}

void TCalculatorEngine::PlusMinus() {
    // The line is written again from the number, which shows no trailing zeros, so their count
    // must go too.
    pendingZeros_ = 0;
    if (mode_ == kEnteringNumber) {
        operand_ = -operand_;
        ReplaceLast(Display(operand_));
    } else if (mode_ == kShowingResult) {
        accumulator_ = -accumulator_;
        ReplaceLast(Display(accumulator_));
    }
}

void TCalculatorEngine::Reciprocal() {
    pendingZeros_ = 0;
    // Zero has no reciprocal and is left as it is, as is everything right after an operator.
    if (mode_ == kEnteringNumber && operand_ != 0) {
        operand_ = 1 / operand_;
        ReplaceLast(Display(operand_));
    } else if (mode_ == kShowingResult && accumulator_ != 0) {
        accumulator_ = 1 / accumulator_;
        ReplaceLast(Display(accumulator_));
    }
}

void TCalculatorEngine::MemoryClear() {
    calculatorMemory = 0;
    memoryLabel_.clear();
}

void TCalculatorEngine::MemoryRestore() {
    // The recalled figure counts as a typed number: after an operator it is the second operand,
    // after a result it starts a new tape.
    StartInput(kEnteringNumber, u"");
    separatorPending_ = false;
    pendingZeros_ = 0;
    operand_ = calculatorMemory;
    ReplaceLast(Display(operand_));
}

void TCalculatorEngine::MemorySave() {
    // Right after an operator neither test holds, so the memory keeps its figure.
    if (mode_ == kEnteringNumber) calculatorMemory = operand_;
    if (mode_ == kShowingResult) calculatorMemory = accumulator_;
    memoryLabel_ = Display(calculatorMemory);
}

void TCalculatorEngine::MemoryAdd() {
    if (mode_ == kEnteringNumber) calculatorMemory += operand_;
    if (mode_ == kShowingResult) calculatorMemory += accumulator_;
    memoryLabel_ = Display(calculatorMemory);
}

bool TCalculatorEngine::Confirm() {
    // A number with no pending operation is not evaluated here, so it is still in Operand() and
    // not in Result(). After 5 + 3 the first OK shows 8 and returns false, the second returns
    // true.
    if (mode_ == kShowingResult || (mode_ == kEnteringNumber && pending_ == kNone)) return true;
    Evaluate();
    return false;
}

bool TCalculatorEngine::ProcessKey(char16_t key) {
    if (key >= u'0' && key <= u'9') {
        Digit(key - u'0');
    } else if (key == 8) {
        Back();
    } else if (key == u'*') {
        Operator(kMultiply);
    } else if (key == u'+') {
        Operator(kAdd);
    } else if (key == u'-') {
        Operator(kSubtract);
    } else if (key == u'/') {
        Operator(kDivide);
    } else if (key == u',' || key == u'.') {
        // Both characters are one key: what goes on the tape is separator_, so "." types a comma
        // under a decimal comma.
        SeparatorKey();
    } else if (key == u'=') {
        Evaluate();
    } else {
        return false;
    }
    return true;
}
