/*
 * Lets the user choose an entry's four references and its tags, and hands them back as ids.
 * LoadFrom fills references_, tags_ and hiddenTags_, menu clicks and pickers change the first two,
 * and StoreTo writes them all out. A change ends in Update, which redraws the buttons and the list
 * from that state and posts the relayout. Menus are built just before they show, and maps_ and
 * tagsMap_ turn a clicked item's tag into a category id. Initialize has to run before LoadFrom,
 * because it sets the source, texts and owner the rest reads.
 */
#include "UnitCategorySelectorFrame.h"

#include "CategoryPicker.h"
#include "DataBase.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kHeaderHeight = 28;
constexpr int kTopPanelHeight = 80;
constexpr int kPayeePanelHeight = 70;
constexpr int kTagsListTop = 34;
constexpr int kTagRowHeight = 28;
constexpr std::uint64_t kKindTags = 5;
constexpr std::uint64_t kKindFamily = 6;
constexpr std::uint64_t kKindPayees = 7;
constexpr std::uint64_t kKindProjects = 11;

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

QToolButton* MakeButton(QWidget* parent, const char* name, QMenu* menu) {
    QToolButton* button = CreateSplitButton(parent, QString::fromLatin1(name), {}, menu);
    button->setMinimumHeight(30);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A Tab stop: Space or Enter runs the button's own command (the picker, or its menu).
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIconSize(QSize(24, 24));
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    return button;
}

} // namespace

TFrameCategorySelector::TFrameCategorySelector(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameCategorySelector1"));
    // Both tables are indexed by Part, so their order must follow the enum: index 2 is PartPayee,
    // BtPayee and PayeeMenu. The lists that fill references_ and partNames rest on the same order.
    static const char* const buttonNames[] = {"BtCategory", "BtFamily", "BtPayee", "BtProject"};
    static const char* const menuNames[] = {"CategoryMenu", "FamilyMenu", "PayeeMenu", "ProjectMenu"};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);

    auto* topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("TopPanel"));
    topPanel->setMinimumHeight(kTopPanelHeight);
    auto* payeePanel = new QWidget(this);
    payeePanel->setObjectName(QStringLiteral("PayeePanel"));
    payeePanel->setMinimumHeight(kPayeePanelHeight);
    for (int part = 0; part < 4; ++part) {
        QWidget* panel = part < 2 ? topPanel : payeePanel;
        menus_[part] = new QMenu(this);
        menus_[part]->setObjectName(QString::fromLatin1(menuNames[part]));
        buttons_[part] = MakeButton(panel, buttonNames[part], menus_[part]);
        const auto thePart = static_cast<Part>(part);
        // Every showing of the menu, by the arrow or a right click, builds it unless it is cached.
        connect(menus_[part], &QMenu::aboutToShow, this, [this, thePart] { BuildMenu(thePart, false); });
        connect(buttons_[part], &QWidget::customContextMenuRequested, this,
                [this, thePart] { menus_[thePart]->popup(QCursor::pos()); });
    }
    for (QWidget* panel : {topPanel, payeePanel}) {
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // Must match the split that chose the parents above, 0 and 1 in the top panel, 2 and 3 in
        // the payee panel; otherwise addWidget would move a button to the other panel.
        const int first = panel == topPanel ? 0 : 2;
        column->addWidget(buttons_[first]);
        column->addWidget(buttons_[first + 1]);
        column->addStretch();
    }
    connect(buttons_[PartCategory], &QToolButton::clicked, this, &TFrameCategorySelector::PickCategory);
    connect(buttons_[PartFamily], &QToolButton::clicked, this, &TFrameCategorySelector::PickFamilyMember);
    // The payee and project buttons have no picker of their own: their main part opens the menu.
    for (Part part : {PartPayee, PartProject})
        connect(buttons_[part], &QToolButton::clicked, buttons_[part], &QToolButton::showMenu);

    auto* tagsPanel = new QWidget(this);
    tagsPanel->setObjectName(QStringLiteral("TagsPanel"));
    auto* tagsLayout = new QVBoxLayout(tagsPanel);
    tagsLayout->setContentsMargins(0, 12, 0, 0);
    tagsLayout->setSpacing(0);
    auto* tagsRow = new QHBoxLayout();
    lbTags_ = new QLabel(tagsPanel);
    lbTags_->setObjectName(QStringLiteral("LbTags"));
    btAddTag_ = new QPushButton(tagsPanel);
    btAddTag_->setObjectName(QStringLiteral("BtAddTag"));
    btAddTag_->setIcon(SymbolicIcon(QStringLiteral("list-add-symbolic")));
    btAddTag_->setMinimumSize(33, 22);
    btDelTag_ = new QPushButton(tagsPanel);
    btDelTag_->setObjectName(QStringLiteral("BtDelTag"));
    btDelTag_->setIcon(SymbolicIcon(QStringLiteral("list-remove-symbolic")));
    btDelTag_->setMinimumSize(33, 22);
    tagsRow->addWidget(lbTags_, 1);
    tagsRow->addWidget(btAddTag_);
    tagsRow->addSpacing(7);
    tagsRow->addWidget(btDelTag_);
    tagsLayout->addLayout(tagsRow);
    // Comes to 34 - 12 - 22 = 0: the top margin of 12 and a button row of 22 already bring the
    // list to kTagsListTop. A change to either number belongs here too, since GetPreferredHeight
    // counts on that distance.
    tagsLayout->addSpacing(kTagsListTop - 12 - 22);
    tagsList_ = new QListWidget(tagsPanel);
    tagsList_->setObjectName(QStringLiteral("TagsList"));
    tagsList_->setSelectionMode(QAbstractItemView::MultiSelection);
    tagsList_->setFrameShape(QFrame::NoFrame);
    tagsList_->setFocusPolicy(Qt::NoFocus);
    tagsList_->setIconSize(QSize(24, 24));
    tagsList_->setBackgroundRole(QPalette::Button);
    tagsLayout->addWidget(tagsList_, 1);
    tagsMenu_ = new QMenu(this);
    tagsMenu_->setObjectName(QStringLiteral("TagsMenu"));
    connect(btAddTag_, &QPushButton::clicked, this, &TFrameCategorySelector::ShowTagsMenu);
    connect(btDelTag_, &QPushButton::clicked, this, &TFrameCategorySelector::BtDelTagClick);
    connect(tagsList_, &QListWidget::itemSelectionChanged, this, &TFrameCategorySelector::TagsListClick);

    layout->addWidget(topPanel);
    layout->addWidget(payeePanel);
    layout->addWidget(tagsPanel, 1);
}

