#pragma once

// Numbers as a user types or reads them: with the decimal mark of the settings in force, so that
// a test means the same figure under a decimal comma as under a decimal point.

#include "Settingsstorage.h"

#include <QString>

// "42.50" written with the decimal mark in force; the text holds no grouping marks.
inline QString TypedNumber(QString text) {
    text.replace(QLatin1Char('.'), QChar(GetSettings()->FormatSettings.DecimalSeparator));
    return text;
}
