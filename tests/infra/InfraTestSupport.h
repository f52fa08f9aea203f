#pragma once
// What the shell infrastructure tests share: a throw-away folder, whole-file access,
// and a settings store over a fresh INI file with fixed formats and a fixed today.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ADate.h"
#include "CivilDate.h"
#include "Clock.h"
#include "FormatSettings.h"
#include "Settingsstorage.h"
#include "StartModes.h"

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "infra-test-XXXXXX").string();
        const char* created = mkdtemp(pattern.data());
        if (created == nullptr) throw std::runtime_error("cannot create a temporary folder");
        path_ = created;
    }
    ~TemporaryFolder() {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path_, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline DayCount Ymd(int year, int month, int day) {
    return static_cast<DayCount>(DaysFromCivil(year, month, day));
}

// The C conventions, spelled out so no test depends on the machine's locale.
inline Settings::TFormatSettings FixedLocale() {
    Settings::TFormatSettings formats;
    formats.DecimalSeparator = u'.';
    formats.ThousandSeparator = u',';
    formats.DateSeparator = u'/';
    formats.ShortDatePattern = u"MM/dd/yyyy";
    formats.FirstDayOfWeek = 0;
    return formats;
}

// A process-wide store over "Settings.ini" in a fresh folder, today fixed to 17 May 2024, and the
// executable placed in that folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTodayFunction([this] { return today; });
        tavix::SetFixedToday(tavix::ADate{today});
        SetExecutablePath(folder / "verodavo");
        ReadStartMode();
        CreateSettings(IniPath(), FixedLocale());
    }
    void TearDown() override {
        FreeSettings();
        SetTodayFunction({});
        tavix::ReleaseFixedToday();
        SetExecutablePath({});
        ReadStartMode();
    }
    std::filesystem::path IniPath() const { return folder / "Settings.ini"; }
    // Builds the store again, as a new start of the program would.
    void Restart() {
        FreeSettings();
        CreateSettings(IniPath(), FixedLocale());
    }
    Settings::CSettingsStorage& Store() { return *GetSettings(); }

    TemporaryFolder folder;
    DayCount today = Ymd(2024, 5, 17);
};