// Calls no Update, so the payee and project buttons get their names only with the next LoadFrom or
// Update. The data base is fetched once: if GetDataBase later returns another, db_ and source_
// follow only after a new call.
void TFrameCategorySelector::Initialize(const WindowHandle& owner, std::uint64_t kind) {
    btAddTag_->setText({});
    texts_.selectCategory = Text(2020, u"Select category...");
    texts_.selectFamily = Text(2021, u"Select family member...");
    texts_.selectTags = Text(2022, u"Select tags...");
    texts_.none = Text(2030, u"<none>");
    texts_.clickToAddTags = Text(2061, u"Click button to add tags");
    texts_.partNames = {Text(406, u"Category"), Text(407, u"Family member"), Text(419, u"Payee"),
                        Text(427, u"Project")};
    texts_.tags = Text(408, u"Tags");
    buttons_[PartCategory]->setText(texts_.selectCategory);
    buttons_[PartFamily]->setText(texts_.selectFamily);
    lbTags_->setText(texts_.tags);

    owner_ = owner;
    db_ = GetDataBase();
    source_ = TDataBaseCategorySource(db_, true);
    kind_ = kind;
    // Without the picker the category and family-member buttons are plain menu buttons.
    if (!HasCategoryPicker()) {
        for (Part part : {PartCategory, PartFamily})
            buttons_[part]->setPopupMode(QToolButton::InstantPopup);
    }
}

// The category map was made for the menu of the old kind, so it goes with that kind; the other
// three parts have fixed kinds and keep theirs. The chosen category itself stays in references_.
void TFrameCategorySelector::SetCategoryKind(std::uint64_t kind) {
    if (kind == kind_) return;
    kind_ = kind;
    maps_[PartCategory].clear();
}

// References are kept as ids and looked up again at every Update, while a listed tag is kept as a
// whole TCategory taken now, so its name and icon stay as they were at loading.
void TFrameCategorySelector::LoadFrom(const tavix::TTaggedEntry& references,
                                      const std::vector<std::uint64_t>& tagIds) {
    references_ = {references.category, references.familyMember, references.payee, references.project};
    tags_.clear();
    hiddenTags_.clear();
    for (std::uint64_t id : tagIds) {
        std::optional<tavix::TCategory> tag = source_.Shown(id);
        if (!tag) continue;
        if (db_ != nullptr && db_->IsCategoryHidden(id))
            hiddenTags_.push_back(id);
        else
            tags_.push_back(std::move(*tag));
    }
    Update();
}

