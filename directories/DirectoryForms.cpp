#include "DirectoryForms.h"

#include "IconGroups.h"
#include "ImageList.h"
#include "Settingsstorage.h"
#include "WindowGeometry.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void RestoreDialogGeometry(QWidget& form, std::string_view section, QSize designed) {
    Settings::CSettingsStorage* settings = GetSettings();
    SavedWindowGeometry saved;
    saved.width = settings->ReadInteger(section, "WindowWidth", designed.width());
    saved.height = settings->ReadInteger(section, "WindowHeight", designed.height());
    saved.maximized = settings->ReadInteger(section, "WindowMaximized", 0) != 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen != nullptr ? screen->availableSize() : QSize(1920, 1080);
    const QSize size = ClampWindowSize(QSize(saved.width, saved.height), form.minimumSize(), available);
    saved.width = size.width();
    saved.height = size.height();
    RestoreWindowGeometry(form, saved);
}

void StoreDialogGeometry(const QWidget& form, std::string_view section) {
    Settings::CSettingsStorage* settings = GetSettings();
    const CapturedWindowGeometry captured = CaptureWindowGeometry(form);
    settings->WriteInteger(section, "WindowMaximized", captured.maximized ? 1 : 0);
    if (captured.normalGeometry) {
        settings->WriteInteger(section, "WindowWidth", captured.normalGeometry->width());
        settings->WriteInteger(section, "WindowHeight", captured.normalGeometry->height());
    }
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
        list.AddFromFile(file);
    }
    return found;
}
