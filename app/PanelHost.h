#pragma once

// The eight panels of the main window. Each panel is a host widget that the main window shows and
// hides and talks to by direct calls; the view that fills it is installed later and receives those
// calls. An empty host answers them by doing nothing.

#include "Messages.h"

#include <QWidget>

#include <string>

class QLabel;
class TDataBase;

// What a panel's view does for the main window.
class IMainPanel {
public:
    virtual ~IMainPanel() = default;
    // Once, before the panel is first shown: the window to post to, the data base and the settings
    // section of the panel.
    virtual void Attach(const WindowHandle& owner, TDataBase* dataBase,
                        const std::string& settingsSection) = 0;
    // Every time the panel is shown: bring the view up to date with the data base.
    virtual void Activate() = 0;
    virtual void Localize() = 0;
    // Before the data base is closed: keep the view's layout in the settings.
    virtual void SaveState() = 0;
    // The Edit commands: 1 Add, 2 Copy, 3 Edit, 4 Delete, 5 previous period, 6 next period,
    // 7 show or hide the quick-filter bar.
    virtual void ExecuteCommand(int code) = 0;
};

class TPanelHost final : public QWidget {
    Q_OBJECT

public:
    // `objectName` is the panel frame's name ("TransactionsViewFrame1"), `settingsSection` the
    // section its view keeps its settings in.
    TPanelHost(const QString& objectName, std::string settingsSection, QWidget* parent = nullptr);

    // Puts the view into the host; the host owns the widget. Replaces a view installed before.
    void SetView(QWidget* view, IMainPanel* panel);
    IMainPanel* View() const { return panel_; }

    // The caption shown while no view fills the host.
    void SetEmptyCaption(const QString& caption);

    void Attach(const WindowHandle& owner, TDataBase* dataBase);
    bool IsAttached() const { return attached_; }
    void Activate();
    void Localize();
    void SaveState();
    void ExecuteCommand(int code);

private:
    std::string settingsSection_;
    QWidget* view_ = nullptr;
    IMainPanel* panel_ = nullptr;
    QLabel* emptyCaption_ = nullptr;
    bool attached_ = false;
    WindowHandle owner_;
    TDataBase* dataBase_ = nullptr;
};
