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
        ExpectScreenshot(window, QString::fromLatin1(name) + QStringLiteral(".png"));
    }

private:
    TProgramWindows windows_;
    IShellWindows* previous_ = nullptr;
};
