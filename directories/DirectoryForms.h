#pragma once

// What every window of this folder does alike: texts by id with their English fallback, the
// program's font family when made and the user's font size when shown, and the settings keys
// the currency windows share; window sizes kept in a settings section of their own and the category
// icon lists.

#include "EditorShell.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

#include <QFont>
#include <QSize>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <string_view>

inline QString DirText(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// Told after a delete the store refused. It names no cause beyond what the user may know: an entry
// hidden from him that still uses the row must not be betrayed, not even by a count.
inline QString DeleteRefusedText() {
    return DirText(6044, u"It could not be deleted: it is read-only for you or still in use.");
}

// A text that depends on the kind of directory a window shows.
struct TKindText {
    std::uint64_t kind;
    std::uint32_t id;
    std::u16string_view fallback;
};
// The row of `kind`; the last row serves every kind the others do not name.
template <std::size_t N> QString KindText(std::uint64_t kind, const TKindText (&texts)[N]) {
    static_assert(N > 0);
    for (const TKindText& row : texts)
        if (row.kind == kind) return DirText(row.id, row.fallback);
    return DirText(texts[N - 1].id, texts[N - 1].fallback);
}

// The windows take the font as the editors do.
inline void ApplyFormFontName(QWidget& form) {
    ApplyEditorFontFamily(form);
}

inline void ApplyFormFontSizeOf(QWidget& form) {
    ApplyEditorFontSize(form);
}

// The dictionaries' undo step kinds.
inline constexpr std::int32_t kUndoStepAdd = 2;
inline constexpr std::int32_t kUndoStepEdit = 3;
inline constexpr std::int32_t kUndoStepDelete = 4;

class ImageList;

// "WindowWidth", "WindowHeight" (the designed size by default, kept between the minimum and the
// screen) and "WindowMaximized" of the section.
void RestoreDialogGeometry(QWidget& form, std::string_view section, QSize designed);
// The maximised flag always; width and height only from the normal state.
void StoreDialogGeometry(const QWidget& form, std::string_view section);

// The icon lists the settings store holds for the windows; null before the main window made them.
ImageList* CategoryIcons24();
ImageList* CategoryIcons32();

// Fills the list with one picture per icon index from `<folder>/<index>.png`; a missing file keeps
// its index with a placeholder. The number of pictures found.
int LoadCategoryIcons(ImageList& list, const QString& folder, int count);
inline constexpr int kCategoryIconCount = 693;
