#pragma once

// The eight panels of the main window. Each panel is a host widget that the main window shows and
// hides and talks to by direct calls; the view that fills it is installed later and receives those
// calls. An empty host answers them by doing nothing.

#include "MainPanel.h"
#include "Messages.h"

#include <QWidget>

#include <string>

class QLabel;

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
