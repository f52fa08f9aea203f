#pragma once

// The windows the running program opens for the main window's commands; the tests of the main
// window install their own recorder instead.

#include "BudgetHistoryChart.h"
#include "EventsListHost.h"
#include "RegisterServices.h"
#include "ShellWindows.h"
#include "UnitAccountsFrame.h"

class TCalendarFrame;

class TProgramWindows final : public IShellWindows {
public:
    void ShowCurrencies(QWidget* owner) override;
    void ShowAccounts(QWidget* owner) override;
    void ShowCategories(QWidget* owner, std::uint64_t kind) override;
    void ImportStatement(QWidget* owner, StatementImporter importer, const QString& file) override;
    void ShowCalculator(QWidget* owner) override;
    void DownloadRates(QWidget* owner, bool startAtOnce) override;
};

// The events list that the panels and windows hosting one put into their list place.
EventsListMaker ProgramEventsListMaker();

// Hands a calendar grid the Transactions and Events windows a day opens.
void HandDayWindows(TCalendarFrame& grid);

// The account trees' editor of an account.
TAccountsFrame::AccountEditor ProgramAccountEditor();

// The budget page's history chart, drawn by the report charts' frame.
BudgetHistoryChartFactory ProgramBudgetHistoryChart();

// The register's entry editor, columns chooser and text input, for the hosts to hand to their
// registers and list pages.
TRegisterServices ProgramRegisterServices();
