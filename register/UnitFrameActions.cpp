/*
 * Builds a column of buttons with menus for batch edits and tells the owner window which edit was
 * picked. A choice is first stored in the Chosen fields or as the checked item of a menu; then
 * PostAction posts a message carrying just the action code, and ChosenValues gathers the stored
 * choices into one record. Nothing is posted before Attach supplies the owner and the database.
 * Localize sets the captions and Refresh brings in what comes from the database: field names,
 * users and categories. Localize should come first, as Refresh copies a menu text that it sets.
 */
#include "UnitFrameActions.h"

#include "DataBase.h"
#include "Localizationkit.h"
#include "Settingsstorage.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return QString::fromStdU16String(Translate(id, fallback));
}

// The kind ids of the dictionaries of the Categorize menu, by its item tags.
constexpr std::uint64_t kDictionaryKinds[] = {0, 6, 7, 11, 5};

} // namespace

// The order of the steps matters in parts: the menus must exist before they are set on their
// buttons, and the buttons and the two toggles before UpdateButtonsVisibility touches them. The
// frame is the Qt parent of the buttons and menus, so they are deleted with it.
TFrameActions::TFrameActions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameActions1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Each call appends to the layout, so the order of the calls below is the order on screen from
    // top to bottom.
    const auto button = [&](const char* name, const QString& caption) {
        auto* created = new QToolButton(this);
        created->setObjectName(QString::fromLatin1(name));
        created->setText(caption);
        created->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        created->setMinimumHeight(26);
        created->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(created);
        return created;
    };
    BtShow = button("BtShow", QStringLiteral("..."));
    BtCategorize = button("BtCategorize", QStringLiteral("Category"));
    BtFavorites = button("BtFavorites", QStringLiteral("Favorites"));
    BtPriority = button("BtPriority", QStringLiteral("Set priority"));
    BtTransactionStatus = button("BtTransactionStatus", QStringLiteral("Set status"));
    BtEventStatus = button("BtEventStatus", QStringLiteral("Set status"));
    BtRename = button("BtRename", QStringLiteral("Rename"));
    BtAccess = button("BtAccess", QStringLiteral("Access"));
    BtHide = button("BtHide", QStringLiteral("^"));
    // The stretch takes up the free height, so the buttons stay together at the top when some of
    // them are hidden.
    layout->addStretch(1);

    // Starts with no item checked (-1), so the first click on the button has to ask for the
    // dictionary. A choice here posts nothing yet: it opens the second menu with the entries of
    // that dictionary, and the action follows from there.
    CategorizeMenu =
        AddRadioMenu("CategorizeMenu",
                     {{"BtCategory", "Category"},
                      {"BtFamily", "Family"},
                      {"BtPayee", "Payee"},
                      {"BtProject", "Project"},
                      {"BtTags", "Tags"}},
                     -1, [this](int) {
                         BuildCategoriesMenu();
                         CategoriesMenu->popup(BtCategorize->mapToGlobal(QPoint(0, BtCategorize->height())));
                     });
    // Left empty here: BuildCategoriesMenu fills it anew before it pops up, because its content
    // depends on the dictionary checked in CategorizeMenu.
    CategoriesMenu = new QMenu(this);
    CategoriesMenu->setObjectName(QStringLiteral("CategoriesMenu"));
    // Has a checked item from the start, as the status and priority menus have, so that a click on
    // the button's face can post without asking. The handlers ignore the tag because
    // FavouriteChecked and its like read it back from the menu.
    FavoritesMenu = AddRadioMenu("FavoritesMenu",
                                 {{"BtFavoritesChecked", "Checked"}, {"BtFavoritesUnchecked", "Unchecked"}},
                                 0, [this](int) { PostAction(kFavourite); });
    TransactionStatusMenu =
        AddRadioMenu("TransactionStatusMenu",
                     {{"BtUncleared", "Uncleared"}, {"BtCleared", "Cleared"}, {"BtReconciled", "Reconciled"}},
                     1, [this](int) { PostAction(kTransactionStatus); });
    EventStatusMenu =
        AddRadioMenu("EventStatusMenu",
                     {{"BtFailed", "Failed"}, {"BtInProgress", "In progress"}, {"BtCompleted", "Completed"}},
                     1, [this](int) { PostAction(kEventStatus); });
    PriorityMenu = AddRadioMenu("PriorityMenu",
                                {{"BtVeryLow", "Very low"},
                                 {"BtLow", "Low"},
                                 {"BtMedium", "Medium"},
                                 {"BtHi", "Hi"},
                                 {"BtVeryHi", "Very hi"}},
                                2, [this](int) { PostAction(kPriority); });
    RenameMenu = AddRadioMenu("RenameMenu",
                              {{"BtName", "Description"},
                               {"BtComment", "Comment"},
                               {"BtCustom1", "Custom1"},
                               {"BtCustom2", "Custom2"}},
                              -1, [this](int) { RunRename(); });
    // The handler reads ROMenu, VisibilityMenu and OwnerMenu through this at the time of the
    // click, so it may be set up before those menus are created below.
    AccessMenu = AddRadioMenu(
        "AccessMenu", {{"BtROStatus", "Access"}, {"BtVisibility", "Visibility"}, {"BtOwner", "Owner"}}, -1,
        [this](int tag) {
            QMenu* next = tag == 0 ? ROMenu : tag == 1 ? VisibilityMenu : OwnerMenu;
            // Changing the owner is left to the user with id 0; for another user, or without a
            // database, the choice opens nothing.
            if (tag == 2 && (db_ == nullptr || db_->currentUser != 0)) return;
            next->popup(BtAccess->mapToGlobal(QPoint(0, BtAccess->height())));
        });
    ROMenu = new QMenu(this);
    ROMenu->setObjectName(QStringLiteral("ROMenu"));
    VisibilityMenu = new QMenu(this);
    VisibilityMenu->setObjectName(QStringLiteral("VisibilityMenu"));
    // Adds an item that is not checkable: it acts at each click and leaves no lasting choice that
    // a later click on the button's face could repeat.
    const auto plain = [this](QMenu* menu, const char* name, const char* caption, int tag,
                              std::function<void(int)> onClick) {
        QAction* item = menu->addAction(QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [onClick, tag] { onClick(tag); });
    };
    // Stores the value before posting, since the message holds just the code. Tag 1 (Read only)
    // gives true and tag 2 (Read and write) gives false; the visibility handler below works the
    // same way.
    const auto readOnly = [this](int tag) {
        ChosenReadOnly = tag == 1;
        PostAction(kReadOnly);
    };
    plain(ROMenu, "BtReadOnly", "Read only", 1, readOnly);
    plain(ROMenu, "BtReadWrite", "Read and write", 2, readOnly);
    const auto hidden = [this](int tag) {
        ChosenHidden = tag == 1;
        PostAction(kHidden);
    };
    plain(VisibilityMenu, "BtHidden", "Hidden", 1, hidden);
    plain(VisibilityMenu, "BtVisible", "Visible", 2, hidden);
    OwnerMenu = new QMenu(this);
    OwnerMenu->setObjectName(QStringLiteral("OwnerMenu"));

    // A face click repeats the checked choice; without one it opens the button's menu.
    const auto popupUnder = [](QToolButton* button, QMenu* menu) {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    };
    BtCategorize->setMenu(CategorizeMenu);
    // With MenuButtonPopup the arrow opens the menu set on the button, while a click on the face
    // emits clicked, which is handled separately.
    BtCategorize->setPopupMode(QToolButton::MenuButtonPopup);
    connect(BtCategorize, &QToolButton::clicked, this, [this, popupUnder] {
        if (CheckedTag(*CategorizeMenu) >= 0) {
            // Rebuilt at each opening, so that the entries are those now in the database for the
            // dictionary checked.
            BuildCategoriesMenu();
            popupUnder(BtCategorize, CategoriesMenu);
        } else {
            popupUnder(BtCategorize, CategorizeMenu);
        }
    });
    // For the buttons whose menus start with a checked item: the face posts the code at once, with
    // no test for a missing choice.
    const auto split = [this](QToolButton* button, QMenu* menu, int code) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(button, &QToolButton::clicked, this, [this, code] { PostAction(code); });
    };
    split(BtFavorites, FavoritesMenu, kFavourite);
    split(BtTransactionStatus, TransactionStatusMenu, kTransactionStatus);
    split(BtPriority, PriorityMenu, kPriority);
    split(BtEventStatus, EventStatusMenu, kEventStatus);
    BtRename->setMenu(RenameMenu);
    BtRename->setPopupMode(QToolButton::MenuButtonPopup);
    connect(BtRename, &QToolButton::clicked, this, [this, popupUnder] {
        if (CheckedTag(*RenameMenu) >= 0)
            RunRename();
        else
            popupUnder(BtRename, RenameMenu);
    });
    BtAccess->setMenu(AccessMenu);
    BtAccess->setPopupMode(QToolButton::MenuButtonPopup);
    // Access keeps just the kind of change that was checked last, not its value, so the face opens
    // the matching submenu again instead of posting. With nothing checked the tag is -1 and the
    // default case offers the first menu.
    connect(BtAccess, &QToolButton::clicked, this, [this, popupUnder] {
        switch (CheckedTag(*AccessMenu)) {
        case 0:
            popupUnder(BtAccess, ROMenu);
            break;
        case 1:
            popupUnder(BtAccess, VisibilityMenu);
            break;
        case 2:
            if (db_ != nullptr && db_->currentUser == 0) popupUnder(BtAccess, OwnerMenu);
            break;
        default:
            popupUnder(BtAccess, AccessMenu);
            break;
        }
    });
    const auto toggle = [this] {
        // Pressed by keys, the toggle hides itself: the keys go to the one shown in its place, so
        // that Enter or Space brings the buttons back.
        const bool byKeys = BtShow->hasFocus() || BtHide->hasFocus();
        // The focus has to be read before this point: UpdateButtonsVisibility hides the pressed
        // button, and a hidden widget loses its focus.
        collapsed_ = !collapsed_;
        UpdateButtonsVisibility();
        if (byKeys)
            (collapsed_ ? BtShow : BtHide)->setFocus(Qt::TabFocusReason);
        else
            setFocus();
    };
    connect(BtShow, &QToolButton::clicked, this, toggle);
    connect(BtHide, &QToolButton::clicked, this, toggle);
    UpdateButtonsVisibility();
}

