#pragma once
// The category picker dialog, as the selector frames use it. The dialog lives with the category
// windows; the program installs a maker for it, and while none is installed the frames offer
// their menus only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

class ICategoryPicker {
public:
    virtual ~ICategoryPicker() = default;
    // The chosen id on OK (0 when nothing is focused); `current` on Cancel.
    virtual std::uint64_t SelectOne(std::uint64_t current, std::uint64_t kind) = 0;
    // True on OK with `ids` replaced by the chosen ones; false on Cancel with `ids` unchanged.
    virtual bool SelectMany(std::vector<std::uint64_t>& ids, std::uint64_t kind) = 0;
};

using CategoryPickerMaker = std::function<std::unique_ptr<ICategoryPicker>(QWidget* owner)>;

// Replaces the maker; an empty one withdraws the picker.
void SetCategoryPickerMaker(CategoryPickerMaker maker);
// Null while no maker is installed.
std::unique_ptr<ICategoryPicker> MakeCategoryPicker(QWidget* owner);
bool HasCategoryPicker();
