#pragma once

// The Adwaita theme ships most of its icons only in the grey "symbolic" style, as files that the
// ordinary theme look-up does not find. This finds them by name in every size, so the windows can
// use one consistent set; a name without such files falls back to the theme look-up.

#include <QIcon>
#include <QString>

QIcon SymbolicIcon(const QString& name);
