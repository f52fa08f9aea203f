/*
 * Wraps the folder dialog and turns text into a URL fit for the desktop, or into nothing. A target
 * is judged by its scheme first, and only text without a real scheme is tried as a file path.
 */
#include "Shellhelper.h"

#include "DialogService.h"

#include <QFileInfo>

bool BrowseForFolder(QWidget* owner, const QString& title, QString& path) {
    const std::optional<QString> chosen = Dialogs().ChooseFolder(owner, title, path);
    if (!chosen || chosen->isEmpty()) return false;
    path = *chosen;
    return true;
}

namespace {

bool IsLocalDocument(const QFileInfo& info) {
    if (!info.exists()) return false;
    // Tested before the execute permission, which folders normally carry as well.
    if (info.isDir()) return true;
    // A launcher or a program would be run by the desktop rather than shown.
    if (info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return false;
    // Leaves out what exists but is neither file nor folder, such as a pipe or device.
    return info.isFile();
}

} // namespace

std::optional<QUrl> ResolveShellTarget(const QString& target) {
    const QString text = target.trimmed();
    if (text.isEmpty()) return std::nullopt;

    const QUrl url(text, QUrl::StrictMode);
    // "C:/a.pdf" parses with the scheme "c" and goes on to the path check below.
    const QString scheme = url.scheme().toLower();
    // A one-letter scheme is a drive letter of a path written the Windows way, not an address.
    if (url.isValid() && scheme.size() > 1) {
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
        if (scheme == QLatin1String("mailto"))
            return url.path().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
        if (scheme == QLatin1String("file") && url.isLocalFile()) {
            const QFileInfo info(url.toLocalFile());
            return IsLocalDocument(info) ? std::optional<QUrl>(QUrl::fromLocalFile(info.absoluteFilePath()))
                                         : std::nullopt;
        }
        return std::nullopt;
    }

    const QFileInfo info(text);
    // A relative path would depend on the current working directory, so it is refused.
    if (!info.isAbsolute() || !IsLocalDocument(info)) return std::nullopt;
    return QUrl::fromLocalFile(info.absoluteFilePath());
}
