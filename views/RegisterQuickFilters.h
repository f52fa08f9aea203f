#pragma once

// The quick-filter bar inside a register's filter panel, shared by every host of a register: the
// bar's choices are laid over the register's queries while the bar is shown.

#include <string>

class TFrameFilters;
class TTransactionsFrame;

// Creates the bar in the register's filter panel and hooks its choices into the register.
TFrameFilters* EmbedQuickFilterBar(TTransactionsFrame& list);

// Attaches the bar to the register under `section` followed by "_Filters".
void AttachQuickFilterBar(TFrameFilters& bar, TTransactionsFrame& list, const std::string& section);
