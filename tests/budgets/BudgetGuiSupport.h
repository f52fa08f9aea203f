#pragma once

// Shared by the budget window tests: letting posted messages and deferred work arrive, a period's
// Transactions window, and the screenshot folder.

#include "GuiTestSupport.h"
#include "ScreenshotFolder.h"
#include "StoredTransactionEdits.h"
#include "UnitBudgetViewFrame.h"
#include "VirtualTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <functional>

// The page over `db` as the main window shows it, settled.
inline void ShowBudgetPage(TFrameBudgetView& page, TDataBase* db, int width = 1100, int height = 700) {
    page.resize(width, height);
    page.Attach({}, db, "BudgetFrame");
    page.Localize();
    page.show();
    page.Activate();
    Settle();
}

// Opens the picked period's Transactions window from the page's menu, runs `step` on its list and
// closes it: the window must open, and `step` run to its end.
inline void InPeriodsTransactions(TFrameBudgetView& page,
                                  const std::function<void(TVirtualDrawTree&)>& step) {
    TTestResponder responder(FailTheTest());
    InTransactionsWindow(
        responder, [&page] { page.TransactionsMenu->actions().last()->trigger(); }, step);
    EXPECT_EQ(responder.Unanswered(), 0u);
}
