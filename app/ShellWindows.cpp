/*
 * Keeps the one current set of windows, with an object that does nothing standing in for null, so
 * callers need no check.
 */
#include "ShellWindows.h"

namespace {

class NoWindows final : public IShellWindows {
public:
    void ShowCurrencies(QWidget*) override {}
    void ShowAccounts(QWidget*) override {}
    void ShowCategories(QWidget*, std::uint64_t) override {}
    void ImportStatement(QWidget*, StatementImporter, const QString&) override {}
    void ShowCalculator(QWidget*) override {}
    void DownloadRates(QWidget*, bool) override {}
};

NoWindows g_noWindows;
IShellWindows* g_windows = nullptr;

} // namespace

IShellWindows& ShellWindows() {
    return g_windows != nullptr ? *g_windows : g_noWindows;
}

IShellWindows* InstallShellWindows(IShellWindows* windows) {
    // The pointer is not owned: the installer keeps its object alive until another replaces it.
    IShellWindows* previous = g_windows;
    g_windows = windows;
    return previous;
}
