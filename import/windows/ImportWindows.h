#pragma once
// The statement import as the main window's Import command runs it: the dialog of the chosen
// file's kind, which reads the file, shows the preview and adds what the user confirms.
#include <QString>

class QWidget;

enum class StatementKind { Qif, Ofx, Csv, Text };

// The importer a file is read with: what its first bytes hold (an OFX or QIF header), else its
// extension when it names one of the formats (.qif; .ofx or .qfx; .csv; .txt), else the filter the
// user chose, so a file picked under "All files" or a wrong filter still opens the dialog of its
// own kind.
StatementKind StatementKindOf(StatementKind chosen, const QString& file);

// True when an import was confirmed and carried out.
bool RunStatementImport(QWidget* owner, StatementKind kind, const QString& file);
