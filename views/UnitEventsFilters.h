#pragma once

// The Events tool bar: View, Group by and the events' status filter, the period selector and the
// Actions button, over the events list of the Events panel and the Events window. It keeps its
// choices in its host's settings section and tells its host of every change with a window message;
// it never queries entries itself.

#include "ADate.h"
#include "Messages.h"
#include "ToolBarParts.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TDataBase;
class TDateFrame;

class TEventsFilterFrame final : public QWidget {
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
    void ExecuteCommand(int code);
    bool StatusFilterActive() const;
    // 0 failed, 1 in progress, 2 completed.
    int GetStatusFilter() const;
    // The commands that act on the events list itself (its column chooser, its quick-filter bar,
    // its actions panel and the status filter of its query): off while the host has no list.
    void EnableListCommands(bool on);

    bool IsAttached() const { return attached_; }
    bool IsSharedMode() const { return sharedMode_; }
    bool QuickFilterShown() const { return quickFilter_; }
    const std::string& Section() const { return section_; }
    WindowHandle Handle();

    // ---- Event handlers ----
    void BtUpdateDataClick();
    void BtCustomizeColumnsClick();
    void BtEventFiltersClick();
    void BtActionsClick();
    void ToggleQuickFilters();
    void PeriodChanged();
    void FiltersPanelResize();

    // Controls, by their names.
    QToolBar* ViewToolBar;
    QToolButton* BtView;
    QToolButton* BtGroup;
    TDateFrame* DateFrame1;
    QWidget* FiltersPanel;
    QToolBar* ActionsToolBar;
    QToolButton* BtEventFilters;
    QToolButton* BtActions;
    QMenu* ViewMenu;
    QAction* BtEventsTasks;
    QAction* BtCustomizeColumns;
    QMenu* GroupMenu;
    QAction* BtFlat;
    QAction* BtCategories;
    QAction* BtFamily;
    QAction* BtPayee;
    QAction* BtProjects;
    QMenu* EventFiltersMenu;
    QAction* BtEventFilterNone;
    QAction* BtFailed;
    QAction* BtInProgress;
    QAction* BtCompleted;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void StoreGrouping();
    void StoreStatusFilter();
    void NotifyOwner();

    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    bool attached_ = false;
    TDataBase* db_ = nullptr;
    std::string section_ = "EventsFilterFrame";
    bool sharedMode_ = false;
    bool quickFilter_ = false;
    bool listCommands_ = true;
    toolbar::TCaptionRule captionRule_;
};
