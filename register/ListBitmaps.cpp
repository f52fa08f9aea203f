/*
 * Paints the list bitmaps in memory and supplies them through the settings store.
 * InstallListBitmaps registers a loader that builds an image when asked for its name, and the last
 * two functions fetch the results back from the store, not from the painting code directly.
 */
#include "ListBitmaps.h"

#include "Settingsstorage.h"

#include <QPainter>

namespace VTUtils {

namespace {

// Both x1 and x2 are painted, and the gradient restarts in each of the three bands.
void FillSlice(QImage& image, int x1, int x2, QColor top, QColor bottom) {
    const int bands[3][2] = {{0, 24}, {24, 40}, {40, 60}};
    for (const auto& band : bands) {
        const int height = band[1] - band[0];
        for (int y = band[0]; y < band[1]; ++y) {
            // Dividing by height - 1 makes the last row reach the bottom colour exactly: in the
            // band 40 to 60, row 40 gives 0 and row 59 gives 19/19 = 1.
            const double t = static_cast<double>(y - band[0]) / std::max(1, height - 1);
            const QColor colour = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                                   top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                                   top.blueF() + (bottom.blueF() - top.blueF()) * t);
            for (int x = x1; x <= x2; ++x)
                image.setPixelColor(x, y, colour);
        }
    }
}

} // namespace

QImage MakeProgressBarImage() {
    QImage image(84, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    FillSlice(image, 0, 1, QColor(0x90, 0x90, 0x90), QColor(0x70, 0x70, 0x70));
    FillSlice(image, 2, 19, QColor(0xEE, 0xEE, 0xEE), QColor(0xD0, 0xD0, 0xD0));
    // Equal end colours give a flat white gap between the grey and red slices.
    FillSlice(image, 20, 21, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF));
    FillSlice(image, 22, 41, QColor(0xF0, 0x60, 0x60), QColor(0xC0, 0x20, 0x20));
    FillSlice(image, 42, 61, QColor(0x70, 0xD0, 0x70), QColor(0x30, 0x90, 0x30));
    FillSlice(image, 62, 82, QColor(0x70, 0x9C, 0xF0), QColor(0x30, 0x5C, 0xC0));
    FillSlice(image, 83, 83, QColor(0x90, 0x90, 0x90), QColor(0x70, 0x70, 0x70));
    return image;
}

QImage MakeSkinImage() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    return image;
}

void InstallListBitmaps() {
    SetBitmapLoader([](std::string_view name) -> std::shared_ptr<void> {
        if (name == "PROGRESS_BAR") return std::make_shared<QImage>(MakeProgressBarImage());
        if (name == "MAIN_SKIN") return std::make_shared<QImage>(MakeSkinImage());
        return nullptr;
    });
}

std::shared_ptr<QImage> ProgressBarBitmap() {
    // The store holds an untyped pointer, so this cast is valid only while the loader supplies a
    // QImage for this bitmap; null stays null.
    return std::static_pointer_cast<QImage>(GetSettings()->GetProgressBarBitmap());
}

bool SkinAvailable() {
    return GetSettings()->GetSkinBitmap() != nullptr;
}

} // namespace VTUtils
