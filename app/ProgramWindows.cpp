#include "ProgramWindows.h"

#include "FormCalculator.h"
#include "UnitAccounts.h"
#include "UnitAccountsFrame.h"
#include "UnitCalendarFrame.h"
#include "UnitCurrences.h"
#include "UnitDownloadRates.h"
#include "UnitEditAccount.h"
#include "UnitEventsForm.h"
#include "UnitTransactionsForm.h"
#include "UnitTypes.h"

void TProgramWindows::ShowCurrencies(QWidget* owner) {
    TFormCurrences window(owner);
    window.Execute();
}

void TProgramWindows::ShowAccounts(QWidget* owner) {
    TFormAccounts window(owner);
    window.Execute();
}

void TProgramWindows::ShowCategories(QWidget* owner, std::uint64_t kind) {
    ShowDictionaries(owner, kind);
}

void TProgramWindows::ImportStatement(QWidget*, StatementImporter, const QString&) {}

void TProgramWindows::ShowCalculator(QWidget* owner) {
    double value = 0; // the command opens on 0 and ignores the result
    ::ShowCalculator(owner, value, 0);
}

void TProgramWindows::DownloadRates(QWidget* owner, bool startAtOnce) {
    TFormDownloadRates dialog(owner);
    dialog.Execute(startAtOnce);
}

void InstallViewDialogs() {
    TAccountsFrame::SetAccountEditor([](QWidget* owner, std::uint64_t accountId) {
        TFormEditAccount editor(owner);
        return editor.Execute(accountId);
    });
    // A day of the calendar grid opens the list of that day in a window of its own.
    TCalendarFrame::SetDefaultDayOpener([](QWidget* owner, bool transactions, tavix::ADate day,
                                           const std::set<std::uint64_t>& accounts, std::uint64_t currency) {
        if (transactions) {
            TFormTransactions window(owner);
            window.ShowAccounts(day, day, accounts, currency);
        } else {
            TFormEvents window(owner);
            window.ShowPeriod(day, day);
        }
    });
}
