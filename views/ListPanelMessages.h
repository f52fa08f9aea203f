#pragma once

// The messages and the printing of a panel that shows the register or an events list, one at a
// time, under a tool bar with a selection total (the Overview and the Scheduler).

#include <cstdint>
#include <functional>

class IEventsList;
class QObject;
class TToolBarBase;
class TTransactionsFrame;
namespace VTUtils {
class TPrintPage;
}

struct TListPanelParts {
    TTransactionsFrame& transactions;
    IEventsList* events;    // null while there is none
    bool transactionsShown; // the register is the list shown
    TToolBarBase& toolBar;
};

// Customize columns and the quick-filter bar go to the list shown, the buttons panel to both
// lists, the register's selection total to the tool bar, and Rebuild to `reload`, which also runs
// once the quick-filter bar has been shown or hidden (the list then lays itself out first).
// False for a message that is none of these.
bool HandleListPanelMessage(const TListPanelParts& panel, unsigned message, std::int64_t lParam,
                            QObject& context, const std::function<void()>& reload);

// The panel has a list to print while the register is shown or an events list is there, and
// prints the one shown.
bool RegisterOrEventsPrintable(const TTransactionsFrame& transactions, const IEventsList* events);
void PrintRegisterOrEvents(TTransactionsFrame& transactions, IEventsList* events, VTUtils::TPrintPage& page,
                           int& y, int unit);
