#pragma once

// What a panel's view does for the main window: the main window calls these directly on the view
// that fills each of its panels.

#include "Messages.h"

#include <string>

class TDataBase;
namespace VTUtils {
class TPrintPage;
}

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
    // The Edit commands (PanelCommand): 1 Add, 2 Copy, 3 Edit, 4 Delete, 5 previous period,
    // 6 next period, 7 show or hide the quick-filter bar.
    virtual void ExecuteCommand(int code) = 0;
    // Whether the panel can carry out that Edit command now; the main window disables the others.
    virtual bool CommandAvailable(int code) const {
        (void)code;
        return true;
    }
    // Whether the panel shows a list that the Print command prints; without one Print stays off.
    virtual bool HasPrintableList() const { return false; }
    // Prints that list on the page the main window has begun; y moves down past the last row.
    virtual void PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
        (void)page;
        (void)y;
        (void)unit;
    }
};
