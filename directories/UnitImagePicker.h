#pragma once
// The icon picker: the icon groups on the left, the icons of the chosen group on the right.

#include "IconGroups.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class ImageList;
class QListWidget;
class QPushButton;

class TFormImagePicker final : public QDialog {
    Q_OBJECT

public:
    struct IconCategory {
        std::vector<std::int32_t> Indexes;
        std::int32_t ShownIcon = 0;
        QString Name;
    };

    explicit TFormImagePicker(QWidget* owner);

    // True with the chosen index on OK, None (index 0) or a double click; false, the index as it
    // was, on Cancel.
    bool Pick(const ImageList& icons, std::int32_t& index);

    const std::vector<IconCategory>& IconCategories() const { return IconCategories_; }
    const ImageList* IconList() const { return IconList_; }

    QListWidget* LBCategory;
    QListWidget* IconsList;
    QPushButton* BtNone;
    QPushButton* BtOk;
    QPushButton* BtCancel;

    void LBCategoryClick();
    void IconsListDblClick();
    void BtOkClick();
    void BtNoneClick();

private:
    void BuildCategories();
    void TakeSelectedIcon();

    std::vector<IconCategory> IconCategories_;
    const ImageList* IconList_ = nullptr;
    std::int32_t ChosenIcon = 0;
};
