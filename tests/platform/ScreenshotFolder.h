#pragma once

// Where the window tests write their pictures: the build's folder, unless the environment names
// another, so that a second run of a test program (under another locale) keeps its pictures apart
// from the first instead of writing over them.

#include <QString>
#include <QtGlobal>

inline QString ScreenshotFolder() {
    const QString named = qEnvironmentVariable("VERODAVO_SCREENSHOT_FOLDER");
    return named.isEmpty() ? QStringLiteral(VERODAVO_SCREENSHOT_FOLDER) : named;
}
