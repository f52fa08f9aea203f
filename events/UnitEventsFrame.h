#pragma once

// The events list: the tasks and events of a day range, all scheduled events at their next
// occurrence, or a list handed in, in an owner-drawn tree grouped by kind, by day or by reference.
// Its hosts set it up once, choose the grouping and fill it on every Rebuild they receive; the
// list tells its host of its own changes with a posted Rebuild, so the host fills it again.

#include "EventChanges.h"
#include "EventRows.h"
#include "EventsList.h"
#include "ListButtons.h"
#include "ListEntryRules.h"
#include "Messages.h"
#include "RegisterServices.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"
#include "VirtualTree.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ImageList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TDataBase;
class TFrameActions;
class TFrameFilters;

// The command column and the row menu are the list's own controls (TListButtonWidgets).
class TEventsFrame final : public QWidget, public IEventsList, public TListButtonWidgets {
    Q_OBJECT

public:
    explicit TEventsFrame(QWidget* parent = nullptr);
    ~TEventsFrame() override;
    // The column chooser and the actions panel's text input, handed in by whoever makes the list;
    // without a chooser "Customize columns" does nothing.
    void SetServices(TRegisterServices services);

    // ---- What the hosts call ----
    void Initialize(const WindowHandle& owner, const std::string& section, TEventsListShape shape) override;
    void Localize() override;
    void Detach() override;
    void FocusList() override;
    void SetKindGrouping(bool byKind, bool byDay) override;
    void SetDayNodeOptions(bool allDays, bool daysAscending) override;
    void SetGroupBy(TGroupBy groupBy) override;
    void ShowEvents(bool statusFilterOn, int status, tavix::ADate firstDay, tavix::ADate lastDay) override;
    void ShowScheduledEvents(bool stateFilterOn, bool active) override;
    void ShowEventList(const std::vector<tavix::TEvent>& events) override;
    void ShowFilterPanel(bool shown) override;
    void ShowButtonsPanel(bool shown) override;
    void CustomizeColumns() override;
    // 1 Add, 2 Copy, 3 Edit, 4 Delete; any other code does nothing.
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
    void SetCommandsChanged(std::function<void()> changed) override;
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    void PostRefresh();
    void UpdateButtons();
    void LoadColumns();

    // ---- Commands ----
    void BtMenuAddClick();
    void BtMenuCopyClick();
    void BtMenuEditClick();
    void BtMenuDeleteClick();
    void BtApplyClick();
    void ApplyAction(int code);

    // ---- Drag and drop ----
    bool DragAllowed() const;
    // Re-files the selected events under the row under the pointer (null over empty space).
    void DropOnNode(TVTNode* target);
    // False over a row that would file the events under a reference read-only for the user: they
    // would be his no more, so the drop would change nothing.
    bool DropAllowed(const TVTNode* target) const;

    // Answers of the incremental search: 0 when the row's first cell starts like the typed text.
    static int CompareSearchText(const VTUtils::VTRow& row, const QString& text);

    bool IsInitialized() const { return initialized_; }
    bool IsScheduledList() const { return rows_.ScheduledList; }
    tavix::ADate FirstDay() const { return rows_.FirstDay; }
    tavix::ADate LastDay() const { return rows_.LastDay; }
    // The date a new entry starts with: the day shown alone, else the last one saved.
    tavix::ADate NewEntryDate() const;
    std::string LayoutSection() const;
    WindowHandle Handle();
    TEventRows& Rows() { return rows_; }
    const ImageList& EventIcons() const { return *eventIcons_; }

    // Controls, by their names.
    QWidget* LeftPanel;
    QWidget* FilterPanel;
    TFrameFilters* FrameFilters1;
    TVirtualDrawTree* EventsTree;
    QWidget* Panel1;
    QMenu* EventMenu;

private:
    TRegisterServices services_;
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    // What a fill asks for: the events of the period or the schedules, narrowed by the host's status
    // (0 failed, 1 in progress, 2 completed) or by whether a schedule is still active.
    struct TFillQuery {
        bool scheduled = false;
        bool statusFilterOn = false;
        int status = 0;
        bool stateFilterOn = false;
        bool active = false;
    };
    void Query(TFillQuery fill);
    void FillTree(const std::vector<tavix::TEvent>& events);
    void SelectPendingRow();
    static int MeasureItem(const TVTNode& node);
    // The entries of the selected rows that delete, bulk actions and drops work on: an occurrence
    // stands for its scheduled event, each schedule once.
    std::vector<listrules::TListTarget> SelectedEvents();
    // Whether one of the selected entries is one the user may delete.
    bool AnySelectedEventChangeable();
    std::uint64_t RunEditor(const std::function<std::uint64_t(class TFormEditEvent&)>& run);

    std::unique_ptr<TMessageReceiver> receiver_;
    TListButtons buttons_{*this};
    std::unique_ptr<ImageList> eventIcons_;
    std::unique_ptr<ImageList> priorityIcons_;
    std::unique_ptr<ImageList> statusIcons_;
    TEventRows rows_;
    std::vector<tavix::TEvent> queried_;
    bool initialized_ = false;
    WindowHandle owner_;
    TDataBase* db_ = nullptr;
    std::string section_ = "EventsView";
    std::uint64_t layoutDataBaseId_ = 0;
    bool layoutLoaded_ = false;
    // The row of the entry an editor saved, to be selected and focused by the next fill.
    std::uint64_t pendingSelection_ = 0;
    // A fill after Undo or Redo selects the rows that step touched.
    TRevertWatch revertWatch_;
    std::function<void()> commandsChanged_;
};
