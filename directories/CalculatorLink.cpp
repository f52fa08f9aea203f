/*
 * Keeps the one program-wide calculator callback, which stays empty until a runner is set.
 */
#include "CalculatorLink.h"

namespace {

CalculatorRunner& Runner() {
    static CalculatorRunner runner;
    return runner;
}

} // namespace

void SetCalculatorRunner(CalculatorRunner runner) {
    Runner() = std::move(runner);
}

const CalculatorRunner& GetCalculatorRunner() {
    return Runner();
}
