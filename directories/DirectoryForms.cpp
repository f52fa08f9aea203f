/*
 * Connects windows to the settings store: geometry is read and written through callbacks bound to
 * one section, and the icon lists come from pointers the store keeps. LoadCategoryIcons fills such
 * a list from a folder of pictures.
 */
#include "DirectoryForms.h"

#include "IconGroups.h"
#include "ImageList.h"
#include "Settingsstorage.h"
#include "WindowGeometry.h"

#include <QFile>
#include <QWidget>

void RestoreDialogGeometry(QWidget& form, std::string_view section, QSize designed) {
    Settings::CSettingsStorage* settings = GetSettings();
    RestoreWindowSettings(
        form,
        [&](std::string_view key, int fallback) { return settings->ReadInteger(section, key, fallback); },
        designed);
}

void StoreDialogGeometry(const QWidget& form, std::string_view section) {
    Settings::CSettingsStorage* settings = GetSettings();
    StoreWindowSettings(
        form, [&](std::string_view key, int value) { settings->WriteInteger(section, key, value); });
}

ImageList* CategoryIcons24() {
    return static_cast<ImageList*>(GetSettings()->CategoriesIcons24);
}

ImageList* CategoryIcons32() {
    return static_cast<ImageList*>(GetSettings()->CategoriesIcons32);
}

int LoadCategoryIcons(ImageList& list, const QString& folder, int count) {
    int found = 0;
    for (int index = 0; index < count; ++index) {
        const QString file = folder + QLatin1Char('/') + QString::fromStdString(CategoryIconFileName(index));
        if (QFile::exists(file)) ++found;
        // Added even when the file is missing, so list positions stay equal to icon indexes;
        // skipping 5 would make 6.png answer for icon 5.
        list.AddFromFile(file);
    }
    return found;
}
