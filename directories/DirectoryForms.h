#pragma once

// What every window of this folder does alike: texts by id with their English fallback, the
// program's font family when made and the user's font size when shown, and the settings keys
// the currency windows share.

#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <string_view>

inline QString DirText(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

inline void ApplyFormFontName(QWidget& form) {
    const std::u16string name = GetDefaultFontName();
    if (name.empty()) return;
    QFont font = form.font();
    font.setFamily(ToQString(name));
    form.setFont(font);
}

inline void ApplyFormFontSizeOf(QWidget& form) {
    QFont font = form.font();
    font.setPointSize(GetSettings()->GetFormFontSize());
    form.setFont(font);
}

// The dictionaries' undo step kinds.
inline constexpr std::int32_t kUndoStepAdd = 2;
inline constexpr std::int32_t kUndoStepEdit = 3;
inline constexpr std::int32_t kUndoStepDelete = 4;
