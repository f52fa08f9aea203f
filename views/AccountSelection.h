#pragma once

// What a panel needs of the account tree on its left: the accounts the user chose and the
// currency to show them in. The tree implements it; a panel without one shows every account.

#include "ADate.h"
#include "Messages.h"

#include <cstdint>
#include <set>

class IAccountSelection {
public:
    virtual ~IAccountSelection() = default;
    // Once, with the panel's handle: the tree tells the panel of every change of its selection
    // with the Rebuild message.
    virtual void Attach(const WindowHandle& owner) = 0;
    virtual void Localize() = 0;
    virtual void Detach() = 0;
    // Each time the panel is shown; the tree rebuilds and then tells the panel with the Rebuild message.
    virtual void Activate(bool showHidden) = 0;
    // After every rebuild of the panel: the tree rebuilds its rows without telling the panel.
    virtual void SetBalanceDate(bool showHidden, tavix::ADate date) = 0;
    // The chosen accounts (empty: all) and the display currency: the one currency of the chosen
    // rows when they share one, otherwise the data base's default currency.
    virtual void GetSelectedAccounts(std::set<std::uint64_t>& accounts, std::uint64_t& currency) = 0;
    // Selects one account; 0 selects the overall balance (all accounts). Tells the panel.
    virtual void SelectAccount(std::uint64_t id) = 0;
};
