#pragma once
// The statement import as the main window's Import command runs it: the dialog of the chosen
// file's kind, which reads the file, shows the preview and adds what the user confirms.
#include <QString>

class QWidget;

enum class StatementKind { Qif, Ofx, Csv, Text };

// True when an import was confirmed and carried out.
bool RunStatementImport(QWidget* owner, StatementKind kind, const QString& file);
