#pragma once

// The quick-filter bar of a register: put into the register's filter panel and read by the
// register's query while the panel is shown.

class TFrameFilters;
class TTransactionsFrame;

TFrameFilters* AddRegisterFilterBar(TTransactionsFrame& frame);
