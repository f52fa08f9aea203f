#pragma once

// Row and button pictures that the program draws itself as a coloured disc with a white sign, so
// that every desktop theme shows the same.

#include <QColor>

#include <initializer_list>
#include <memory>

class ImageList;

struct DiscPicture {
    QColor colour;
    const char16_t* sign;
};

// 16 by 16 pictures, one per entry in order; the sign is drawn bold at `signPixels` pixels high.
std::unique_ptr<ImageList> MakeDiscIcons(std::initializer_list<DiscPicture> pictures, int signPixels);
