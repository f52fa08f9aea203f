#pragma once

// What the Today and Calendar tool bars have in common: the View menu choosing transactions or
// events, the Group by menu, the period selector in shared mode, and a Filters drop-down button
// for each list, of which only the one of the list shown is visible. Each tool bar adds its own
// menu items and keys; this part keeps the choices in the host's section, tells the host of every
// change with the Rebuild message and answers its questions when it rebuilds.

#include "ADate.h"
#include "Messages.h"
#include "PanelBase.h"
#include "ToolBarParts.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolBar;
class QToolButton;
class TDataBase;
class TDateFrame;

class TPanelViewFilters : public TToolBarBase,
                          public toolbar::TViewGroupControls,
                          public toolbar::TTransactionStatusControls,
                          public toolbar::TEventStatusControls {
    Q_OBJECT

public:
    // The Filters buttons' Tags, which the quick-filter toggle carries in lParam.
    static constexpr int kEventsTag = 0;
    static constexpr int kTransactionsTag = 1;

    ~TPanelViewFilters() override;

    void Attach(const WindowHandle& owner, const std::string& section);
    // Shared-mode activation by the panel: the period follows the data base's shared period.
    void Activate();
    void Localize();
    void Detach();
    // 5 and 6 step the period; the tool bars add what they do with 7.
    virtual void ExecuteCommand(int code);

    // The transactions' status (StatusFilterActive, GetStatusFilter): 0 uncleared, 1 cleared, 2 otherwise.
    bool EventStatusFilterActive() const;
    // 0 failed, 1 in progress, 2 otherwise.
    int GetEventStatusFilter() const;

    // The quick-filter flag of the register (transactions true) or of the events list.
    bool QuickFilterShown(bool transactions) const {
        return quickFilters_[transactions ? kTransactionsTag : kEventsTag];
    }

    // ---- Event handlers ----
    void BtUpdateDataClick();
    void BtFiltersClick(int tag);
    void ToggleQuickFilters(std::int64_t tag);

    // Controls, by their names, besides the View, Group by and status ones.
    TDateFrame* DateFrame1;
    QWidget* FiltersPanel;
    QToolBar* ActionsToolBar;
    QToolButton* BtEventFilters;
    QToolButton* BtFilters;
    QAction* BtTransactions;
    QAction* BtEvents;

protected:
    // `alwaysShared`: every period change goes to the data base's shared period, also before
    // the first activation. `oneQuickFilter`: one quick-filter flag for both Filters buttons.
    TPanelViewFilters(QWidget* parent, const char* objectName, const char* defaultSection, bool alwaysShared,
                      bool oneQuickFilter);

    // The tool bar's own keys, read at Attach and written at Detach, and its own captions.
    virtual void ReadOwnKeys() = 0;
    virtual void WriteOwnKeys() = 0;
    virtual void LocalizeOwn() = 0;
    // After the shared steps of a menu change, before the host is told.
    virtual void UpdateOwnIcons() {}

    void ConnectMenu(QMenu& menu);
    void CheckGroupMode(int mode);
    void CheckViewMode(int mode);
    void CheckStatusModes(int filterMode, int eventFilterMode);
    void StoreViewMode();
    // Both lists' status choices.
    void StoreStatusFilter() override;

    QHBoxLayout* filtersLayout_ = nullptr;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;

    bool oneQuickFilter_ = false;
    std::array<bool, 2> quickFilters_{};
};
