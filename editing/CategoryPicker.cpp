/*
 * Keeps one maker in a function-local static, created at first use, so it can be installed at any
 * time.
 */
#include "CategoryPicker.h"

namespace {

CategoryPickerMaker& Maker() {
    static CategoryPickerMaker maker;
    return maker;
}

} // namespace

void SetCategoryPickerMaker(CategoryPickerMaker maker) {
    Maker() = std::move(maker);
}

std::unique_ptr<ICategoryPicker> MakeCategoryPicker(QWidget* owner) {
    return Maker() ? Maker()(owner) : nullptr;
}

bool HasCategoryPicker() {
    return static_cast<bool>(Maker());
}
