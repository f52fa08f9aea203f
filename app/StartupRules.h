#pragma once

// The choices the main window makes at start-up and around file names, written without widgets.

#include "CivilDate.h"

#include <filesystem>
#include <optional>
#include <string>

// The day this release was made; the update reminder waits three weeks after it.
DayCount ReleaseDate();

// The file to open at start: the command-line argument, else the stored last file, else the demo
// file in the data folder. A stored or given "../" path lies in the data folder.
std::filesystem::path ChooseStartFile(const std::optional<std::u16string>& argument,
                                      const std::optional<std::u16string>& lastOpened,
                                      const std::filesystem::path& dataFolder);

// The demo data base as installed in the data folder.
std::filesystem::path InstalledDemoFile(const std::filesystem::path& dataFolder);

// Whether to ask about updates on a start after the first: more than 21 days after the release
// and more than 21 days after the last check (never checked counts as long ago).
bool IsUpdateReminderDue(DayCount today, DayCount releaseDate, std::optional<DayCount> lastCheck);

// A data-base file name as chosen in a save dialog, with ".lgd" appended unless it already ends
// in exactly that.
std::u16string WithDataFileExtension(const std::u16string& chosenName);

// The first and last day of the month that holds the day.
struct MonthRange {
    DayCount first = 0;
    DayCount last = 0;
};
MonthRange MonthAround(DayCount day);