// Makes a menu of which one item at most is checked. The tag of an item is its place in the list,
// and the switches, arrays and action codes elsewhere rely on it, so inserting or moving an item
// changes what the tags after it mean. A negative `checked` leaves all items unchecked.
QMenu* TFrameActions::AddRadioMenu(const char* name,
                                   const std::vector<std::pair<const char*, const char*>>& items, int checked,
                                   const std::function<void(int)>& onChoice) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* item = menu->addAction(QString::fromLatin1(items[i].second));
        item->setObjectName(QString::fromLatin1(items[i].first));
        item->setCheckable(true);
        item->setChecked(static_cast<int>(i) == checked);
        item->setData(static_cast<int>(i));
        group->addAction(item);
        const int tag = static_cast<int>(i);
        connect(item, &QAction::triggered, this, [item, onChoice, tag] {
            // The item is checked before onChoice runs, because the handlers find the choice
            // through CheckedTag and would otherwise act on the old one.
            item->setChecked(true);
            onChoice(tag);
        });
    }
    return menu;
}

// Returns the tag of the checked item, or -1 when there is none. Callers that index an array with
// the result must rule out -1 first.
int TFrameActions::CheckedTag(const QMenu& menu) {
    for (const QAction* item : menu.actions())
        if (item->isCheckable() && item->isChecked()) return item->data().toInt();
    return -1;
}

