#include "ProgramWindows.h"

#include "UnitCurrences.h"
#include "UnitDownloadRates.h"

void TProgramWindows::ShowCurrencies(QWidget* owner) {
    TFormCurrences window(owner);
    window.Execute();
}

void TProgramWindows::ShowAccounts(QWidget*) {}

void TProgramWindows::ShowCategories(QWidget*, std::uint64_t) {}

void TProgramWindows::ImportStatement(QWidget*, StatementImporter, const QString&) {}

void TProgramWindows::ShowCalculator(QWidget*) {}

void TProgramWindows::DownloadRates(QWidget* owner, bool startAtOnce) {
    TFormDownloadRates dialog(owner);
    dialog.Execute(startAtOnce);
}
