#pragma once

// A settings store of the test's own, in memory. A fixture derives from it before its widgets are
// built, so that what one test writes (tool-bar choices, list layouts, panel states) never reaches
// another, whatever the order the tests run in and however often each runs.

#include "Settingsstorage.h"

#include <filesystem>

class FreshSettings {
protected:
    FreshSettings() { CreateSettings(std::filesystem::path()); }
};
