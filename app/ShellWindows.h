#pragma once

// The windows of other parts of the program that the main window opens: the dictionaries, the
// statement importers, the calculator and the exchange-rate download. Each part installs its
// windows here; until it does, the command opens nothing.

#include <QString>

#include <cstdint>

class QWidget;

// The importers, by the position of the filter chosen in the import dialog.
enum class StatementImporter { Qif, Ofx, Csv, Text };

class IShellWindows {
public:
    virtual ~IShellWindows() = default;
    virtual void ShowCurrencies(QWidget* owner) = 0;
    virtual void ShowAccounts(QWidget* owner) = 0;
    // kind: 4 categories of transactions, 5 tags, 6 family members, 7 payees, 11 projects.
    virtual void ShowCategories(QWidget* owner, std::uint64_t kind) = 0;
    virtual void ImportStatement(QWidget* owner, StatementImporter importer, const QString& file) = 0;
    virtual void ShowCalculator(QWidget* owner) = 0;
    // Run right after a new data base was opened; with startAtOnce the download begins by itself.
    virtual void DownloadRates(QWidget* owner, bool startAtOnce) = 0;
};

// The windows installed last; an object that opens nothing before any were.
IShellWindows& ShellWindows();
// Returns the windows it replaces; nullptr goes back to opening nothing.
IShellWindows* InstallShellWindows(IShellWindows* windows);