bool TFrameActions::FavouriteChecked() const {
    return CheckedTag(*FavoritesMenu) == 0;
}
// The tags 0, 1 and 2 for uncleared, cleared and reconciled are returned as they are; whatever
// else comes from the menu, -1 included, counts as 2.
int TFrameActions::TransactionStatus() const {
    const int tag = CheckedTag(*TransactionStatusMenu);
    return tag == 0 ? 0 : tag == 1 ? 1 : 2;
}
int TFrameActions::EventStatus() const {
    const int tag = CheckedTag(*EventStatusMenu);
    return tag == 0 ? 0 : tag == 1 ? 1 : 2;
}
// Takes a snapshot of all choices, whichever action was posted. Fields of other actions still hold
// what was chosen earlier, so a reader has to go by the action code to know which one counts.
listrules::TActionValues TFrameActions::ChosenValues() const {
    listrules::TActionValues values;
    values.category = ChosenCategoryId;
    values.familyMember = ChosenFamilyMemberId;
    values.payee = ChosenPayeeId;
    values.project = ChosenProjectId;
    values.tags = ChosenTagIds;
    values.text = ChosenText;
    values.readOnly = ChosenReadOnly;
    values.hidden = ChosenHidden;
    values.owner = ChosenOwnerId;
    values.favourite = FavouriteChecked();
    values.transactionStatus = TransactionStatus();
    values.priority = GetPriority();
    values.eventStatus = EventStatus();
    return values;
}

