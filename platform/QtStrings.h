#pragma once

// The data core and the settings speak UTF-16 strings and filesystem paths; the widgets speak
// QString. The conversions happen here, at the edge, and nowhere else.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
    return text.toStdU16String();
}

inline QString PathToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

inline std::filesystem::path QStringToPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}
