#include "SymbolicIcons.h"

#include "ImageList.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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

// Every symbolic picture of the theme by file name, each size folder walked once: a walk for
// every picture asked for cost more than the rest of building the main window. In each folder the
// first file of a name is the one taken.
const QHash<QString, QStringList>& SymbolicFiles() {
    static const QHash<QString, QStringList> files = [] {
        QHash<QString, QStringList> found;
        for (const QString& folder : AdwaitaSizeFolders()) {
            QSet<QString> inFolder;
            QDirIterator walk(folder, {QStringLiteral("*.symbolic.png")}, QDir::Files,
                              QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString path = walk.next();
                const QString name = walk.fileName();
                if (inFolder.contains(name)) continue;
                inFolder.insert(name);
                found[name].append(path);
            }
        }
        return found;
    }();
    return files;
}

} // namespace

QIcon SymbolicIcon(const QString& name) {
    static QHash<QString, QIcon> found;
    if (const auto known = found.constFind(name); known != found.constEnd()) return *known;
    UseIconTheme();
    QIcon icon;
    for (const QString& file : SymbolicFiles().value(name + QStringLiteral(".symbolic.png")))
        icon.addFile(file);
    if (icon.isNull()) icon = QIcon::fromTheme(name);
    found.insert(name, icon);
    return icon;
}
