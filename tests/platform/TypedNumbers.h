#pragma once

// Numbers as a user types or reads them: with the decimal mark of the settings in force, so that
// a test means the same figure under a decimal comma as under a decimal point.

#include "Settingsstorage.h"

#include <QString>

#include <vector>

// "42.50" written with the decimal mark in force; the text holds no grouping marks.
inline QString TypedNumber(QString text) {
    text.replace(QLatin1Char('.'), QChar(GetSettings()->FormatSettings.DecimalSeparator));
    return text;
}

// An amount typed under a decimal comma with points between thousands, the figure stored and the
// text the field shows when opened again.
struct TCommaTypedAmount {
    const char* name;
    QString typed;
    double stored;
    QString shown;
};

// What every amount field reads as typed under a decimal comma.
inline std::vector<TCommaTypedAmount> CommaTypedAmounts() {
    return {
        {"grouped with a decimal comma", QStringLiteral("1.234,56"), 1234.56, QStringLiteral("1.234,56")},
        {"a decimal comma", QStringLiteral("4,5"), 4.5, QStringLiteral("4,50")},
    };
}
