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

namespace {

bool RunImportDialog(QWidget* owner, StatementKind chosen, const QString& file) {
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

} // namespace

bool RunStatementImport(QWidget* owner, StatementKind kind, const QString& file) {
    const bool imported = RunImportDialog(owner, StatementKindOf(kind, file), file);
    // The summary closes just before the dialog does; the window manager may then hand the keys to
    // the dialog that is going away, and the typist's next keys reach no window. The owner takes
    // them back, with the focus it had before the import.
    if (owner != nullptr && owner->isVisible()) owner->window()->activateWindow();
    return imported;
}