// Very low has tag 0, so it and an unchecked menu both give 0; Low to Very hi give 1 to 4.
int TFrameActions::GetPriority() const {
    const int tag = CheckedTag(*PriorityMenu);
    return tag >= 1 && tag <= 4 ? tag : 0;
}

// A second call without a Detach between is ignored, so neither the owner nor the set of buttons
// can be swapped while attached.
void TFrameActions::Attach(const WindowHandle& owner, const TButtons& buttons) {
    if (isAttached_) return;
    owner_ = owner;
    db_ = GetDataBase();
    categoryIcons_ = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    categoryKind_ = buttons.categoryKind;
    // The order must match the button array in UpdateButtonsVisibility, which pairs the two by
    // index: entry 2, for example, is the priority flag here and BtPriority there.
    const bool shows[7] = {
        buttons.categorize,  buttons.favorites, buttons.priority, buttons.transactionStatus,
        buttons.eventStatus, buttons.rename,    buttons.access};
    std::copy(std::begin(shows), std::end(shows), show_);
    for (QAction* item : RenameMenu->actions())
        if (item->objectName() == QLatin1String("BtCustom1") ||
            item->objectName() == QLatin1String("BtCustom2"))
            item->setVisible(buttons.customFields);
    isAttached_ = true;
    UpdateButtonsVisibility();
}

// Drops the owner and the database pointer. The menus and their items stay, which is why handlers
// such as the one in BuildOwnerMenu test db_ again when clicked. The checked choices also last
// into the next Attach.
void TFrameActions::Detach() {
    if (!isAttached_) return;
    isAttached_ = false;
    owner_.clear();
    db_ = nullptr;
    categoryIcons_ = nullptr;
}

// A button shows when the frame is expanded and its flag was set by the owner. Collapsed, the
// seven action buttons and BtHide go and BtShow alone remains.
void TFrameActions::UpdateButtonsVisibility() {
    QToolButton* buttons[7] = {BtCategorize,  BtFavorites, BtPriority, BtTransactionStatus,
                               BtEventStatus, BtRename,    BtAccess};
    for (int i = 0; i < 7; ++i)
        buttons[i]->setVisible(!collapsed_ && show_[i]);
    BtHide->setVisible(!collapsed_);
    BtShow->setVisible(collapsed_);
}

// Items are found by object name at any depth below the frame, so a name here must equal the one
// given in the constructor. The two custom items and the text of BtFavorites are missing on
// purpose of the split: Refresh sets them.
void TFrameActions::Localize() {
    if (!isAttached_) return;
    BtCategorize->setText(Tr(2072, u"Categorize"));
    BtRename->setText(Tr(2070, u"Rename"));
    BtAccess->setText(Tr(2071, u"Access"));
    BtShow->setToolTip(Tr(52, u"Batch edit"));
    BtPriority->setText(Tr(34016, u"Set priority"));
    BtTransactionStatus->setText(Tr(23027, u"Set status"));
    BtEventStatus->setText(Tr(23027, u"Set status"));
    const std::pair<const char*, std::pair<std::uint32_t, std::u16string_view>> texts[] = {
        {"BtFavoritesChecked", {23025, u"Check"}},
        {"BtFavoritesUnchecked", {23026, u"Uncheck"}},
        {"BtCategory", {406, u"Category"}},
        {"BtFamily", {407, u"Family member"}},
        {"BtPayee", {33107, u"Payee"}},
        {"BtProject", {427, u"Project"}},
        {"BtTags", {408, u"Tags"}},
        {"BtName", {401, u"Description"}},
        {"BtComment", {405, u"Comment"}},
        {"BtUncleared", {2066, u"Uncleared"}},
        {"BtCleared", {2050, u"Cleared"}},
        {"BtReconciled", {2067, u"Reconciled"}},
        {"BtFailed", {34006, u"Failed"}},
        {"BtInProgress", {34007, u"In progress"}},
        {"BtCompleted", {34005, u"Completed"}},
        {"BtVeryLow", {34008, u"Very low"}},
        {"BtLow", {34009, u"Low"}},
        {"BtMedium", {34010, u"Medium"}},
        {"BtHi", {34011, u"Hi"}},
        {"BtVeryHi", {34012, u"Very hi"}},
        {"BtROStatus", {27, u"Read/write"}},
        {"BtVisibility", {30, u"Visibility"}},
        {"BtOwner", {33, u"Owner"}},
        {"BtReadOnly", {28, u"Read only"}},
        {"BtReadWrite", {29, u"Read and write"}},
        {"BtHidden", {31, u"Hidden"}},
        {"BtVisible", {32, u"Visible"}},
    };
    for (const auto& [name, text] : texts)
        if (auto* item = findChild<QAction*>(QString::fromLatin1(name)))
            item->setText(Tr(text.first, text.second));
    // One width for all buttons, from the longest caption, within 140 and 250 pixels.
    const QFontMetrics metrics(font());
    // For instance, a longest caption of 90 pixels leaves the 100 standing and gives 140; one of
    // 180 gives 220; one of 230 would give 270 and is cut to 250.
    int width = 100;
    for (const QToolButton* button :
         {BtCategorize, BtRename, BtAccess, BtTransactionStatus, BtEventStatus, BtPriority})
        width = std::max(width, metrics.horizontalAdvance(button->text()));
    width = std::clamp(width + 40, 100, 250);
    for (QToolButton* button : findChildren<QToolButton*>())
        button->setFixedWidth(width);
}

