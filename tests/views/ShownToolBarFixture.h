#pragma once

// A panel tool bar shown over the demo data base with January 2024 as the period, its host's
// receiver recording every message the bar posts, and a settings store and section of its own per test.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "FreshSettings.h"
#include "GuiTestSupport.h"
#include "Messages.h"
#include "Settingsstorage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct Posted {
    unsigned message;
    std::int64_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

template <class Bar> class ShownToolBarTest : public GuiTest, protected FreshSettings {
protected:
    explicit ShownToolBarTest(const char* sectionPrefix)
        : owner([this](unsigned message, std::int64_t, std::int64_t lParam) {
              posted.push_back({message, lParam});
              return std::int64_t{0};
          }) {
        section =
            std::string(sectionPrefix) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        db = OpenDemoDataBase();
        db->periodStart = tavix::ADate::FromYmd(2024, 0, 1);
        db->periodEnd = tavix::ADate::FromYmd(2024, 0, 31);
        bar.resize(900, 46);
        bar.show();
    }
    ~ShownToolBarTest() override {
        bar.Detach();
        ReleaseDataBaseHolder();
    }
    // What the bar posted since the last call, once its posted messages have been handled.
    std::vector<Posted> Told() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return std::exchange(posted, {});
    }
    int Stored(const char* key) { return GetSettings()->ReadInteger(section, key, -1); }

    TMessageReceiver owner;
    std::vector<Posted> posted;
    std::string section;
    TDataBase* db = nullptr;
    Bar bar;
};
