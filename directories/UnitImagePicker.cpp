/*
 * Shows a modal dialog in which one icon of an image list is picked. Pick keeps a pointer to the
 * caller's list, fills the group list from it, runs the dialog and hands back the index held in
 * ChosenIcon. Choosing a group refills the right-hand list, and OK or a double click turns the
 * selected position there back into an icon index. Row numbers tie the parts together: row n of
 * the group list is entry n of IconCategories_, for the painter as well as for the click handlers.
 */
#include "UnitImagePicker.h"

#include "DialogService.h"
#include "DirectoryForms.h"
#include "ImageList.h"
#include "QtStrings.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr const char* kSettingsSection = "ImagePicker";

// One group row: its icon and name, and the number of its icons at the right.
class TGroupRowDelegate final : public QStyledItemDelegate {
public:
    // The picker is passed as the QObject parent because setItemDelegate takes no ownership; the
    // delegate is thus deleted with the dialog it refers to.
    explicit TGroupRowDelegate(TFormImagePicker& picker) : QStyledItemDelegate(&picker), picker_(picker) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A row is the icon height plus 10 pixels, so 24-pixel icons give 34. The same 34 is used
        // while no image list is set, as sizes may be asked for before Pick runs.
        const ImageList* icons = picker_.IconList();
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     (icons != nullptr ? icons->Height() : 24) + 10);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto& groups = picker_.IconCategories();
        // The text and count come from the picker's groups rather than from the model, so a row
        // without a matching group is left unpainted.
        if (index.row() < 0 || index.row() >= static_cast<int>(groups.size())) return;
        const TFormImagePicker::IconCategory& group = groups[static_cast<std::size_t>(index.row())];
        const QRect rect = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        if (selected) {
            QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, QColor(0x72, 0xB3, 0xF4));
            gradient.setColorAt(1, QColor(0x56, 0x97, 0xD8));
            painter->fillRect(rect, gradient);
        } else {
            // Unselected rows alternate between white and light grey and get a line along the
            // bottom; a selected row has the gradient alone.
            painter->fillRect(rect, index.row() % 2 == 0 ? QColor(Qt::white) : QColor(247, 247, 247));
            painter->setPen(QColor(224, 224, 224));
            painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        }
        // Stays 0 without an image list, which moves the name left into the free space.
        int imageWidth = 0;
        if (const ImageList* icons = picker_.IconList()) {
            imageWidth = icons->Width();
            icons->Draw(*painter, rect.left() + 4, rect.top() + (rect.height() - icons->Height()) / 2,
                        group.ShownIcon);
        }
        painter->setFont(option.font);
        painter->setPen(selected ? Qt::white : Qt::black);
        // With 24-pixel icons and a row that starts at 0 and is 190 wide, the icon is drawn at 4
        // and the name from 34. The name's box is 189 - 30 - 34 = 125 wide, which keeps it out of
        // the strip where the count stands.
        const int left = rect.left() + imageWidth + 10;
        painter->drawText(QRect(left, rect.top(), rect.right() - 30 - left, rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, group.Name);
        painter->setPen(selected ? QColor(Qt::white) : QColor(128, 128, 128));
        painter->drawText(QRect(rect.left(), rect.top(), rect.width() - 4, rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, QString::number(group.Indexes.size()));
        painter->restore();
    }

private:
    TFormImagePicker& picker_;
};

} // namespace

