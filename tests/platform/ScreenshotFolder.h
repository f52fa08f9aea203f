#pragma once

// Where the window tests write their pictures: the build's folder, unless the environment names
// another, so that a second run of a test program (under another locale) keeps its pictures apart
// from the first instead of writing over them.

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <gtest/gtest.h>

inline QString ScreenshotFolder() {
    const QString named = qEnvironmentVariable("VERODAVO_SCREENSHOT_FOLDER");
    return named.isEmpty() ? QStringLiteral(VERODAVO_SCREENSHOT_FOLDER) : named;
}

// Writes the widget's picture as `name`.png into that folder; false where it could not.
inline bool SaveScreenshot(QWidget& widget, const char* name) {
    const QString folder = ScreenshotFolder();
    if (!QDir().mkpath(folder)) return false;
    return widget.grab().toImage().save(folder + QLatin1Char('/') + QString::fromLatin1(name) +
                                        QStringLiteral(".png"));
}

// Writes the widget's picture as `fileName` into that folder and checks that the file holds it at
// the widget's size.
inline void ExpectScreenshot(QWidget& widget, const QString& fileName) {
    const QString folder = ScreenshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QLatin1Char('/') + fileName;
    ASSERT_TRUE(widget.grab().toImage().save(file));
    EXPECT_EQ(QImage(file).size(), widget.size());
}
