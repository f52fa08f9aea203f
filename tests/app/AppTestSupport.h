#pragma once
// What the window tests share: a throw-away program folder (settings beside the program, data in
// its Data/ folder), a fixed today, settings written before the window starts, and data-base files
// made through the file layer.

#include "GuiTestSupport.h"
#include "InfraTestSupport.h"

#include "DataBase.h"
#include "IniFile.h"
#include "QtStrings.h"
#include "UnitMain.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

inline constexpr int kTestYear = 2027;
inline DayCount TestToday() {
    return Ymd(kTestYear, 3, 15);
}

class AppTest : public GuiTest {
protected:
    AppTest() {
        SetTodayFunction([] { return TestToday(); });
        tavix::SetFixedToday(tavix::MakeDate(TestToday()));
        SetExecutablePath(folder / "verodavo");
        ReadStartMode();
        // A later start of a program that was set up before: no first-launch dialog, no start-up
        // choice, no update question, a window of normal size.
        WriteBytes(IniPath(),
                   "[Main]\nFirstLaunch=0\nOpenBaseWizard=0\nWindowMaximized=0\nLastUpdatesCheck=" +
                       std::to_string(DateTimeDaysFromDayCount(TestToday())) + "\n");
    }
    ~AppTest() override {
        window.reset();
        FreeSettings();
        SetTodayFunction({});
        tavix::ReleaseFixedToday();
        SetExecutablePath({});
        ReadStartMode();
    }

    std::filesystem::path IniPath() const { return folder / "verodavo.ini"; }
    std::filesystem::path DataFolder() const { return folder / "Data"; }
    std::filesystem::path DemoFolder() const { return folder / "Demo"; }

    void SetIni(std::string_view section, std::string_view key, std::string_view value) {
        IniFile(IniPath()).WriteString(section, key, value);
    }
    std::string Ini(std::string_view section, std::string_view key) const {
        return IniFile(IniPath()).ReadString(section, key, "");
    }

    // A new data base written by the file layer; with a password when one is given.
    std::filesystem::path MakeDataBase(const std::filesystem::path& path,
                                       const std::u16string& password = {}) {
        std::filesystem::create_directories(path.parent_path());
        TDataBase db;
        EXPECT_EQ(db.New(path), DataBaseResult::Done);
        if (!password.empty()) {
            EXPECT_EQ(db.Open(path), DataBaseResult::Done);
            db.SetCurrentUser(0);
            db.SetPassword(password);
            EXPECT_EQ(db.Save(true), DataBaseResult::Done);
            EXPECT_EQ(db.Close(true), DataBaseResult::Done);
        }
        return path;
    }

    // Places the demo data bases the build wrote where the program looks for them.
    void InstallDemoFolder() {
        std::filesystem::create_directories(DemoFolder());
        for (const char* name :
             {"demo_english.lgd", "demo_russian.lgd", "template_en.lgd", "template_ru.lgd"})
            std::filesystem::copy_file(std::filesystem::path(VERODAVO_DEMO_FOLDER) / name,
                                       DemoFolder() / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // The window as the program makes it, its start-up run as at the first activation.
    TFormMain& Start(const QStringList& arguments = {}) {
        window = std::make_unique<TFormMain>(arguments);
        window->FormActivate();
        return *window;
    }

    // The window started on the English demo data base.
    TFormMain& StartDemo() {
        InstallDemoFolder();
        return Start({PathToQString(DemoFolder() / "demo_english.lgd")});
    }

    // Another program, or the other computer's copy, opens `path` as the administrator, makes its
    // change and saves.
    static void SaveElsewhere(const std::filesystem::path& path,
                              const std::function<void(TDataBase&)>& change) {
        TDataBase other;
        ASSERT_EQ(other.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(other.SetCurrentUser(0));
        change(other);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(other.Save(true), DataBaseResult::Done);
    }

    TDataBase& Db() { return *GetDataBase(); }
    QString Caption() const { return window->windowTitle(); }

    TemporaryFolder folder;
    std::unique_ptr<TFormMain> window;
};