TFormImagePicker::TFormImagePicker(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFormImagePicker"));
    setWindowTitle(DirText(6007, u"Icon"));
    setMinimumSize(400, 300);
    ApplyFormFontName(*this);

    LBCategory = new QListWidget(this);
    LBCategory->setObjectName(QStringLiteral("LBCategory"));
    LBCategory->setFixedWidth(193);
    LBCategory->setItemDelegate(new TGroupRowDelegate(*this));
    LBCategory->setUniformItemSizes(true);
    IconsList = new QListWidget(this);
    IconsList->setObjectName(QStringLiteral("IconsList"));
    IconsList->setViewMode(QListView::IconMode);
    IconsList->setFlow(QListView::LeftToRight);
    IconsList->setResizeMode(QListView::Adjust);
    IconsList->setMovement(QListView::Static);
    IconsList->setWrapping(true);
    IconsList->setGridSize(QSize(56, 56));
    IconsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BtNone = new QPushButton(DirText(2030, u"none"), this);
    BtNone->setObjectName(QStringLiteral("BtNone"));
    BtOk = new QPushButton(DirText(1, u"OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancel = new QPushButton(DirText(2, u"Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtOk->setMinimumWidth(100);
    BtCancel->setMinimumWidth(100);

    auto* lists = new QHBoxLayout();
    lists->addWidget(LBCategory);
    lists->addWidget(IconsList, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(BtNone);
    buttons->addStretch(1);
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // The handler reads the current row itself, so the signal's argument is dropped.
    connect(LBCategory, &QListWidget::currentRowChanged, this, [this] { LBCategoryClick(); });
    connect(IconsList, &QListWidget::itemDoubleClicked, this, [this] { IconsListDblClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtNone, &QPushButton::clicked, this, [this] { BtNoneClick(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs the dialog once. The image list must outlive the painting of the dialog, since only its
// address is kept; it is set first because building the groups and filling the icons both read it.
bool TFormImagePicker::Pick(const ImageList& icons, std::int32_t& index) {
    ApplyFormFontSizeOf(*this);
    IconList_ = &icons;
    IconsList->setIconSize(icons.Size());
    BuildCategories();
    // The incoming index is the starting choice, so OK with no icon selected returns it unchanged.
    ChosenIcon = index;
    LBCategory->setCurrentRow(0);
    // The row change above already fires this through the signal, but no signal comes when row 0
    // was current before. Running it twice does no harm, as it clears the list first.
    LBCategoryClick();
    RestoreDialogGeometry(*this, kSettingsSection, QSize(575, 334));
    const bool accepted = Dialogs().ExecModal(*this) == QDialog::Accepted;
    // The caller's variable is written on acceptance alone; the geometry below is stored after
    // Cancel too.
    if (accepted) index = ChosenIcon;
    StoreDialogGeometry(*this, kSettingsSection);
    return accepted;
}

// Adds each group to the vector and to the list widget in the same step, which keeps their row
// numbers equal.
void TFormImagePicker::BuildCategories() {
    for (IconGroup& group : IconGroupsFor(IconList_->Count())) {
        // The index list is moved out of the group, which is not used again after this loop step.
        IconCategories_.push_back(
            {std::move(group.indexes), group.shownIcon, DirText(group.nameId, group.defaultName)});
        LBCategory->addItem(IconCategories_.back().Name);
    }
}

// Refills the icon list for the current group. Clearing it comes before the checks, so having no
// current group leaves an empty list rather than the icons of the last one.
void TFormImagePicker::LBCategoryClick() {
    IconsList->clear();
    const int row = LBCategory->currentRow();
    if (row < 0 || row >= static_cast<int>(IconCategories_.size()) || IconList_ == nullptr) return;
    // The labels count from 1 within the group and are not image list indexes: a group with the
    // indexes 7 and 9 shows "1" and "2".
    int position = 0;
    for (std::int32_t icon : IconCategories_[static_cast<std::size_t>(row)].Indexes)
        new QListWidgetItem(IconList_->Icon(icon), QString::number(++position), IconsList);
}

// Translates the selected position into an image list index, or leaves ChosenIcon alone when
// nothing is selected. With the indexes 7 and 9, position 1 gives 9.
void TFormImagePicker::TakeSelectedIcon() {
    const int row = LBCategory->currentRow();
    const int item = IconsList->currentRow();
    // An item can be current without being selected, so both are required. After a change of group
    // the refilled list has no current item, and a selection made in the former group no longer
    // counts.
    if (row < 0 || row >= static_cast<int>(IconCategories_.size()) || IconsList->currentItem() == nullptr ||
        !IconsList->currentItem()->isSelected())
        return;
    const auto& indexes = IconCategories_[static_cast<std::size_t>(row)].Indexes;
    if (item >= 0 && item < static_cast<int>(indexes.size()))
        ChosenIcon = indexes[static_cast<std::size_t>(item)];
}

void TFormImagePicker::BtOkClick() {
    TakeSelectedIcon();
    accept();
}

void TFormImagePicker::IconsListDblClick() {
    TakeSelectedIcon();
    accept();
}

void TFormImagePicker::BtNoneClick() {
    // Index 0 stands for no icon. The dialog is accepted, so Pick returns true and the caller can
    // tell this from Cancel.
    ChosenIcon = 0;
    accept();
}
