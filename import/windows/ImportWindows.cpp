#include "ImportWindows.h"

#include <QFileInfo>

#include "UnitImportFromCsv.h"
#include "UnitImportFromOfx.h"
#include "UnitImportFromQif.h"

StatementKind StatementKindOf(StatementKind chosen, const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QStringLiteral("qif")) return StatementKind::Qif;
    if (suffix == QStringLiteral("ofx") || suffix == QStringLiteral("qfx")) return StatementKind::Ofx;
    if (suffix == QStringLiteral("csv")) return StatementKind::Csv;
    return chosen;
}

bool RunStatementImport(QWidget* owner, StatementKind kind, const QString& file) {
    switch (StatementKindOf(kind, file)) {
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
        return dialog.Execute(file, StatementKindOf(kind, file) == StatementKind::Text ? 1 : 0, 0) == 1;
    }
    }
    return false;
}
