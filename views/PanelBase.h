#pragma once

// The two bases every panel of the main window and every panel tool bar is built on, so that a new
// one writes only what it shows.
//
// TPanelBase: the panel's message receiver (Handle() is where its children post; HandleMessage
// gets what they post) and the IMainPanel cycle. Attach keeps the panel's own section (a panel that
// calls TakeHostSection takes the host's instead, when it gives one), takes the data base, calls
// AttachChildren and then Attached for the panel's own settings; SaveState calls SavingState and
// DetachChildren. Activate starts with BindToOpenDataBase(), which rebinds the children when the
// holder opened another data base, or the same one holds another file or user since. A derived destructor
// detaches its children itself (the base cannot call them any more). AttachTo is Attach over a data base that
// a caller hands in (a test's, say). LayoutSection is where a panel keeps what belongs to one data base, such
// as its list's columns: the section followed by the data base's id.
//
// TToolBarBase: what a tool bar tells its panel (NotifyOwner for every change of a choice,
// Customize columns, the Actions button) while it is attached to it, and what the tool bars have
// alike: a Filters button whose pressed state is the quick-filter flag and suspends the status
// items of its menu, a Group button showing the chosen grouping, the caption rule of the panel
// holding the Filters button and, on most, a period selector that follows the data base's shared
// period. Each part is there once its Set… call names the bar's widgets.

#include "ADate.h"
#include "MainPanel.h"
#include "Messages.h"
#include "ToolBarParts.h"
#include "ToolBarSettings.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMargins;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TDateFrame;
class TFrameActions;
class TFrameFilters;

class TPanelBase : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    ~TPanelBase() override;

    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) final;
    void SaveState() final;
    WindowHandle Handle();
    bool IsAttached() const { return attached_; }
    std::string LayoutSection() const;

protected:
    TPanelBase(QWidget* parent, const char* objectName, std::string section);

    virtual std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) = 0;
    virtual void AttachChildren() = 0;
    virtual void DetachChildren() = 0;
    virtual void Attached() {}
    virtual void SavingState() {}
    // For Activate: false while the panel is not attached or no data base is open.
    bool BindToOpenDataBase();
    // Attach over the given data base.
    void AttachTo(TDataBase* dataBase);
    void TakeHostSection() { takeHostSection_ = true; }
    // Tells the window the panel fills that what CommandAvailable answers may have changed (the
    // list's row or selection moved), so that its Edit items, which carry Enter and Delete, follow.
    void CommandsChanged();
    // CommandsChanged for a list the panel hosts but does not own: once the panel is being
    // destroyed, the list may still call it and nothing happens.
    std::function<void()> CommandsChangedHandler();

    std::string section_;
    TDataBase* db_ = nullptr;
    bool attached_ = false;

private:
    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool takeHostSection_ = false;
    // The file and the user the children last showed, once a data base was open.
    bool shownOnce_ = false;
    std::uint64_t shownBaseId_ = 0;
    std::uint64_t shownUser_ = 0;
};

class TToolBarBase : public QWidget {
    Q_OBJECT

public:
    ~TToolBarBase() override;

    WindowHandle Handle();
    bool IsAttached() const { return attached_; }
    const std::string& Section() const { return section_; }

    // The status filter is on while the Filters button is up and a status other than the first
    // ("none") item is chosen; the status is the chosen item's index less one, the last one's
    // while "none" is chosen.
    bool StatusFilterActive() const;
    int GetStatusFilter() const;

    // The quick-filter flag: the list's quick-filter bar is shown, and the status filter waits.
    bool QuickFilterShown() const { return quickFilter_; }
    // Flips the flag, presses or releases the Filters button to match, tells the owner and shows
    // (and keeps) the status choice again.
    void ToggleQuickFilters();

    // The total of the list's selected rows, on a tool bar that shows one.
    void SetTotalText(const QString& text);

    void BtCustomizeColumnsClick();
    void BtActionsClick();

    bool IsSharedMode() const { return sharedMode_; }
    // The caption rule of the panel that holds the Filters button, from the panel's width.
    void FiltersPanelResize();

protected:
    TToolBarBase(QWidget* parent, const char* objectName, std::string section);

