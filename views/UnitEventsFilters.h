#pragma once

// The Events tool bar: View, Group by and the events' status filter, the period selector and the
// Actions button, over the events list of the Events panel and the Events window. It keeps its
// choices in its host's settings section and tells its host of every change with a window message;
// it never queries entries itself.

#include "ADate.h"
#include "Messages.h"
#include "PanelBase.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TDataBase;
class TDateFrame;

class TEventsFilterFrame final : public TToolBarBase,
                                 public toolbar::TViewGroupControls,
                                 public toolbar::TEventStatusControls {
    Q_OBJECT

public:
    explicit TEventsFilterFrame(QWidget* parent = nullptr);
    ~TEventsFilterFrame() override;

    void Attach(const WindowHandle& owner, const std::string& section);
    // Shared-mode activation by the Events panel: the period follows the data base's shared period.
    void Activate();
    // Own-period activation by the Events window.
    void ActivateWithPeriod(tavix::ADate firstDay, tavix::ADate lastDay);
    void Localize();
    void Detach();
    // 5 and 6 step the period, 7 shows or hides the quick-filter bar while the host has a list.
    void ExecuteCommand(int code);
    // The status filter (StatusFilterActive, GetStatusFilter) gives 0 failed, 1 in progress,
    // 2 completed.
    // The commands that act on the events list itself (its column chooser, its quick-filter bar,
    // its actions panel and the status filter of its query): off while the host has no list.
    void EnableListCommands(bool on);

    // ---- Event handlers ----
    void BtUpdateDataClick();

    // Controls, by their names, besides the View, Group by and status ones.
    TDateFrame* DateFrame1;
    QWidget* FiltersPanel;
    QToolBar* ActionsToolBar;
    QToolButton* BtEventFilters;
    QToolButton* BtActions;
    QAction* BtEventsTasks;
    QAction* BtCustomizeColumns;

private:
    bool listCommands_ = true;
};
