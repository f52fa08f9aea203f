#pragma once

// The two bitmaps the lists paint with, drawn by the program itself and handed to the settings
// store: the progress bar with its slices, and the skin that painting requires to be loaded.

#include <QImage>

#include <memory>

namespace VTUtils {

// 84 x 60 pixels, three bands (rows 0-23, 24-39, 40-59) of the same slices along x: 0-1 left cap,
// 2-19 grey track, 22-41 red, 42-61 green, 62-82 blue, 83 right cap.
QImage MakeProgressBarImage();
QImage MakeSkinImage();

// Installs a loader for "PROGRESS_BAR" and "MAIN_SKIN" in the settings store.
void InstallListBitmaps();
// The progress-bar image of the settings store, or null when it is not available.
std::shared_ptr<QImage> ProgressBarBitmap();
bool SkinAvailable();

} // namespace VTUtils
