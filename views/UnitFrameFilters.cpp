/*
 * Runs a bar of filter buttons with a search box and tells its owner when to rebuild. A
 * dimension's tag indexes its button, its menu and its on_ flag. What is chosen and whether it
 * filters are kept apart: the flag can go off while the choice stays. Clicks, menu choices and
 * search text end in NotifyOwner, which posts a message only between Attach and Detach; the owner
 * then reads the getters. Attach has to precede Localize and supplies the data base the menus
 * read. With a results list set, keys in the search box lead on into its rows.
 */
#include "UnitFrameFilters.h"

#include "CategoryPicker.h"
#include "CategorySource.h"
#include "DataBase.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "PanelLayout.h"
#include "QtStrings.h"
#include "RowSelection.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "TabOrder.h"
#include "ToolBarOverflow.h"
#include "Transactionstreeutils.h"
#include "UnitSelectAccount.h"
#include "VirtualTree.h"

#include <QActionGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {

// The images of the bar's own list, by index.
const char* const kImageNames[] = {
    "user-home-symbolic",                // 0 account
    "folder-symbolic",                   // 1 category
    "system-users-symbolic",             // 2 family member
    "avatar-default-symbolic",           // 3 payee
    "applications-engineering-symbolic", // 4 project
    "bookmark-new-symbolic",             // 5 tag
    "starred-symbolic",                  // 6 checked
    "non-starred-symbolic",              // 7 unchecked
    "dialog-question-symbolic",          // 8 uncleared
    "object-select-symbolic",            // 9 cleared
    "security-high-symbolic",            // 10 reconciled
    "go-bottom-symbolic",                // 11 very low
    "go-down-symbolic",                  // 12 low
    "format-justify-fill-symbolic",      // 13 medium
    "go-up-symbolic",                    // 14 hi
    "go-top-symbolic",                   // 15 very hi
    "process-stop-symbolic",             // 16 failed
    "media-playback-start-symbolic",     // 17 in progress
    "emblem-ok-symbolic",                // 18 completed
};

// Button name, hint in the form and image at start, by Tag.
struct ButtonInfo {
    const char* name;
    const char* menu;
    const char* hint;
    // An index into kImageNames, which fills ToolBarImages in the same order.
    int image;
};
// A row's position is its tag, so the rows have to stay in the order of the dimension constants:
// the constructor uses the index for the menu, the button and the click handler alike.
const ButtonInfo kButtons[TFrameFilters::kDimensionCount] = {
    {"BtAccount", "AccountsMenu", "Account", 0},
    {"BtCategory", "CategoriesMenu", "Category", 1},
    {"BtFamily", "FamilyMenu", "Family member", 2},
    {"BtPayee", "PayeeMenu", "Payee", 3},
    {"BtProject", "ProjectsMenu", "Project", 4},
    {"BtTag", "TagsMenu", "Tag", 5},
    {"BtFavorites", "FavoritesMenu", "", 6},
    {"BtPriority", "PriorityMenu", "Priority", 13},
    {"BtTransactionStatus", "TransactionStatusMenu", "Status", 9},
    {"BtEventStatus", "EventStatusMenu", "Status", 17},
    {"BtLoanStatus", "LoanStatusMenu", "Status", 17},
};

// The image of a value dimension's checked item.
int ValueImage(int dimension, int value) {
    // Each base is the index of the dimension's first image, so the images of one dimension must
    // stay together and in value order. Priority 3 gives 11 + 3 = 14, "go-up-symbolic"; loan
    // status falls to the default, where 1 gives 18, the image event status 2 also uses.
    switch (dimension) {
    case TFrameFilters::kFavorites:
        return 6 + value;
    case TFrameFilters::kPriority:
        return 11 + value;
    case TFrameFilters::kTransactionStatus:
        return 8 + value;
    case TFrameFilters::kEventStatus:
        return 16 + value;
    default:
        return 17 + value;
    }
}

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

} // namespace