// Hidden tags follow the listed ones, so the order can differ from the loaded one: 5, 9, 7 with 9
// hidden comes back as 5, 7, 9. A reference that Update could not show is still written, because
// showing never clears it.
void TFrameCategorySelector::StoreTo(tavix::TTaggedEntry& references,
                                     std::vector<std::uint64_t>& tagIds) const {
    references.category = references_[PartCategory];
    references.familyMember = references_[PartFamily];
    references.payee = references_[PartPayee];
    references.project = references_[PartProject];
    tagIds.clear();
    for (const tavix::TCategory& tag : tags_)
        tagIds.push_back(tag.header.id);
    tagIds.insert(tagIds.end(), hiddenTags_.begin(), hiddenTags_.end());
}

// With three tags the tags panel takes 34 + 3 * 28 + 4 = 122, and at the designed panel heights
// the frame asks for 80 + 70 + 122 + 16 + 28 = 316; with no tags it asks for 228.
int TFrameCategorySelector::GetPreferredHeight() const {
    // The tags panel makes room for every tag; an empty list shows the label alone.
    const int tagRows = static_cast<int>(tags_.size());
    const int tagsPanel = tagRows == 0 ? kTagsListTop : kTagsListTop + tagRows * kTagRowHeight + 4;
    // The button panels take more than designed when their buttons need it at the fonts in use.
    const auto panelHeight = [this](const char* name, int designed) {
        // The panel is found by the object name set in the constructor; if the two names stop
        // matching, the designed height is used without notice.
        const QWidget* panel = findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        return panel != nullptr ? std::max(designed, panel->minimumSizeHint().height()) : designed;
    };
    return panelHeight("TopPanel", kTopPanelHeight) + panelHeight("PayeePanel", kPayeePanelHeight) +
           tagsPanel + 2 * kMargin + kHeaderHeight;
}

const ImageList* TFrameCategorySelector::Icons() const {
    Settings::CSettingsStorage* settings = GetSettings();
    return settings != nullptr ? static_cast<const ImageList*>(settings->CategoriesIcons24) : nullptr;
}

// Reads references_ and tags_ and changes neither. The rows are made anew, so the selection is
// lost and the delete button goes off until a tag is marked again.
void TFrameCategorySelector::Update() {
    const ImageList* icons = Icons();
    for (int part = 0; part < 4; ++part) {
        QToolButton& button = *buttons_[part];
        const std::optional<tavix::TCategory> shown = source_.Shown(references_[part]);
        if (shown) {
            button.setIcon(icons != nullptr ? icons->Icon(shown->icon) : QIcon());
            button.setText(ToQString(shown->name));
        } else {
            button.setIcon(QIcon());
            button.setText(texts_.partNames[part]);
        }
    }

    tagsList_->clear();
    tagsList_->setVisible(!tags_.empty());
    QPalette palette = lbTags_->palette();
    if (tags_.empty()) {
        lbTags_->setText(texts_.clickToAddTags);
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    } else {
        lbTags_->setText(texts_.tags);
        // The colour comes from the frame because the label's own palette may already have been
        // changed here. The QWidget:: is needed, as the local variable hides the member function
        // of that name.
        palette.setColor(QPalette::WindowText,
                         QWidget::palette().color(QPalette::Active, QPalette::WindowText));
    }
    lbTags_->setPalette(palette);
    // One row per tag, in the order of tags_. BtDelTagClick uses row numbers as indexes into
    // tags_, so sorting or skipping rows here would make it remove the wrong tags.
    for (const tavix::TCategory& tag : tags_) {
        auto* item = new QListWidgetItem(ToQString(tag.name), tagsList_);
        if (icons != nullptr) item->setIcon(icons->Icon(tag.icon));
        item->setSizeHint(QSize(0, kTagRowHeight));
    }
    btDelTag_->setEnabled(!tagsList_->selectedItems().isEmpty());
    PostWindowMessage(owner_, FrameMessage::Relayout, 0, 0);
}

std::uint64_t TFrameCategorySelector::MenuKind(Part part) const {
    switch (part) {
    case PartCategory:
        return kind_;
    case PartFamily:
        return kKindFamily;
    case PartPayee:
        return kKindPayees;
    case PartProject:
        return kKindProjects;
    }
    return kind_;
}

// Menu, click handler and map must belong to the same part, since MenuItemClick searches the map
// handed over here. With force the menu is built even if a cached one exists, as happens after a
// picker closes.
void TFrameCategorySelector::BuildMenu(Part part, bool force) {
    BuildCategoryMenu(
        force, source_, MenuKind(part), *menus_[part],
        [this, part](QAction& item) { MenuItemClick(part, item); }, texts_.none, maps_[part], Icons());
}

