#include "ImportWindows.h"

#include "UnitImportFromCsv.h"
#include "UnitImportFromOfx.h"
#include "UnitImportFromQif.h"

bool RunStatementImport(QWidget* owner, StatementKind kind, const QString& file) {
    switch (kind) {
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
        return dialog.Execute(file, kind == StatementKind::Text ? 1 : 0, 0) == 1;
    }
    }
    return false;
}
