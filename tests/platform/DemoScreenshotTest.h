#pragma once

// The windows over the demo data base, rendered for people to look at: the category pictures come
// from the symbolic icon theme, and each picture is written at the size the widget shows.

#include "DataBase.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

class DemoScreenshotTest : public GuiTest {
protected:
    DemoScreenshotTest() : icons(QSize(24, 24)) {
        for (const char* name : {"folder-symbolic", "user-home-symbolic", "emoji-food-symbolic"})
            icons.Add(SymbolicIcon(QString::fromLatin1(name)));
        GetSettings()->CategoriesIcons24 = &icons;
    }
    ~DemoScreenshotTest() override {
        GetSettings()->CategoriesIcons24 = nullptr;
        ReleaseDataBaseHolder();
    }
    // Opens the program's data base on the demo file.
    [[nodiscard]] DataBaseResult OpenDemo() {
        db = CreateDataBaseHolder();
        return db->Open(std::filesystem::path(VERODAVO_DEMO_FOLDER) / "demo_english.lgd");
    }
    static void Save(QWidget& widget, const char* fileName) {
        ExpectScreenshot(widget, QString::fromLatin1(fileName));
    }
    ImageList icons;
    TDataBase* db = nullptr;
};
