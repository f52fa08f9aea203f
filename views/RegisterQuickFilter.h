#pragma once

// The quick-filter bar of a register: put into the register's filter panel and read by the
// register's query while the panel is shown.

#include <string>

class TFrameFilters;
class TTransactionsFrame;

TFrameFilters* AddRegisterFilterBar(TTransactionsFrame& frame);

// Attaches the bar to the register under `section` followed by "_Filters".
void AttachRegisterFilterBar(TFrameFilters& bar, TTransactionsFrame& frame, const std::string& section);
