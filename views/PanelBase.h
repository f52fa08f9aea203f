#pragma once

// The two bases every panel of the main window and every panel tool bar is built on, so that a new
// one writes only what it shows.
//
// TPanelBase: the panel's message receiver (Handle() is where its children post; HandleMessage
// gets what they post) and the IMainPanel cycle. Attach keeps the panel's own section (a panel that
// calls TakeHostSection takes the host's instead, when it gives one), takes the data base, calls
// AttachChildren and then Attached for the panel's own settings; SaveState calls SavingState and
// DetachChildren. Activate starts with BindToOpenDataBase(), which rebinds the children when the
// holder opened another data base. A derived destructor detaches its children itself (the base
// cannot call them any more). AttachTo is Attach over a data base that a caller hands in (a test's,
// say). LayoutSection is where a panel keeps what belongs to one data base, such as its list's
// columns: the section followed by the data base's id.
//
// TToolBarBase: what a tool bar tells its panel (NotifyOwner for every change of a choice,
// Customize columns, the Actions button) while it is attached to it, and the status filter every
// tool bar has: a Filters button whose pressed state suspends the status items of its menu.

#include "MainPanel.h"
#include "Messages.h"

#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMargins;
class QToolButton;
class QVBoxLayout;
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

    std::string section_;
    TDataBase* db_ = nullptr;
    bool attached_ = false;

private:
    std::unique_ptr<TMessageReceiver> receiver_;
    bool takeHostSection_ = false;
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

    // The total of the list's selected rows, on a tool bar that shows one.
    void SetTotalText(const QString& text);

    void BtCustomizeColumnsClick();
    void BtActionsClick();

protected:
    TToolBarBase(QWidget* parent, const char* objectName, std::string section);

    virtual std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    // The Filters button and its status items, "none" first.
    void SetStatusFilter(QToolButton* filters, std::initializer_list<QAction*> items);
    void SetActionsButton(QToolButton* actions) { actionsButton_ = actions; }
    void SetTotalLabel(QLabel* total) { totalLabel_ = total; }
    void BindOwner(const WindowHandle& owner) { owner_ = owner; }
    void ReleaseOwner() { owner_.clear(); }
    void NotifyOwner();
    void PostToOwner(unsigned message, std::int64_t lParam);

    std::string section_;
    bool attached_ = false;

private:
    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    QToolButton* filtersButton_ = nullptr;
    std::vector<QAction*> statusItems_;
    QToolButton* actionsButton_ = nullptr;
    QLabel* totalLabel_ = nullptr;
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
