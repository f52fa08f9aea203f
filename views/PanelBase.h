#pragma once

// The two bases every panel of the main window and every panel tool bar is built on, so that a new
// one writes only what it shows.
//
// TPanelBase: the panel's message receiver (Handle() is where its children post; HandleMessage
// gets what they post) and the IMainPanel cycle. Attach ignores the host's section and keeps the
// panel's own, takes the data base, calls AttachChildren and then Attached for the panel's own
// settings; SaveState calls SavingState and DetachChildren. Activate starts with
// BindToOpenDataBase(), which rebinds the children when the holder opened another data base. A
// derived destructor detaches its children itself (the base cannot call them any more).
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
class QToolButton;

class TPanelBase : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    ~TPanelBase() override;

    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) final;
    void SaveState() final;
    WindowHandle Handle();

protected:
    TPanelBase(QWidget* parent, const char* objectName, std::string section);

    virtual std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) = 0;
    virtual void AttachChildren() = 0;
    virtual void DetachChildren() = 0;
    virtual void Attached() {}
    virtual void SavingState() {}
    // For Activate: false while the panel is not attached or no data base is open.
    bool BindToOpenDataBase();

    std::string section_;
    TDataBase* db_ = nullptr;
    bool attached_ = false;

private:
    std::unique_ptr<TMessageReceiver> receiver_;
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