TFrameFilters::TFrameFilters(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameFilters1"));
    receiver_ = panellayout::NewReceiver(this, &TFrameFilters::HandleMessage);
    // The images come before the buttons and the value menus, which take theirs from this list.
    ToolBarImages = std::make_unique<ImageList>(QSize(16, 16));
    for (const char* name : kImageNames)
        ToolBarImages->Add(SymbolicIcon(QString::fromLatin1(name)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FiltersToolBar = new QToolBar(Panel1);
    FiltersToolBar->setObjectName(QStringLiteral("FiltersToolBar"));
    FiltersToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FiltersToolBar->setIconSize(QSize(16, 16));
    panelLayout->addWidget(FiltersToolBar, 0, Qt::AlignLeft);
    panelLayout->addStretch(1);
    layout->addWidget(Panel1, 1);

    for (int tag = 0; tag < kDimensionCount; ++tag) {
        const ButtonInfo& info = kButtons[tag];
        QMenu* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(info.menu));
        Menus[static_cast<std::size_t>(tag)] = menu;
        auto* button = new QToolButton(FiltersToolBar);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setCheckable(true);
        button->setMinimumHeight(30);
        button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        button->setMenu(menu);
        button->setToolTip(QString::fromLatin1(info.hint));
        SetTag(*button, tag);
        SetButtonImage(*button, *ToolBarImages, info.image);
        // The button's own check state follows the flags only; a click asks for a toggle.
        connect(button, &QToolButton::clicked, this, [this, tag, button] {
            // Qt has flipped a checkable button by the time it emits clicked, so the flag's state
            // is put back here; ToggleDimension then changes flag and button together.
            button->setChecked(on_[static_cast<std::size_t>(tag)]);
            BtFilterClick(tag);
        });
        Buttons[static_cast<std::size_t>(tag)] = button;
        FiltersToolBar->addWidget(button);
    }
    ListHiddenButtonsInOverflow(*FiltersToolBar);
    // These five menus are built when they open, whereas the accounts menu is built in Refresh and
    // the value menus once, below.
    for (int dimension = kCategory; dimension <= kTag; ++dimension)
        connect(Menus[static_cast<std::size_t>(dimension)], &QMenu::aboutToShow, this,
                [this, dimension] { BuildKindMenu(dimension); });
    // The last argument is the value checked at start, and the image in kButtons has to agree with
    // it: priority starts at 2, and 11 + 2 = 13 is the image in its row.
    BuildValueMenu(kFavorites, {{"BtFavoritesChecked", 0}, {"BtFavoritesUnchecked", 1}}, 0);
    BuildValueMenu(kPriority, {{"BtVeryLow", 0}, {"BtLow", 1}, {"BtMedium", 2}, {"BtHi", 3}, {"BtVeryHi", 4}},
                   2);
    BuildValueMenu(kTransactionStatus, {{"BtUncleared", 0}, {"BtCleared", 1}, {"BtReconciled", 2}}, 1);
    BuildValueMenu(kEventStatus, {{"BtFailed", 0}, {"BtInProgress", 1}, {"BtCompleted", 2}}, 1);
    BuildValueMenu(kLoanStatus, {{"BtLoanInProgress", 0}, {"BtLoanCompleted", 1}}, 0);

    RightPanel = new QWidget(this);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->setMinimumWidth(150);
    RightPanel->setFocusPolicy(Qt::ClickFocus);
    auto* rightLayout = new QHBoxLayout(RightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    EdSearch = new QLineEdit(RightPanel);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    // Click focus keeps the box out of the Tab order: it is entered with the mouse or by a
    // setFocus call.
    EdSearch->setFocusPolicy(Qt::ClickFocus);
    EdSearch->setPlaceholderText(QStringLiteral("Search"));
    SearchGlyph =
        EdSearch->addAction(SymbolicIcon(QStringLiteral("edit-find-symbolic")), QLineEdit::LeadingPosition);
    SearchGlyph->setVisible(false);
    ClearButton =
        EdSearch->addAction(SymbolicIcon(QStringLiteral("edit-clear-symbolic")), QLineEdit::TrailingPosition);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    ClearButton->setVisible(false);
    rightLayout->addWidget(EdSearch);
    layout->addWidget(RightPanel);

    SearchTimer = new QTimer(this);
    SearchTimer->setObjectName(QStringLiteral("SearchTimer"));
    SearchTimer->setInterval(kSearchDelayMs);
    // A single shot that each edit restarts, so the owner is told once after a pause in typing and
    // not for each letter.
    SearchTimer->setSingleShot(true);
    connect(SearchTimer, &QTimer::timeout, this, [this] { SearchTimerTimer(); });
    connect(EdSearch, &QLineEdit::textChanged, this, [this] { EdSearchChange(); });
    // The filter sees Tab, Enter and Down before the line edit does.
    EdSearch->installEventFilter(this);
    connect(ClearButton, &QAction::triggered, this, [this] { EdSearchRightButtonClick(); });

    // Both caption arrays are indexed by dimension from kAccount to kTag, so their order is fixed.
    // These English texts stand until Localize replaces them.
    baseCaptions_ = {QStringLiteral("Accounts"), QStringLiteral("Categories"), QStringLiteral("Family"),
                     QStringLiteral("Payee"),    QStringLiteral("Projects"),   QStringLiteral("Tags")};
    firstItemCaptions_ = {QStringLiteral("Select accounts..."),      QStringLiteral("Select category..."),
                          QStringLiteral("Select family member..."), QStringLiteral("Select payee..."),
                          QStringLiteral("Select project..."),       QStringLiteral("Select tags")};
    for (int dimension = kAccount; dimension <= kTag; ++dimension)
        Buttons[static_cast<std::size_t>(dimension)]->setText(
            baseCaptions_[static_cast<std::size_t>(dimension)]);
}

TFrameFilters::~TFrameFilters() {
    // Stops messages from reaching HandleMessage once the members begin to go.
    receiver_->Detach();
}

WindowHandle TFrameFilters::Handle() {
    return receiver_->Handle();
}

void TFrameFilters::BuildValueMenu(int dimension, const std::vector<std::pair<const char*, int>>& items,
                                   int checkedTag) {
    QMenu& menu = *Menus[static_cast<std::size_t>(dimension)];
    // The group belongs to the menu and goes with it. Being exclusive, it keeps one item checked,
    // on which CheckedValue relies.
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const auto& [name, value] : items) {
        QAction* item = menu.addAction(QString::fromLatin1(name));
        item->setObjectName(QString::fromLatin1(name));
        item->setCheckable(true);
        item->setChecked(value == checkedTag);
        item->setIcon(ToolBarImages->Icon(ValueImage(dimension, value)));
        // Shown in the menu the icon would take the place of the radio mark; the button shows it.
        item->setIconVisibleInMenu(false);
        SetTag(*item, value);
        group->addAction(item);
        // Qt emits triggered for an item that is already checked as well, so choosing the current
        // value again still switches the dimension on.
        connect(item, &QAction::triggered, this,
                [this, dimension, value = value] { ChooseValue(dimension, value); });
    }
}

void TFrameFilters::Attach(const WindowHandle& owner, const std::string& section, std::uint64_t categoryKind,
                           const TFilterFrameParts& parts) {
    // To change the owner, the section or the visible parts, the bar has to be detached first.
    if (attached_) return;
    owner_ = owner;
    section_ = section;
    db_ = GetDataBase();
    icons_ = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    categoryKind_ = categoryKind;
    // QToolBar hides a widget through its action; the visibility of the buttons goes there.
    auto show = [this](int tag, bool shown) {
        for (QAction* action : FiltersToolBar->actions())
            if (FiltersToolBar->widgetForAction(action) == Buttons[static_cast<std::size_t>(tag)])
                action->setVisible(shown);
    };
    show(kAccount, parts.account);
    show(kFavorites, parts.favorites);
    show(kPriority, parts.priority);
    show(kTransactionStatus, parts.transactionStatus);
    show(kEventStatus, parts.eventStatus);
    show(kLoanStatus, parts.loanStatus);
    // Category, family, payee, project and tag share one switch.
    for (int tag = kCategory; tag <= kTag; ++tag)
        show(tag, parts.dictionaries);
    RightPanel->setVisible(parts.search);
    SearchGlyph->setVisible(true);
    // Choices made before stay in place and in the captions, but none of them filters until its
    // button is switched on again.
    on_.fill(false);
    // The choices outlive a detach; the file opened since, or the user logged in since, may not
    // show them all.
    KeepVisibleSelections();
    SetButtonsDown();
    attached_ = true;
}

void TFrameFilters::KeepVisibleSelections() {
    // Without a data base nothing can be judged, so the choices are kept.
    if (db_ == nullptr) return;
    const auto goneAccount = [this](std::uint64_t id) {
        const tavix::TBaseEntry* entry = db_->FindEntry(id, tavix::kTableGeneral);
        return entry == nullptr || entry->header.typeCode != tavix::kTypeAccount || db_->IsAccountHidden(id);
    };
    // A dimension whose whole choice went would filter by nothing: it is switched off.
    if (std::erase_if(accounts_, goneAccount) > 0 && accounts_.empty()) on_[kAccount] = false;
    const auto gone = [this](std::uint64_t id) {
        const tavix::TBaseEntry* entry = db_->FindEntry(id, tavix::kTableGeneral);
        return entry == nullptr || entry->header.typeCode != tavix::kTypeCategory ||
               db_->IsCategoryHidden(id);
    };
    for (int dimension = kCategory; dimension <= kTag; ++dimension) {
        // Never null here, as SelectionOf knows each dimension from kCategory to kTag.
        std::vector<std::uint64_t>& selection = *SelectionOf(dimension);
        if (std::erase_if(selection, gone) > 0 && selection.empty())
            on_[static_cast<std::size_t>(dimension)] = false;
    }
    // The choices put aside for other category kinds are cleaned too, or SetCategoryKind would
    // bring a gone id back. The flag is left alone, since it belongs to the kind in use.
    for (auto& [kind, selection] : savedCategories_)
        std::erase_if(selection, gone);
}

void TFrameFilters::Detach() {
    // The choices are kept for the next Attach. With attached_ false, a search timer still running
    // ends in NotifyOwner without a message.
    owner_.clear();
    db_ = nullptr;
    icons_ = nullptr;
    attached_ = false;
}

void TFrameFilters::Localize() {
    if (!attached_) return;
    const std::pair<QString, QString> texts[kDimensionCount] = {
        {Text(1005, u"Accounts"), Text(1005, u"Accounts")},
        {Text(1007, u"Categories"), Text(1007, u"Categories")},
        {Text(1070, u"Family"), Text(7005, u"Family members")},
        {Text(33004, u"Payee"), Text(33004, u"Payee")},
        {Text(57, u"Projects"), Text(57, u"Projects")},
        {Text(408, u"Tags"), Text(408, u"Tags")},
        {QString(), QString()},
        {Text(428, u"Priority"), Text(428, u"Priority")},
        {Text(414, u"Status"), Text(2065, u"Transaction status")},
        {Text(414, u"Status"), Text(414, u"Status")},
        {Text(414, u"Status"), Text(414, u"Status")},
    };
    for (int tag = 0; tag < kDimensionCount; ++tag) {
        // The favorites button takes its caption from a custom field of the data base, below, and
        // not from the text table.
        if (tag == kFavorites) continue;
        Buttons[static_cast<std::size_t>(tag)]->setText(texts[tag].first);
        Buttons[static_cast<std::size_t>(tag)]->setToolTip(texts[tag].second);
        // UpdateCaptions needs the plain caption later, when it adds a count to it or goes back to
        // it after a choice is emptied.
        if (tag <= kTag) baseCaptions_[static_cast<std::size_t>(tag)] = texts[tag].first;
    }
    if (db_ != nullptr) {
        const QString field = ToQString(db_->GetCustomFieldName(1));
        Buttons[kFavorites]->setText(field);
        Buttons[kFavorites]->setToolTip(field);
    }
    firstItemCaptions_ = {Text(21021, u"Select accounts..."),     Text(2020, u"Select category..."),
                          Text(2021, u"Select family member..."), Text(2068, u"Select payee..."),
                          Text(2073, u"Select project..."),       Text(2022, u"Select tags")};
    const std::pair<const char*, QString> values[] = {
        {"BtUncleared", Text(2066, u"Uncleared")},
        {"BtCleared", Text(2050, u"Cleared")},
        {"BtReconciled", Text(2067, u"Reconciled")},
        {"BtFavoritesChecked", Text(23028, u"Checked")},
        {"BtFavoritesUnchecked", Text(23029, u"Unchecked")},
        {"BtFailed", Text(34006, u"Failed")},
        {"BtInProgress", Text(34007, u"In progress")},
        {"BtCompleted", Text(34005, u"Completed")},
        {"BtLoanInProgress", Text(34007, u"In progress")},
        {"BtLoanCompleted", Text(34005, u"Completed")},
        {"BtVeryLow", Text(34008, u"Very low")},
        {"BtLow", Text(34009, u"Low")},
        {"BtMedium", Text(34010, u"Medium")},
        {"BtHi", Text(34011, u"Hi")},
        {"BtVeryHi", Text(34012, u"Very hi")},
    };
    // Items are found by name over all menus, so a name must not occur in two of them with
    // different texts. The loan items have names of their own beside BtInProgress and BtCompleted.
    for (const auto& [name, caption] : values)
        for (QMenu* menu : Menus)
            if (QAction* item = FindMenuItemByName(*menu, QString::fromLatin1(name)); item != nullptr)
                item->setText(caption);
    EdSearch->setPlaceholderText(Text(23013, u"Search"));
    // Puts names and counts back on the first six buttons, whose texts were just set to the plain
    // captions.
    UpdateCaptions();
}

void TFrameFilters::Refresh() {
    // A synchronisation or an undo may have closed a chosen entry to the user since the bar was
    // attached: its name leaves the caption and its id the query, as at a change of user.
    if (db_ != nullptr && db_->IsOpen()) {
        KeepVisibleSelections();
        // KeepVisibleSelections may have switched flags off; the buttons have to follow.
        SetButtonsDown();
    }
    if (db_ != nullptr) {
        const QString field = ToQString(db_->GetCustomFieldName(1));
        Buttons[kFavorites]->setText(field);
        Buttons[kFavorites]->setToolTip(field);
    }
    // Comes after the clean-up above and also empties the tag maps of the kind menus, which are
    // filled again when those open.
    BuildAccountsMenu();
    UpdateCaptions();
    Panel1Resize();
}

void TFrameFilters::SetCategoryKind(std::uint64_t categoryKind, const TFilterKindParts& parts) {
    if (categoryKind != categoryKind_) {
        // Each category kind keeps its own choice. Going from kind A with {12} to B stores {12}
        // under A and takes up what B had, an empty choice on the first visit; going back to A
        // restores {12}.
        savedCategories_[categoryKind_] = categories_;
        categories_ = savedCategories_[categoryKind];
        categoryKind_ = categoryKind;
        // The tags in this map lead to categories of the previous kind.
        menuMaps_[kCategory].clear();
    }
    // Accounts, the dictionaries and the loan status are not touched here and keep the visibility
    // Attach gave them.
    for (QAction* action : FiltersToolBar->actions()) {
        QWidget* button = FiltersToolBar->widgetForAction(action);
        if (button == Buttons[kFavorites]) action->setVisible(parts.favorites);
        if (button == Buttons[kPriority]) action->setVisible(parts.priority);
        if (button == Buttons[kTransactionStatus]) action->setVisible(parts.transactionStatus);
        if (button == Buttons[kEventStatus]) action->setVisible(parts.eventStatus);
    }
    Refresh();
}

// ---- Getters ----

void TFrameFilters::GetAccounts(std::set<std::uint64_t>& ids) const {
    // An empty set stands for a dimension that is off as well as for one with nothing chosen;
    // IsFilterOn tells the two apart. The getters for the other ids follow the same rule.
    ids = on_[kAccount] ? accounts_ : std::set<std::uint64_t>{};
}

std::vector<std::uint64_t>* TFrameFilters::SelectionOf(int dimension) {
    // The cast is valid because this overload runs on a non-const object; it saves a second copy
    // of the switch.
    return const_cast<std::vector<std::uint64_t>*>(std::as_const(*this).SelectionOf(dimension));
}

const std::vector<std::uint64_t>* TFrameFilters::SelectionOf(int dimension) const {
    switch (dimension) {
    case kCategory:
        return &categories_;
    case kFamily:
        return &family_;
    case kPayee:
        return &payees_;
    case kProject:
        return &projects_;
    case kTag:
        return &tags_;
    // Accounts are kept in a set of their own and value dimensions have no ids, so both give null;
    // callers must not dereference the result for them.
    default:
        return nullptr;
    }
}

void TFrameFilters::GetCategories(std::vector<std::uint64_t>& ids) const {
    ids = on_[kCategory] ? categories_ : std::vector<std::uint64_t>{};
}
void TFrameFilters::GetFamilyMembers(std::vector<std::uint64_t>& ids) const {
    ids = on_[kFamily] ? family_ : std::vector<std::uint64_t>{};
}
void TFrameFilters::GetPayees(std::vector<std::uint64_t>& ids) const {
    ids = on_[kPayee] ? payees_ : std::vector<std::uint64_t>{};
}
void TFrameFilters::GetProjects(std::vector<std::uint64_t>& ids) const {
    ids = on_[kProject] ? projects_ : std::vector<std::uint64_t>{};
}
void TFrameFilters::GetTags(std::vector<std::uint64_t>& ids) const {
    ids = on_[kTag] ? tags_ : std::vector<std::uint64_t>{};
}

bool TFrameFilters::IsFilterOn(int tag) const {
    // The range is tested before the index is used, so an unknown tag counts as off.
    return tag >= 0 && tag < kDimensionCount && on_[static_cast<std::size_t>(tag)];
}

int TFrameFilters::CheckedValue(int dimension) const {
    // The answer does not depend on the on_ flag: priority gives its checked value, 2 at start,
    // even while it filters nothing. Callers pair it with IsFilterOn.
    for (QAction* item : Menus[static_cast<std::size_t>(dimension)]->actions())
        if (item->isChecked()) return TagOf(*item);
    return 0;
}

bool TFrameFilters::IsFavoriteChecked() const {
    return CheckedValue(kFavorites) == 0;
}
int TFrameFilters::GetPriority() const {
    return CheckedValue(kPriority);
}
int TFrameFilters::GetTransactionStatus() const {
    return CheckedValue(kTransactionStatus);
}
int TFrameFilters::GetEventStatus() const {
    return CheckedValue(kEventStatus);
}
bool TFrameFilters::IsLoanCompleted() const {
    return CheckedValue(kLoanStatus) == 1;
}
QString TFrameFilters::GetSearchText() const {
    return EdSearch->text();
}

void TFrameFilters::NotifyOwner() {
    // Posting leaves the rebuild to the owner's message handling, outside the click or key in
    // progress.
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

// ---- Dimensions ----

std::int64_t TFrameFilters::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // Lets a dimension be switched by message, with its tag in lParam.
    if (message == FrameMessage::ToggleDimension) ToggleDimension(lParam);
    return 0;
}

void TFrameFilters::BtFilterClick(int tag) {
    // After the click has finished, as the buttons' own state settles first.
    QTimer::singleShot(0, this, [this, tag] { ToggleDimension(tag); });
}

void TFrameFilters::ToggleDimension(std::int64_t tag) {
    // The tag may come straight from a message, so it is tested at its full width before the cast.
    // A tag out of range flips nothing.
    if (tag >= 0 && tag < kDimensionCount)
        on_[static_cast<std::size_t>(tag)] = !on_[static_cast<std::size_t>(tag)];
    SetButtonsDown();
    NotifyOwner();
}

void TFrameFilters::SetButtonsDown() {
    // The flags are the source and the buttons follow. setChecked does not emit clicked, so this
    // cannot start another toggle.
    for (int tag = 0; tag < kDimensionCount; ++tag)
        Buttons[static_cast<std::size_t>(tag)]->setChecked(on_[static_cast<std::size_t>(tag)]);
}

void TFrameFilters::ChooseValue(int dimension, int value) {
    // Checking an item from code does not emit triggered, so this loop does not call ChooseValue
    // again.
    for (QAction* item : Menus[static_cast<std::size_t>(dimension)]->actions())
        item->setChecked(TagOf(*item) == value);
    SetButtonImage(*Buttons[static_cast<std::size_t>(dimension)], *ToolBarImages,
                   ValueImage(dimension, value));
    // Choosing a value also switches its filter on, without a second click on the button.
    on_[static_cast<std::size_t>(dimension)] = true;
    SetButtonsDown();
    NotifyOwner();
}

// Selects which entries a dimension's menu and picker offer. Only the category kind can change
// while the bar runs; 0 is the answer for dimensions without a kind.
std::uint64_t TFrameFilters::KindOf(int dimension) const {
    switch (dimension) {
    case kCategory:
        return categoryKind_;
    case kFamily:
        return 6;
    case kPayee:
        return 7;
    case kProject:
        return 11;
    case kTag:
        return 5;
    default:
        return 0;
    }
}

void TFrameFilters::BuildAccountsMenu() {
    QMenu& menu = *Menus[kAccount];
    menuMaps_[kAccount].clear();
    ClearMenu(menu);
    // An old tag must not lead to an id from before the refresh; BuildKindMenu fills these maps
    // anew.
    for (int dimension = kCategory; dimension <= kTag; ++dimension)
        menuMaps_[static_cast<std::size_t>(dimension)].clear();
    // Without a data base the menu is left empty, with no item to open the picker either.
    if (db_ == nullptr) return;
    std::vector<tavix::TAccount> rows;
    db_->QueryAccounts(rows, 0, false, tavix::ADate::Today());
    const MenuClickHandler onClick = [this](QAction& item) { DimensionMenuItemClick(kAccount, item); };
    AddMenuItem(menu, QStringLiteral("BtSelectAccounts"), firstItemCaptions_[kAccount], 0, onClick);
    AddMenuSeparator(menu, QStringLiteral("AccMenu_Separator"));
    // Tags start at 1 because "Select accounts..." has 0, which is never put in the map. The third
    // account gets tag 3, and menuMaps_[kAccount][3] holds its id.
    int tag = 1;
    for (const tavix::TAccount& account : rows) {
        QAction* item = AddMenuItem(menu, QStringLiteral("Account_Item") + QString::number(account.header.id),
                                    ToQString(account.name), tag, onClick);
        if (icons_ != nullptr) item->setIcon(icons_->Icon(account.icon));
        menuMaps_[kAccount][tag] = account.header.id;
        ++tag;
    }
}

void TFrameFilters::BuildKindMenu(int dimension) {
    if (db_ == nullptr) return;
    const TDataBaseCategorySource source(db_);
    // Fills the tag map along with the menu, so that DimensionMenuItemClick can get from an item
    // back to its id. The source object lives only for this call.
    BuildCategoryMenu(
        false, source, KindOf(dimension), *Menus[static_cast<std::size_t>(dimension)],
        [this, dimension](QAction& item) { DimensionMenuItemClick(dimension, item); },
        firstItemCaptions_[static_cast<std::size_t>(dimension)],
        menuMaps_[static_cast<std::size_t>(dimension)], icons_);
}

void TFrameFilters::DimensionMenuItemClick(int dimension, QAction& item) {
    // An item that opens a submenu is no choice in itself.
    if (item.menu() != nullptr) return;
    const CategoryTagMap& map = menuMaps_[static_cast<std::size_t>(dimension)];
    const auto found = map.find(TagOf(item));
    // The "Select..." item has no tag in the map and ends up with id 0, which leads to the picker
    // below.
    const std::uint64_t id = found != map.end() ? found->second : 0;
    bool stored = false;
    // The menu may be older than the data, so the id is looked up again. An entry deleted
    // meanwhile also leads to the picker instead of becoming a filter on nothing.
    if (db_ != nullptr && id != 0) {
        if (dimension == kAccount) {
            const tavix::TBaseEntry* entry = db_->FindEntry(id, tavix::kTableGeneral);
            stored = entry != nullptr && entry->header.typeCode == tavix::kTypeAccount;
        } else {
            stored = TDataBaseCategorySource(db_).FindCategory(id).has_value();
        }
    }
    if (dimension == kAccount) {
        if (stored) {
            // A click on an entry replaces the whole choice: {3, 5} becomes {8}. Several entries
            // can be chosen only in the picker.
            accounts_ = {id};
        } else {
            // The picker works on a copy, so cancelling it leaves the choice as it was.
            std::set<std::uint64_t> chosen = accounts_;
            TFormSelectAccount picker(this);
            if (picker.Execute(chosen)) accounts_ = chosen;
        }
    } else {
        std::vector<std::uint64_t>& selection = *SelectionOf(dimension);
        if (stored) {
            selection = {id};
        } else if (auto picker = MakeCategoryPicker(this); picker != nullptr) {
            std::vector<std::uint64_t> chosen = selection;
            if (picker->SelectMany(chosen, KindOf(dimension))) selection = chosen;
        }
    }
    UpdateCaptions();
    // Choosing something switches the filter on. A cancelled picker comes this way too, so a
    // choice kept from before is switched on as well.
    const bool empty = dimension == kAccount ? accounts_.empty() : SelectionOf(dimension)->empty();
    if (!empty) {
        on_[static_cast<std::size_t>(dimension)] = true;
        SetButtonsDown();
    }
    // A choice emptied while its filter is on still has to be reported, as the query changes; with
    // the filter off and nothing chosen there is nothing to tell.
    if (on_[static_cast<std::size_t>(dimension)]) NotifyOwner();
}

void TFrameFilters::UpdateCaptions() {
    for (int dimension = kAccount; dimension <= kTag; ++dimension) {
        const QString& base = baseCaptions_[static_cast<std::size_t>(dimension)];
        std::size_t count = 0;
        std::uint64_t first = 0;
        if (dimension == kAccount) {
            count = accounts_.size();
            if (count > 0) first = *accounts_.begin();
        } else {
            const std::vector<std::uint64_t>& selection = *SelectionOf(dimension);
            count = selection.size();
            if (count > 0) first = selection.front();
        }
        // For payees: none chosen shows "Payee", one shows its name, three show "Payee (3)". A
        // single choice without a data base keeps the plain caption, as the name cannot be read.
        QString caption = base;
        if (count == 1 && db_ != nullptr)
            caption =
                ToQString(dimension == kAccount ? db_->GetAccountName(first) : db_->GetCategoryName(first));
        else if (count >= 2)
            caption = base + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
        Buttons[static_cast<std::size_t>(dimension)]->setText(caption);
    }
    // New captions change the width the buttons need.
    Panel1Resize();
}

void TFrameFilters::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel1Resize();
}

