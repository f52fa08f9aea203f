#pragma once

// The quick-filter bar of a register: put into the register's filter panel and read by the
// register's query while the panel is shown; and the messages a register's host handles alike.

#include "Messages.h"

#include <cstdint>
#include <functional>
#include <string>

class TFrameFilters;
class TFrameTransactionsFilters;
class TTransactionsFrame;

TFrameFilters* AddRegisterFilterBar(TTransactionsFrame& frame);

// Attaches the bar to the register under `section` followed by "_Filters".
void AttachRegisterFilterBar(TFrameFilters& bar, TTransactionsFrame& frame, const std::string& section);

// Shows or hides the register's quick-filter bar; a bar the user opens takes the keyboard in its
// search box, so that typing filters at once.
void ShowRegisterFilterPanel(TTransactionsFrame& frame, bool shown);

// The register's messages to a host under the Transactions tool bar: the columns, the selection
// total, the quick-filter bar and the buttons panel; Rebuild calls `reload`, as does a shown or
// hidden quick-filter bar, once the event loop comes back and only while `host` lives.
void HandleRegisterMessage(TTransactionsFrame& frame, TFrameTransactionsFilters& bar,
                           const WindowHandle& host, unsigned message, std::int64_t lParam,
                           const std::function<void()>& reload);