// Works on an attached frame with a database. Run it again when field names, users or categories
// have changed, since the texts and menus hold copies.
void TFrameActions::Refresh() {
    if (!isAttached_ || db_ == nullptr) return;
    for (int slot = 0; slot < 3; ++slot)
        customNames_[slot] = db_->GetCustomFieldName(slot);
    // Slot 1 names the favourites button, while slots 0 and 2 name the items Custom1 and Custom2.
    BtFavorites->setToolTip(QString::fromStdU16String(customNames_[1]));
    if (auto* item = findChild<QAction*>(QStringLiteral("BtCustom1")))
        item->setText(QString::fromStdU16String(customNames_[0]));
    if (auto* item = findChild<QAction*>(QStringLiteral("BtCustom2")))
        item->setText(QString::fromStdU16String(customNames_[2]));
    // Copies the text of the checked item, Checked at index 0 or Unchecked at index 1, so the
    // button says what a click on its face will do.
    BtFavorites->setText(FavoritesMenu->actions().at(FavouriteChecked() ? 0 : 1)->text());
    BuildOwnerMenu();
    BuildCategoriesMenu();
    if (auto* item = findChild<QAction*>(QStringLiteral("BtOwner"))) item->setVisible(db_->currentUser == 0);
    UpdateButtonsVisibility();
}

// The code is passed in both message parameters. The message is posted, not handled here, so the
// chosen values must be stored before the call and stay in place after it.
void TFrameActions::PostAction(int code) {
    if (isAttached_) PostWindowMessage(owner_, kActionMessage, code, code);
}

// kCodes follows the item order of CategorizeMenu: with Payee checked the tag is 2 and kPayee is
// posted.
void TFrameActions::PostCategorizeAction() {
    static constexpr int kCodes[] = {kCategory, kFamilyMember, kPayee, kProject, kTags};
    const int tag = CheckedTag(*CategorizeMenu);
    if (tag >= 0 && tag < 5) PostAction(kCodes[tag]);
}

void TFrameActions::CategoryChosen(std::uint64_t id) {
    switch (CheckedTag(*CategorizeMenu)) {
    case 0:
        ChosenCategoryId = id;
        break;
    case 1:
        ChosenFamilyMemberId = id;
        break;
    case 2:
        ChosenPayeeId = id;
        break;
    case 3:
        ChosenProjectId = id;
        break;
    case 4:
        ChosenTagIds.clear();
        if (id != 0) ChosenTagIds.push_back(id);
        break;
    default:
        return;
    }
    PostCategorizeAction();
}

