#include <gtest/gtest.h>

#include "InfraTestSupport.h"
#include "StartModes.h"
#include "UserFolders.h"

namespace {

namespace fs = std::filesystem;

// An executable in a fresh folder, and the user's folders inside another one.
class StartModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetExecutablePath(Exe() / "verodavo");
        setenv("HOME", (user / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (user / "docs").c_str(), 1);
        setenv("U3_DEVICE_DOCUMENT_PATH", (user / "u3docs").c_str(), 1);
        setenv("U3_APP_DATA_PATH", (user / "u3app").c_str(), 1);
    }
    void TearDown() override {
        SetExecutablePath({});
        ReadStartMode();
    }
    fs::path Exe() const { return program.Path() / "bin"; }
    void WriteMode(const fs::path& file, std::string bytes) {
        WriteBytes(file, bytes);
        ReadStartMode();
    }

    TemporaryFolder program;
    TemporaryFolder user;
};

TEST_F(StartModeTest, TheModeFileDecides) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {"no mode file", {}, 3},
        {"an empty mode file", {{"mode.dat", ""}}, 3},
        {"beside the executable", {{"mode.dat", std::string("\x00\x07", 2)}}, 0},
        {"below App/TavixLedgrin", {{"App/TavixLedgrin/mode.dat", "\x02"}}, 2},
        {"beside wins", {{"mode.dat", "\x01"}, {"App/TavixLedgrin/mode.dat", "\x02"}}, 1},
        {"any other byte", {{"mode.dat", "\x07"}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Exe());
        fs::create_directories(Exe());
        for (const auto& [file, bytes] : c.files)
            WriteBytes(Exe() / file, bytes);
        ReadStartMode();
        EXPECT_EQ(GetStartMode(), c.mode);
    }
}

TEST_F(StartModeTest, FoldersOfEachMode) {
    const fs::path exe = Exe().string() + "/";
    struct Case {
        std::uint8_t mode;
        fs::path program, data, settings;
    };
    const Case cases[] = {
        {0, exe, user / "docs/Verodavo/", user / "config/Tavix/Verodavo/"},
        {1, exe, user / "u3docs/Verodavo Data/", user / "u3app/"},
        {2, exe / "App/TavixLedgrin/", exe / "Data/", exe / "Data/Settings/"},
        {3, exe, exe / "Data/", exe},
        {7, exe, exe / "Data/", exe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fs::remove_all(Exe());
        WriteMode(Exe() / "mode.dat", std::string(1, static_cast<char>(c.mode)));
        EXPECT_EQ(GetProgramFolder(), c.program);
        EXPECT_EQ(GetSettingsFolder(), c.settings);
        EXPECT_EQ(GetDataFolder(), c.data);
        EXPECT_TRUE(fs::is_directory(c.data));
        EXPECT_TRUE(fs::is_directory(c.settings));
        EXPECT_EQ(fs::exists(c.data / "UserIcons"), c.mode == 1);
    }
}

TEST_F(StartModeTest, FoldersThatCannotBeCreatedGiveWayToTheExecutablesFolder) {
    // A plain file where a parent folder should be stops even the superuser.
    WriteBytes(user / "blocker", "");
    setenv("XDG_CONFIG_HOME", (user / "blocker/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (user / "blocker/docs").c_str(), 1);
    setenv("U3_DEVICE_DOCUMENT_PATH", (user / "blocker/u3").c_str(), 1);
    const fs::path exe = Exe().string() + "/";
    for (char mode : {'\0', '\1'}) {
        WriteMode(Exe() / "mode.dat", std::string(1, mode));
        EXPECT_EQ(GetDataFolder(), exe);
    }
    WriteMode(Exe() / "mode.dat", std::string(1, '\0'));
    EXPECT_EQ(GetSettingsFolder(), exe);
}

TEST_F(StartModeTest, TheUsersDocumentsFolder) {
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(GetMyDocumentsFolder(), user / "home/Documents");
    WriteBytes(user / "config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                               "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                               "XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n");
    EXPECT_EQ(GetMyDocumentsFolder(), user / "home/Papers");
    setenv("XDG_DOCUMENTS_DIR", "relative/ignored", 1);
    EXPECT_EQ(GetMyDocumentsFolder(), user / "home/Papers");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetAppDataFolder(), user / "home/.config");
    unsetenv("HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(GetAppDataFolder(), fs::path());
    EXPECT_EQ(GetMyDocumentsFolder(), fs::path());
}

} // namespace
