/*
 * Rules for starting up and naming files, computed from the arguments without state kept between
 * calls. The file to open is the command's argument, else the last one opened, else the demo file
 * in the data folder.
 */
#include "StartupRules.h"

#include "StoredPaths.h"
#include "TextEncoding.h"

#include <system_error>

DayCount ReleaseDate() {
    return static_cast<DayCount>(DaysFromCivil(2026, 12, 1));
}

std::filesystem::path InstalledDemoFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "Demo.lgd";
}

std::filesystem::path ChooseStartFile(const std::optional<std::u16string>& argument,
                                      const std::optional<std::u16string>& lastOpened,
                                      const std::filesystem::path& dataFolder) {
    if (argument) {
        // Only the backslash form names the data folder: "../" is an ordinary relative path here.
        if (argument->starts_with(u"..\\")) return ResolveStoredPath(*argument, dataFolder);
        std::error_code error;
        const std::filesystem::path given = PathFromText(*argument);
        const std::filesystem::path absolute = std::filesystem::absolute(given, error);
        // The error code overload reports failure without throwing; the path is then used as it
        // was given.
        return error ? given : absolute;
    }
    if (lastOpened && !lastOpened->empty()) return ResolveStoredPath(*lastOpened, dataFolder);
    return InstalledDemoFile(dataFolder);
}

bool IsUpdateReminderDue(DayCount today, DayCount releaseDate, std::optional<DayCount> lastCheck) {
    // Released on day 100, the program stays quiet through day 121, whatever the last check was.
    if (today <= releaseDate + 21) return false;
    // The stored day counts from 1899-12-30; a missing one is that day itself.
    const std::int64_t todayStored = DateTimeDaysFromDayCount(today);
    // Zero for a missing check makes the difference today's whole day number, far above 21, so the
    // reminder is due. After a check on day 200 it is due from day 222.
    const std::int64_t lastStored = lastCheck ? DateTimeDaysFromDayCount(*lastCheck) : 0;
    return todayStored - lastStored > 21;
}

std::u16string WithDataFileExtension(const std::u16string& chosenName) {
    static constexpr std::u16string_view kExtension = u".lgd";
    // The size test keeps the subtraction from wrapping round on short names. Being strict, it
    // also treats a bare ".lgd" as a name without extension.
    const bool hasExtension =
        chosenName.size() > kExtension.size() &&
        std::u16string_view(chosenName).substr(chosenName.size() - kExtension.size()) == kExtension;
    return hasExtension ? chosenName : chosenName + std::u16string(kExtension);
}

MonthRange MonthAround(DayCount day) {
    const CivilDate date = CivilFromDays(day);
    // Both ends belong to the range: a day in February 2028 gives the 1st to the 29th.
    MonthRange range;
    range.first = static_cast<DayCount>(DaysFromCivil(date.year, date.month, 1));
    range.last =
        static_cast<DayCount>(DaysFromCivil(date.year, date.month, DaysInMonth(date.year, date.month)));
    return range;
}
