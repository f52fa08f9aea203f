#pragma once

// Shared by the budget window tests: letting posted messages and deferred work arrive, and the
// screenshot folder.

#include "GuiTestSupport.h"
#include "ScreenshotFolder.h"
#include "UnitBudgetViewFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// The page over `db` as the main window shows it, settled.
inline void ShowBudgetPage(TFrameBudgetView& page, TDataBase* db, int width = 1100, int height = 700) {
    page.resize(width, height);
    page.Attach({}, db, "BudgetFrame");
    page.Localize();
    page.show();
    page.Activate();
    Settle();
}
