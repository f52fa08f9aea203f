/*
 * Each hook lives in a function-local static, built on first use, so a setter can run even while
 * other globals are being initialised; setting an empty function turns that hook off again.
 */
#include "ShellHooks.h"

namespace {

ShellOpener& CurrentOpener() {
    static ShellOpener opener;
    return opener;
}

MessageShower& CurrentShower() {
    static MessageShower shower;
    return shower;
}

} // namespace

void SetShellOpener(ShellOpener opener) {
    CurrentOpener() = std::move(opener);
}

bool ShellOpen(ShellTarget kind, const std::string& target) {
    return CurrentOpener() ? CurrentOpener()(kind, target) : false;
}

void SetMessageShower(MessageShower shower) {
    CurrentShower() = std::move(shower);
}

void ShowPlainMessage(std::u16string_view message) {
    if (CurrentShower()) CurrentShower()(message);
}
