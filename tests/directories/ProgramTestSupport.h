#pragma once

// The whole program with its reference-data windows behind the shell, for the tests that walk a
// user through them, and the pictures those tests leave.

#include "AppTestSupport.h"
#include "ProgramWindows.h"
#include "ScreenshotFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

class ProgramWindowsTest : public AppTest {
protected:
    ProgramWindowsTest() : previous_(InstallShellWindows(&windows_)) {}
    ~ProgramWindowsTest() override { InstallShellWindows(previous_); }

    static void SavePicture(QWidget& window, const char* name) {
        QCoreApplication::processEvents();
        const QString folder = ScreenshotFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
        ASSERT_TRUE(window.grab().toImage().save(file));
        EXPECT_EQ(QImage(file).size(), window.size());
    }

private:
    TProgramWindows windows_;
    IShellWindows* previous_ = nullptr;
};
