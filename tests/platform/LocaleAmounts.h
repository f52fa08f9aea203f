#pragma once

// Figures as the locale the test runs under writes them. A fixture takes the number formats of
// that locale, as a new user's program does, and a test writes what it expects the C way
// ("-1,234.56") and reads it in the marks in force: "-1.234,56" under a German locale. The same
// test then checks the grouping and the decimal comma when it runs under de_DE.

#include "DataBase.h"
#include "DataBaseSettingsOfShell.h"
#include "Settingsstorage.h"

#include <string>
#include <string_view>
#include <utility>

// The decimal and grouping marks of the locale in force, with the date pattern the test reads.
inline void UseLocaleNumberFormats(const std::u16string datePattern = u"yyyy-MM-dd") {
    const Settings::TFormatSettings& locale = GetSettings()->LocaleFormats();
    GetSettings()->SetNumberFormats(datePattern, locale.DecimalSeparator, locale.ThousandSeparator);
}

// The data base formats its amounts with the settings' number format, as the program hands it over.
inline void HandNumberFormatTo(TDataBase& db) {
    TDataBaseSettings settings;
    settings.formatNumber = DataBaseSettingsOfShell().formatNumber;
    db.SetSettings(std::move(settings));
}

// The program's data base holder, writing amounts in the marks of the locale in force.
inline TDataBase* CreateLocaleDataBaseHolder() {
    UseLocaleNumberFormats();
    TDataBase* db = CreateDataBaseHolder();
    HandNumberFormatTo(*db);
    return db;
}

// `text` with its "." and "," read as the decimal and grouping marks in force.
inline std::u16string Shown(std::u16string_view text) {
    const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    std::u16string shown;
    for (const char16_t c : text) {
        if (c == u'.')
            shown.push_back(formats.DecimalSeparator);
        else if (c == u',') {
            if (formats.ThousandSeparator != 0) shown.push_back(formats.ThousandSeparator);
        } else
            shown.push_back(c);
    }
    return shown;
}
