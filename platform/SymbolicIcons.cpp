#include "SymbolicIcons.h"

#include "ImageList.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace {

// The folders that hold the theme's sizes ("…/Adwaita/16x16", "…/Adwaita/24x24", …).
QStringList AdwaitaSizeFolders() {
    QStringList folders;
    for (const QString& base : QIcon::themeSearchPaths()) {
        const QDir theme(base + QStringLiteral("/Adwaita"));
        if (!theme.exists()) continue;
        for (const QString& size :
             theme.entryList({QStringLiteral("*x*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            folders << theme.filePath(size);
    }
    return folders;
}

} // namespace

QIcon SymbolicIcon(const QString& name) {
    static QHash<QString, QIcon> found;
    if (const auto known = found.constFind(name); known != found.constEnd()) return *known;
    UseIconTheme();
    const QString fileName = name + QStringLiteral(".symbolic.png");
    QIcon icon;
    for (const QString& folder : AdwaitaSizeFolders()) {
        QDirIterator files(folder, {fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (files.hasNext()) icon.addFile(files.next());
    }
    if (icon.isNull()) icon = QIcon::fromTheme(name);
    found.insert(name, icon);
    return icon;
}
