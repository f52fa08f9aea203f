#pragma once
// The import windows' tests: their data base, and driving the CSV import dialog as the user does.
#include <filesystem>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "CsvReader.h"
#include "DataBase.h"
#include "GuiTestSupport.h"
#include "ImportWindows.h"
#include "InfraTestSupport.h"
#include "Settingsstorage.h"
#include "UnitImportFromCsv.h"

namespace importtest {

// Settings of the fixed locale and a new data base of the test's own, open, on 15 March 2026.
class ImportWindowsTest : public GuiTest {
protected:
    explicit ImportWindowsTest(const char* fileName) {
        tavix::SetFixedToday(tavix::ADate{Ymd(2026, 3, 15)});
        CreateSettings(folder / "verodavo.ini", FixedLocale());
        CreateDataBaseHolder();
        db = GetDataBase();
        EXPECT_EQ(db->New(folder / fileName), DataBaseResult::Done);
        EXPECT_EQ(db->Open(folder / fileName), DataBaseResult::Done);
    }
    ~ImportWindowsTest() override {
        ReleaseDataBaseHolder();
        FreeSettings();
        tavix::ReleaseFixedToday();
    }

    // Imports the statement file as the main window's menu does, without a parent window.
    static bool Import(StatementKind kind, const std::filesystem::path& file) {
        return RunStatementImport(nullptr, kind, QString::fromStdString(file.string()));
    }

    TemporaryFolder folder;
    TDataBase* db = nullptr;
};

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
