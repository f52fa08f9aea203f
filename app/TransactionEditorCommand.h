#pragma once
// Opens the transaction editor on a new transaction or scheduled transaction, as the main window's
// Add command does while no register fills the panel.

#include <cstdint>

class QWidget;

// The id of the added entry, or 0 when nothing was added.
std::uint64_t AddTransactionInEditor(QWidget* owner, bool scheduled);
