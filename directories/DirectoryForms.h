#pragma once
// What the reference-data dialogs share: the program's font, window sizes kept in a settings
// section of their own, translated texts and the category icon lists.

#include <QSize>
#include <QString>

#include <cstdint>
#include <string_view>

class ImageList;
class QWidget;

QString TrText(std::uint32_t id, std::u16string_view fallback);

// The dialog font's family, when the dialog is made.
void ApplyDialogFontName(QWidget& form);
// The dialog font's size (8 to 10), when the dialog is shown.
void ApplyDialogFontSize(QWidget& form);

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
