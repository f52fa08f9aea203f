#pragma once
// The preview's own pictures, in the order of TPreviewModel::Icon; drawn, so that every desktop
// theme shows the same.
#include <memory>

#include "ImageList.h"

std::unique_ptr<ImageList> MakePreviewIcons();
