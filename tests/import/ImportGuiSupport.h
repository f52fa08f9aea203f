#pragma once
// Driving the CSV import dialog as the user does.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "UnitImportFromCsv.h"

namespace importtest {

// Chooses a column's role: a click on its caption, then the role in the menu.
inline void ChooseRole(TFormImportFromCSV& dialog, int column, int role) {
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("PreviewGrid"));
    ASSERT_NE(grid, nullptr);
    grid->horizontalHeader()->sectionClicked(column);
    for (QAction* action : dialog.TypeMenu()->actions())
        if (action->data().toInt() == role) action->trigger();
    dialog.TypeMenu()->hide();
}

} // namespace importtest
