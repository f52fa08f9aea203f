#include "ProgramWindows.h"

#include "UnitCurrences.h"
#include "UnitDownloadRates.h"
#include "UnitTypes.h"

void TProgramWindows::ShowCurrencies(QWidget* owner) {
    TFormCurrences window(owner);
    window.Execute();
}

void TProgramWindows::ShowAccounts(QWidget*) {}

void TProgramWindows::ShowCategories(QWidget* owner, std::uint64_t kind) {
    ShowDictionaries(owner, kind);
}

void TProgramWindows::ImportStatement(QWidget*, StatementImporter, const QString&) {}

void TProgramWindows::ShowCalculator(QWidget*) {}

void TProgramWindows::DownloadRates(QWidget* owner, bool startAtOnce) {
    TFormDownloadRates dialog(owner);
    dialog.Execute(startAtOnce);
}