    // The period selector's Rebuild goes to PeriodChanged; ToggleFilters to ToggleQuickFilters.
    virtual std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);

    // The Filters button and its status items, "none" first; the chosen item's index is kept
    // under `key`.
    void SetStatusFilter(QToolButton* filters, std::initializer_list<QAction*> items, const char* key);
    // The same, and the button's pressed state is the quick-filter flag: a click toggles the flag
    // once the click is over. A button without a status menu names no items.
    void SetQuickFilterButton(QToolButton* filters, std::initializer_list<QAction*> items = {},
                              const char* key = nullptr);
    // The Group button and the grouping items; the chosen item's index is kept under `key`.
    void SetGroupItems(QToolButton* group, std::initializer_list<QAction*> items, const char* key);
    // Checks the grouping and the status item that the stored choices name: indexes into the
    // items SetGroupItems and SetStatusFilter were given.
    void CheckStoredChoices(int grouping, int status);
    // The pressed Actions button and the Customize columns item, each telling the owner.
    void SetActionsButton(QToolButton* actions);
    void SetCustomizeColumnsItem(QAction* item);
    void SetTotalLabel(QLabel* total) { totalLabel_ = total; }
    // The panel whose width hides and brings back the captions of `buttons` on `bar`.
    void SetCaptionButtons(QWidget* panel, QToolBar* bar, std::initializer_list<QToolButton*> buttons);

    // The period selector. While the tool bar shows the shared period (always, with
    // `alwaysShared`) every change of the period goes to the data base's shared period.
    void SetPeriodFrame(TDateFrame* frame, bool alwaysShared = false);
    // The row after `viewToolBar` in `layout`: 24 pixels, a new period selector (as SetPeriodFrame
    // takes it), 24 pixels and the panel `panelName` taking the rest of the row, with a row layout
    // of its own for the right-hand tool bar.
    struct TPeriodRow {
        TDateFrame* dateFrame;
        QWidget* panel;
        QHBoxLayout* panelLayout;
    };
    TPeriodRow AddPeriodRow(QHBoxLayout& layout, QToolBar& viewToolBar, const char* panelName,
                            bool alwaysShared = false);
    // The end of a period row: "ActionsToolBar" after what the tool bar put on the row's panel,
    // its Filters button `filtersName` opening `statusMenu` and its Actions button telling the
    // owner; the Filters button's caption gives way as the panel narrows.
    toolbar::TActionsButtons AddActionsToolBar(const TPeriodRow& row, const char* filtersName,
                                               QMenu& statusMenu);
    // The captions of the View and Group by buttons, the Filters and Actions buttons and the period
    // selector, then the caption rule again.
    void LocalizePeriodBar(QToolButton& view, QToolButton& group);
    void AttachPeriod(TDataBase* dataBase);
    void DetachPeriod();
    void ShowSharedPeriod();
    void ShowOwnPeriod(tavix::ADate firstDay, tavix::ADate lastDay);
    // The period selector's change: the shared period follows it, then the owner is told.
    virtual void PeriodChanged();

    // The status choice and the grouping shown on their buttons and kept in the section; while
    // `restoring_` is set (the stored choices coming back) nothing is written.
    virtual void StoreStatusFilter();
    void StoreGrouping();

    // The start of an Attach: the quick-filter flag down and the Filters button up, the section
    // and the owner taken, and the period selector, if any, attached over the open data base.
    void BeginAttach(const WindowHandle& owner, const std::string& section);
    // The section's integer keys, for reading the stored choices.
    ToolBarKeyReader SectionReader() const;

    void BindOwner(const WindowHandle& owner) { owner_ = owner; }
    void ReleaseOwner() { owner_.clear(); }
    void NotifyOwner();
    void PostToOwner(unsigned message, std::int64_t lParam, std::int64_t wParam = 0);
    void resizeEvent(QResizeEvent* event) override;

    std::string section_;
    bool attached_ = false;
    bool restoring_ = false;
    bool quickFilter_ = false;
    TDataBase* db_ = nullptr;
    bool sharedMode_ = false;

private:
    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    QToolButton* filtersButton_ = nullptr;
    std::vector<QAction*> statusItems_;
    const char* statusKey_ = nullptr;
    QToolButton* groupButton_ = nullptr;
    std::vector<QAction*> groupItems_;
    const char* groupKey_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    TDateFrame* periodFrame_ = nullptr;
    bool alwaysShared_ = false;
    QWidget* captionPanel_ = nullptr;
    QToolBar* captionBar_ = nullptr;
    std::vector<QToolButton*> captionButtons_;
    toolbar::TCaptionRule captionRule_;
};

// The left side of a list page: "LeftPanel", and on its top the quick-filter bar in the slot
// "FilterPanel", 40 pixels high and hidden until the tool bar shows it; the page adds its list to
// the layout below.
struct TFilterSide {
    QWidget* leftPanel;
    QVBoxLayout* layout;
    QWidget* filterPanel;
    TFrameFilters* filters;
};
TFilterSide NewFilterSide(QWidget* owner, const QMargins& margins, int spacing);

// The quick-filter bar (its choices under `section` + "_Filters") and the bulk-action panel of a
// list whose entries file under the categories of `rootKind`, as budgets and loans do: they filter
// by status, text and dictionaries, and act by category, name and access rights.
void AttachCategoryListSides(const WindowHandle& owner, const std::string& section, std::uint64_t rootKind,
                             TFrameFilters& filters, TFrameActions& actions);
// Their captions; once the actions panel is attached, the command column `buttonsPanel` widens to
// hold its buttons.
void LocalizeCategoryListSides(TFrameFilters& filters, TFrameActions& actions, QWidget& buttonsPanel);