void TFrameActions::BuildCategoriesMenu() {
    CategoriesMenu->clear();
    categoryItemIds_.clear();
    QAction* none = CategoriesMenu->addAction(Tr(2030, u"<none>"));
    none->setObjectName(QStringLiteral("BtClearCat"));
    connect(none, &QAction::triggered, this, [this] { CategoryChosen(0); });
    const int tag = CheckedTag(*CategorizeMenu);
    if (!isAttached_ || db_ == nullptr || tag < 0) return;
    // Tag 0 takes the kind that the owner passed to Attach, so the first entry of kDictionaryKinds
    // is not used. Project, tag 3, gives kind 11.
    const std::uint64_t kind = tag == 0 ? categoryKind_ : kDictionaryKinds[tag];
    // The entries of the kind, as a tree; choosing the kind itself needs the picker, which does
    // not exist yet, so that item is offered disabled.
    static const std::u16string_view kSelect[] = {u"Select category...", u"Select family member...",
                                                  u"Select Payee...", u"Select project...",
                                                  u"Select tags..."};
    static constexpr std::uint32_t kSelectIds[] = {2020, 2021, 2068, 2073, 2022};
    QAction* select = CategoriesMenu->addAction(Tr(kSelectIds[tag], kSelect[tag]));
    select->setEnabled(false);
    int counter = 0;
    // Calls itself for each level below. It captures the locals by reference, which holds because
    // it runs only within this call; the click handlers outlive it and therefore copy the id.
    std::function<void(QMenu*, std::uint64_t)> addChildren = [&](QMenu* menu, std::uint64_t parent) {
        std::vector<tavix::TCategory> children;
        db_->GetChildren(parent, children, true);
        for (const tavix::TCategory& category : children) {
            const QString name = QString::fromStdU16String(category.name);
            std::vector<tavix::TCategory> grandChildren;
            db_->GetChildren(category.header.id, grandChildren, false);
            QMenu* target = menu;
            // A category with children becomes a submenu that begins with an item for the category
            // itself, because a submenu's title only opens it. Food with the child Lunch gives a
            // submenu Food holding Food, a separator and Lunch.
            if (!grandChildren.empty()) {
                target = menu->addMenu(name);
            }
            QAction* item = target->addAction(name);
            // The counter is shared by all levels, so each item gets its own number, starting at
            // 1, and categoryItemIds_ maps it back to the category.
            item->setData(++counter);
            categoryItemIds_[counter] = category.header.id;
            const std::uint64_t id = category.header.id;
            // An entry filed under a category read-only for the user would be his no more, so the
            // action leaves every entry as it was: such a choice is offered disabled. Tags lock
            // nothing.
            if (tag != 4 && db_->IsCategoryReadOnly(id)) item->setEnabled(false);
            connect(item, &QAction::triggered, this, [this, id] { CategoryChosen(id); });
            if (!grandChildren.empty()) {
                target->addSeparator();
                addChildren(target, id);
            }
        }
    };
    CategoriesMenu->addSeparator();
    addChildren(CategoriesMenu, kind);
}

// Rebuilds the list of users; without a database it stays empty. The user with id 0 is shown under
// the translated word for Administrator instead of the stored name.
void TFrameActions::BuildOwnerMenu() {
    OwnerMenu->clear();
    ownerItemIds_.clear();
    if (db_ == nullptr) return;
    std::vector<tavix::TUser> users;
    db_->GetUsers(users, true);
    int tag = 0;
    for (const tavix::TUser& user : users) {
        const std::uint64_t id = user.header.id;
        QAction* item =
            OwnerMenu->addAction(id == 0 ? Tr(26, u"Administrator") : QString::fromStdU16String(user.name));
        item->setObjectName(QStringLiteral("UsersMenuItem_") + QString::number(id));
        item->setData(++tag);
        ownerItemIds_[tag] = id;
        connect(item, &QAction::triggered, this, [this, id] {
            // Checked again at the click, since the database may have been detached or the user
            // changed after the menu was built.
            if (db_ == nullptr || db_->currentUser != 0) return;
            // The id is looked up anew and kept only if it still belongs to a user entry;
            // otherwise the chosen owner becomes 0, the id listed as Administrator.
            const tavix::TBaseEntry* entry = id != 0 ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
            ChosenOwnerId = entry != nullptr && entry->header.typeCode == tavix::kTypeUser ? id : 0;
            PostAction(kOwner);
        });
    }
}

// Asks for the new text under the caption of the checked field, then posts. The old text is
// cleared first, so a cancelled prompt leaves ChosenText empty and posts nothing.
void TFrameActions::RunRename() {
    const int tag = CheckedTag(*RenameMenu);
    if (tag < 0) return;
    ChosenText.clear();
    const QString captions[] = {Tr(401, u"Description"), Tr(405, u"Comment"),
                                QString::fromStdU16String(customNames_[0]),
                                QString::fromStdU16String(customNames_[2])};
    QString text;
    if (!textInput_ || !textInput_(this, captions[tag], text)) return;
    ChosenText = text.toStdU16String();
    // The tag is added to the first code, so the four rename codes must be consecutive and in menu
    // order: Custom1 has tag 2 and posts kRenameDescription + 2.
    PostAction(kRenameDescription + tag);
}
