#pragma once
// Driving the CSV import dialog as the user does.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "CsvReader.h"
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

// The three columns most statements begin with: date, description, amount.
inline void ChooseDateDescriptionAmount(TFormImportFromCSV& dialog) {
    ChooseRole(dialog, 0, ExportUtils::kRoleDate);
    ChooseRole(dialog, 1, ExportUtils::kRoleDescription);
    ChooseRole(dialog, 2, ExportUtils::kRoleAmount);
}

} // namespace importtest
