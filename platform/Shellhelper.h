#pragma once

// Shell services the windows use: the folder picker and the check of what may be handed to the
// desktop to open.

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

// The folder picker: `path` holds the start folder on entry and the chosen folder when the result
// is true; on cancel it is left as it was.
bool BrowseForFolder(QWidget* owner, const QString& title, QString& path);

// What the desktop may be asked to open: an existing local file or folder (given as a path or a
// file: address) or an http, https or mailto address. Programs and desktop launchers are refused,
// since opening them would run them; so is everything else.
std::optional<QUrl> ResolveShellTarget(const QString& target);
