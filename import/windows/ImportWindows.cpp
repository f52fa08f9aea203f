#include "ImportWindows.h"

#include "QtStrings.h"
#include "StatementFileKind.h"
#include "UnitImportFromCsv.h"
#include "UnitImportFromOfx.h"
#include "UnitImportFromQif.h"

StatementKind StatementKindOf(StatementKind chosen, const QString& file) {
    using ExportUtils::StatementFileKind;
    constexpr StatementFileKind kinds[] = {StatementFileKind::Qif, StatementFileKind::Ofx,
                                           StatementFileKind::Csv, StatementFileKind::Text};
    switch (ExportUtils::StatementFileKindOf(QStringToPath(file), kinds[static_cast<int>(chosen)])) {
    case StatementFileKind::Qif:
        return StatementKind::Qif;
    case StatementFileKind::Ofx:
        return StatementKind::Ofx;
    case StatementFileKind::Csv:
        return StatementKind::Csv;
    case StatementFileKind::Text:
        return StatementKind::Text;
    case StatementFileKind::DataBase:
    case StatementFileKind::Binary:
        break; // the main window has sent these elsewhere; read as the user chose
    }
    return chosen;
}

bool RunStatementImport(QWidget* owner, StatementKind kind, const QString& file) {
    const StatementKind chosen = StatementKindOf(kind, file);
    switch (chosen) {
    case StatementKind::Qif: {
        TFormImportFromQIF dialog(owner);
        return dialog.Execute(file, 0);
    }
    case StatementKind::Ofx: {
        TFormImportFromOFX dialog(owner);
        return dialog.Execute(file, 0);
    }
    case StatementKind::Csv:
    case StatementKind::Text: {
        TFormImportFromCSV dialog(owner);
        return dialog.Execute(file, chosen == StatementKind::Text ? 1 : 0, 0) == 1;
    }
    }
    return false;
}