void TFrameCategorySelector::BuildTagsMenu(bool force) {
    // A tag makes no entry read-only: every tag the user sees is offered.
    BuildCategoryMenu(
        force, TDataBaseCategorySource(db_), kKindTags, *tagsMenu_,
        [this](QAction& item) { TagMenuItemClick(item); }, texts_.selectTags, tagsMap_, Icons());
    // The first item opens the tag picker; without one it has nothing to do.
    if (QAction* first = FindMenuItemByTag(*tagsMenu_, 1); first != nullptr && !HasCategoryPicker())
        first->setEnabled(false);
}

// Nothing is connected to this menu's aboutToShow, unlike those of the four parts, so it has to be
// built here before it pops up.
void TFrameCategorySelector::ShowTagsMenu() {
    BuildTagsMenu(false);
    tagsMenu_->popup(QCursor::pos());
}

// An item that carries a submenu chooses nothing. A tag missing from the map gives id 0, and an id
// that source_ does not show is turned into 0, so an item with no category behind it clears the
// reference.
void TFrameCategorySelector::MenuItemClick(Part part, QAction& item) {
    if (item.menu() != nullptr) return;
    const auto found = maps_[part].find(TagOf(item));
    const std::uint64_t id = found != maps_[part].end() ? found->second : 0;
    references_[part] = source_.Shown(id) ? id : 0;
    Update();
}

// An item whose id source_ shows adds that tag; any other item without a submenu opens the picker,
// which is how "Select tags..." gets there.
void TFrameCategorySelector::TagMenuItemClick(QAction& item) {
    if (item.menu() != nullptr) return;
    const auto found = tagsMap_.find(TagOf(item));
    const std::uint64_t id = found != tagsMap_.end() ? found->second : 0;
    // Keeps a tag from being listed twice. It reads tags_ at the moment of each call, so if the
    // picker returns 8, 8 the second finds the first already added.
    const auto holds = [this](std::uint64_t tagId) {
        return std::any_of(tags_.begin(), tags_.end(),
                           [tagId](const tavix::TCategory& t) { return t.header.id == tagId; });
    };
    if (std::optional<tavix::TCategory> tag = source_.Shown(id)) {
        if (holds(id)) return;
        tags_.push_back(std::move(*tag));
        Update();
        return;
    }
    std::unique_ptr<ICategoryPicker> picker = MakeCategoryPicker(this);
    if (picker == nullptr) return;
    std::vector<std::uint64_t> chosen;
    if (picker->SelectMany(chosen, kKindTags)) {
        for (std::uint64_t tagId : chosen) {
            if (holds(tagId)) continue;
            if (std::optional<tavix::TCategory> tag = source_.Shown(tagId)) tags_.push_back(std::move(*tag));
        }
    }
    picker.reset();
    BuildTagsMenu(true);
    Update();
}

void TFrameCategorySelector::PickCategory() {
    std::unique_ptr<ICategoryPicker> picker = MakeCategoryPicker(this);
    if (picker == nullptr) return;
    // Kinds 2, 3 and 4 all open the picker with 4, but the menu is still built for kind_ itself:
    // with kind_ 3 the picker gets 4 and BuildMenu uses 3.
    const std::uint64_t kind = (kind_ == 2 || kind_ == 3 || kind_ == 4) ? 4 : kind_;
    references_[PartCategory] = picker->SelectOne(references_[PartCategory], kind);
    picker.reset();
    BuildMenu(PartCategory, true);
    Update();
}

void TFrameCategorySelector::PickFamilyMember() {
    std::unique_ptr<ICategoryPicker> picker = MakeCategoryPicker(this);
    if (picker == nullptr) return;
    references_[PartFamily] = picker->SelectOne(references_[PartFamily], kKindFamily);
    picker.reset();
    BuildMenu(PartFamily, true);
    Update();
}

// Kept tags are moved out of tags_, so kept must replace it before Update reads it again. With A,
// B, C listed and B selected, A and C remain in that order. A row without an item counts as not
// selected, and hiddenTags_ is not touched.
void TFrameCategorySelector::BtDelTagClick() {
    std::vector<tavix::TCategory> kept;
    for (int row = 0; row < static_cast<int>(tags_.size()); ++row) {
        const QListWidgetItem* item = tagsList_->item(row);
        if (item == nullptr || !item->isSelected())
            kept.push_back(std::move(tags_[static_cast<std::size_t>(row)]));
    }
    tags_ = std::move(kept);
    Update();
}

void TFrameCategorySelector::TagsListClick() {
    btDelTag_->setEnabled(!tagsList_->selectedItems().isEmpty());
}