void TFrameFilters::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A bar sized while hidden was given its width before it could fit its captions to it.
    Panel1Resize();
}

void TFrameFilters::Panel1Resize() {
    // A bar that is not on screen has no width to fit into yet.
    if (!Panel1->isVisible()) return;
    if (captionsShown_) {
        // Measured only while the captions are shown, since the icons alone would give a smaller
        // width. The last value is kept to decide when the captions fit again.
        captionsWidth_ = FiltersToolBar->sizeHint().width();
        if (captionsWidth_ > Panel1->width()) {
            captionsShown_ = false;
            for (QToolButton* button : Buttons)
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    } else if (Panel1->width() > captionsWidth_ + 10) {
        captionsShown_ = true;
        for (QToolButton* button : Buttons)
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

// ---- Search box ----

void TFrameFilters::EdSearchChange() {
    SearchTimer->stop();
    // Text waits for the pause in typing, while an emptied box is reported at once, so the full
    // list comes back without delay.
    if (!EdSearch->text().isEmpty()) {
        ClearButton->setVisible(true);
        SearchTimer->start();
    } else {
        ClearButton->setVisible(false);
        NotifyOwner();
    }
}

void TFrameFilters::SearchTimerTimer() {
    // SearchNow calls this before the timer has run out; without the stop the owner would be told
    // a second time.
    SearchTimer->stop();
    NotifyOwner();
}

void TFrameFilters::EdSearchRightButtonClick() {
    // Emptying the box tells the owner already; the owner hears of it once.
    EdSearch->clear();
    // Takes the focus out of the search box, onto a panel that does nothing with it.
    RightPanel->setFocus();
}

void TFrameFilters::SetResultsList(QWidget* list) {
    resultsList_ = list;
    // Tab goes from the bar on to the list it stands over, as Down from its search box does.
    if (list != nullptr) PutTabOrderBefore(*this, *list);
    // The "»" button, which takes the focus only once shown, stays after the buttons.
    ListHiddenButtonsInOverflow(*FiltersToolBar);
    auto* tree = qobject_cast<TVirtualDrawTree*>(list);
    // Any other widget can still take the focus on Down, but has no rows to choose a hit from.
    if (tree == nullptr) return;
    tree->installEventFilter(this);
    // The list ends every rebuild with a reset and then puts back its rows' marks and focus.
    connect(tree->model(), &QAbstractItemModel::modelReset, this, [this] {
        // The request is taken out as it is read, so it serves one rebuild; later ones, after an
        // edit for instance, leave the user's row alone.
        const AfterRebuild after = std::exchange(afterRebuild_, AfterRebuild::Nothing);
        if (after == AfterRebuild::Nothing) return;
        // Once the list has put back its marks and focus; a key that reaches the list before then
        // (Enter typed right after Tab) takes the hit first.
        focusAfterRebuild_ = after;
        QTimer::singleShot(0, this, [this] { FocusAfterRebuild(); });
    });
}

void TFrameFilters::SearchNow() {
    // An idle timer means the text has been reported already, so Enter pressed again causes no
    // further rebuild.
    if (!SearchTimer->isActive()) return;
    SearchTimerTimer();
}

void TFrameFilters::MoveIntoResults() {
    QWidget* list = resultsList_.data();
    if (list == nullptr || !list->isVisible() || !list->isEnabled()) return;
    // Has to be read before SearchNow, which stops the timer.
    const bool waiting = SearchTimer->isActive();
    SearchNow();
    // The Tab reason makes eventFilter treat this like tabbing in, so a list without a current row
    // gets one at once.
    list->setFocus(Qt::TabFocusReason);
    const bool afterRebuild = waiting && qobject_cast<TVirtualDrawTree*>(list) != nullptr;
    // Set after SearchNow has posted its message, so this relies on the rebuild coming later. With
    // no search waiting it also drops an older request, and the present rows are used straight
    // away.
    afterRebuild_ = afterRebuild ? AfterRebuild::FirstHit : AfterRebuild::Nothing;
    if (!afterRebuild) FocusFirstHit();
}

// The first entry row, its groups opened, so that Enter edits it and Down goes on to the next hit;
// section and group rows are no hits. A list that shows no entry keeps its current row.
void TFrameFilters::FocusFirstHit() {
    auto* tree = qobject_cast<TVirtualDrawTree*>(resultsList_.data());
    // The user may have moved elsewhere while the rebuild was on its way; the row changes only if
    // the list is still the focus widget of its window.
    if (tree == nullptr || tree->window()->focusWidget() != tree) return;
    if (TVTNode* first = FirstEntryRow(tree->Nodes())) tree->FocusNode(first);
}

void TFrameFilters::FocusAfterRebuild() {
    // Both the queued call and an early key come here. The first one takes the request and the
    // other finds Nothing, so the row is not moved twice.
    const AfterRebuild after = std::exchange(focusAfterRebuild_, AfterRebuild::Nothing);
    if (after == AfterRebuild::FirstHit)
        FocusFirstHit();
    else if (after == AfterRebuild::FirstHitIfNone)
        FocusFirstHitIfNone();
}

void TFrameFilters::FocusFirstHitIfNone() {
    auto* tree = qobject_cast<TVirtualDrawTree*>(resultsList_.data());
    // A row counts as present only if the view has a current index and the tree a focused node; a
    // list lacking either goes on to the first hit.
    if (tree == nullptr || (tree->currentIndex().isValid() && tree->Nodes().Focused() != nullptr)) return;
    FocusFirstHit();
}

bool TFrameFilters::eventFilter(QObject* watched, QEvent* event) {
    if (watched == resultsList_.data()) {
        // The key got here before the queued call. Moving the row first makes the key act on the
        // hit; ShortcutOverride is included because Qt sends it ahead of the key press, when a
        // shortcut such as Enter is decided.
        if (focusAfterRebuild_ != AfterRebuild::Nothing &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
            FocusAfterRebuild();
        // Tabbed into with no current row, the view would make its first row current: a section
        // heading, often one the search left empty. The first hit is the row to act on.
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) FocusFirstHitIfNone();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != EdSearch ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries the keypad modifier, which would otherwise make it fail the
    // test for no modifiers.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Only the key press counts, since the same Tab may arrive first as a ShortcutOverride.
    if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier && event->type() == QEvent::KeyPress) {
        // Tab goes on to the list as ever, but the search typed so far is shown there now; should
        // it take away the row the user had, the first hit takes the keys once it is shown.
        if (SearchTimer->isActive() && qobject_cast<TVirtualDrawTree*>(resultsList_.data()) != nullptr) {
            SearchNow();
            afterRebuild_ = AfterRebuild::FirstHitIfNone;
        }
        // The event goes on unconsumed, so Qt itself moves the focus.
        return QWidget::eventFilter(watched, event);
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool down = key->key() == Qt::Key_Down;
    // Enter or Down with Shift, Ctrl or Alt is left to the box and the window.
    if (modifiers != Qt::NoModifier || (!enter && !down)) return QWidget::eventFilter(watched, event);
    // Enter belongs to the box, not to the window's Edit command, which would open the focused
    // entry while the user is still searching.
    event->accept();
    // Accepting the override makes Qt send the key as an ordinary press instead of running a
    // shortcut; the work is done when that press comes through here.
    if (event->type() == QEvent::ShortcutOverride) return false;
    if (enter)
        SearchNow();
    else
        MoveIntoResults();
    // The press is used up, so the line edit does not handle it as well.
    return true;
}
