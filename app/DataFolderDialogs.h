#pragma once

// The file dialogs of the data-base and import commands: they open in the data folder.

#include "DialogService.h"
#include "QtStrings.h"
#include "StartModes.h"

#include <QString>

inline constexpr const char* kDataBaseFilter = "Verodavo database (*.lgd)|*.lgd";

// `filter` as the request takes it: "Description (*.ext)|*.ext|...".
inline FileDialogRequest DataFolderFileRequest(QWidget* parent, FileDialogKind kind, const char* filter) {
    FileDialogRequest request;
    request.parent = parent;
    request.kind = kind;
    request.filter = QString::fromLatin1(filter);
    request.initialFolder = PathToQString(GetDataFolder());
    return request;
}
