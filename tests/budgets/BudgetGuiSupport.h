#pragma once

// Shared by the budget window tests: letting posted messages and deferred work arrive, and the
// screenshot folder.

#include "GuiTestSupport.h"
#include "ScreenshotFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// Posted messages travel one hop per round of the queue, and layouts settle after them.
inline void Settle() {
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}
