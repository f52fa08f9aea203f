#pragma once

// The English demo data base in the program's holder, where the panel and window tests start.
// VERODAVO_DEMO_FOLDER comes with each test program that reads it.

#include "DataBase.h"

#include <gtest/gtest.h>

#include <filesystem>

inline TDataBase* OpenDemoDataBase() {
    TDataBase* db = CreateDataBaseHolder();
    EXPECT_EQ(db->Open(std::filesystem::path(VERODAVO_DEMO_FOLDER) / "demo_english.lgd"),
              DataBaseResult::Done);
    return db;
}
