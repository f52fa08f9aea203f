/*
 * Builds and runs the modal dialog that creates or edits one budget or saving target. The
 * constructor lays out the controls, Localize fills the captions and lists once, and Execute
 * copies the budget into budget_ and loads the fields from it. When the dialog is accepted, Store
 * writes the fields back into budget_ and hands it to the data base. Changes in the category
 * selector reach budget_ earlier, through a message sent to the receiver. Window size and panel
 * state are read in Localize and written in done, which also refuses an amount that cannot be
 * read.
 */
#include "UnitEditBudget.h"

#include "AmountEdit.h"
#include "BudgetEditorParts.h"
#include "BudgetRows.h"
#include "CategoryPicker.h"
#include "CategorySource.h"
#include "CollapsiblePanel.h"
#include "DataBase.h"
#include "DateField.h"
#include "DialogService.h"
#include "EditorShell.h"
#include "EntryIds.h"
#include "FrameAccessRestrictions.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "SelectAllOnFocus.h"
#include "Settingsstorage.h"
#include "StoredEntryEditing.h"
#include "StoredPlainText.h"
#include "SymbolicIcons.h"
#include "UndoStepScope.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitEditAccGroup.h"
#include "Utils.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace budgets;
using namespace budgeteditor;
using tavix::ADate;

namespace {

// Draws the filter rows below their group with the indent of six spaces.
class FilterRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The option arrives const, so a copy gets the shifted left edge and the base class does the
    // drawing. Only rows that carry the indent role move. If a space is 4 pixels wide, such a row
    // starts 24 pixels further right.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        if (index.data(budgeteditor::kFilterRowIndentedRole).toBool())
            indented.rect.setLeft(indented.rect.left() +
                                  6 * option.fontMetrics.horizontalAdvance(QLatin1Char(' ')));
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

// Localize reads the window's settings under this section and done writes them there, so both must
// use the same name.
constexpr const char* kSection = "EditBudget";

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// ADate counts months from 0 and QDate from 1: March is month 2 in the first and 3 in the second.
QDate ToQDate(ADate date) {
    return QDate(date.Year(), date.Month() + 1, date.Day());
}

// The reverse of ToQDate, so 15 March goes in as month 3 and is stored as month 2. Changing the
// offset in one of the two functions alone would shift each edited date by a month.
ADate FromQDate(const QDate& date) {
    return ADate::FromYmd(static_cast<std::int16_t>(date.year()), static_cast<std::int16_t>(date.month() - 1),
                          static_cast<std::int16_t>(date.day()));
}

} // namespace

TFormEditBudget::TFormEditBudget(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEditBudget"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The user's font, as in the other editors: its name now, its size as the editor opens.
    ApplyEditorFontFamily(*this);
    // The category selector frame is given this receiver's handle in Localize and reports through
    // it. The callback captures the form, which is why the destructor detaches the receiver.
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TransactionType = new QToolBar(this);
    TransactionType->setObjectName(QStringLiteral("TransactionType"));
    TransactionType->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // An action group is exclusive by default, so checking one of the two kinds clears the other.
    // Store relies on that and reads only BtSave.
    auto* kinds = new QActionGroup(TransactionType);
    BtBudget = TransactionType->addAction(SymbolicIcon(QStringLiteral("x-office-spreadsheet-symbolic")), {});
    BtBudget->setObjectName(QStringLiteral("BtBudget"));
    BtSave = TransactionType->addAction(SymbolicIcon(QStringLiteral("emblem-favorite-symbolic")), {});
    BtSave->setObjectName(QStringLiteral("BtSave"));
    for (QAction* item : {BtBudget, BtSave}) {
        item->setCheckable(true);
        kinds->addAction(item);
    }
    // An exclusive group starts with nothing checked, so one kind has to be chosen here.
    BtBudget->setChecked(true);
    // An empty widget that takes all the spare width, which pushes the advanced settings button to
    // the far end of the bar.
    auto* separator = new QWidget(TransactionType);
    separator->setObjectName(QStringLiteral("BtSeparator"));
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TransactionType->addWidget(separator);
    BtExSettings = TransactionType->addAction(SymbolicIcon(QStringLiteral("emblem-system-symbolic")), {});
    BtExSettings->setObjectName(QStringLiteral("BtExSettings"));
    BtExSettings->setCheckable(true);
    // A tool bar's buttons take no focus of their own: the kind and the advanced settings (the
    // filters) were out of reach of the keys. Reached by Tab, pressed with Space or Enter.
    for (QAction* action : {BtBudget, BtSave, BtExSettings})
        if (QWidget* button = TransactionType->widgetForAction(action)) button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(TransactionType);

    RightSplitter = new QSplitter(Qt::Horizontal, this);
    RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    RightSplitter->setChildrenCollapsible(false);
    auto* left = new QWidget(RightSplitter);
    left->setObjectName(QStringLiteral("LeftPanel"));
    auto* grid = new QGridLayout(left);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnStretch(0, 40);
    grid->setColumnStretch(1, 60);
    int row = 0;
    // Puts a label and its field into the next grid row. The row counter is captured by reference,
    // so the order of the calls is the order on screen and also the Tab order's starting point.
    // Localize later finds each label by the object name given here.
    const auto addField = [&](const char* labelName, QWidget* field) {
        auto* label = new QLabel(left);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(field);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(field, row, 1);
        ++row;
        return label;
    };
    EdValue = new TAmountEdit(left);
    EdValue->setObjectName(QStringLiteral("EdValue"));
    addField("LbAmount", EdValue);
    CBCurrency = new QComboBox(left);
    CBCurrency->setObjectName(QStringLiteral("CBCurrency"));
    addField("LbCurrency", CBCurrency);
    CBInterval = new QComboBox(left);
    CBInterval->setObjectName(QStringLiteral("CBInterval"));
    addField("LbInterval", CBInterval);
    // Builds a check box and a date picker side by side and hands both back through the reference
    // parameters, while the returned container goes into the grid. Ticking or clearing the box
    // enables or disables the picker. The signal comes only when the state changes.
    const auto dateField = [&](const char* checkName, const char* editName, QCheckBox*& check,
                               QDateEdit*& edit) {
        auto* box = new QWidget(left);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(box);
        check->setObjectName(QString::fromLatin1(checkName));
        edit = new TDateField(box);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setCalendarPopup(true);
        boxLayout->addWidget(check);
        boxLayout->addWidget(edit, 1);
        QObject::connect(check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        return box;
    };
    addField("LbStart", dateField("CkBeginDate", "EdBeginDate", CkBeginDate, EdBeginDate));
    addField("LbEnds", dateField("CkEndDate", "EdEndDate", CkEndDate, EdEndDate));
    EdName = new QLineEdit(left);
    EdName->setObjectName(QStringLiteral("EdName"));
    addField("LbName", EdName);
    EdComment = new QPlainTextEdit(left);
    EdComment->setTabChangesFocus(true);
    EdComment->setObjectName(QStringLiteral("EdComment"));
    addField("LbComment", EdComment);
    // addField has already moved on to the next row, so row - 1 is the comment's row. With seven
    // fields row is 7 here and grid row 6 takes the spare height.
    grid->setRowStretch(row - 1, 1);

    auto* scroll = new QScrollArea(RightSplitter);
    scroll->setObjectName(QStringLiteral("FiltersScroll"));
    scroll->setWidgetResizable(true);
    // BtExSettingsClick counts on the same 280 pixels when it works out how far to widen the
    // window.
    scroll->setMinimumWidth(280);
    FiltersPanel = new QWidget(scroll);
    FiltersPanel->setObjectName(QStringLiteral("FiltersPanel"));
    auto* filters = new QVBoxLayout(FiltersPanel);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(2);
    // The second argument is the panel's tag, 0 to 3. It comes back with the Expanded signal, and
    // PanelExpanded uses it to tell the opened panel from the ones to close.
    CategoriesPanel = new TCollapsiblePanel(QStringLiteral("CategoriesPanel"), 0, FiltersPanel);
    FrameCategorySelector1 = new TFrameCategorySelector(CategoriesPanel);
    CategoriesPanel->SetContent(FrameCategorySelector1);
    IncludeFiltersPanel = new TCollapsiblePanel(QStringLiteral("IncludeFiltersPanel"), 1, FiltersPanel);
    // NewFilterPanel also creates the check boxes, buttons, list and menu of its side and stores
    // them in the form's members. Both calls must therefore come before the connections at the end
    // of the constructor, which use those boxes.
    IncludeFiltersPanel->SetContent(NewFilterPanel(false));
    ExcludeFiltersPanel = new TCollapsiblePanel(QStringLiteral("ExcludeFiltersPanel"), 2, FiltersPanel);
    ExcludeFiltersPanel->SetContent(NewFilterPanel(true));
    SettingsPanel = new TCollapsiblePanel(QStringLiteral("SettingsPanel"), 3, FiltersPanel);
    auto* settings = new QWidget(SettingsPanel);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    CBAccumulate = new QCheckBox(settings);
    CBAccumulate->setObjectName(QStringLiteral("CBAccumulate"));
    CBDepth = new QComboBox(settings);
    CBDepth->setObjectName(QStringLiteral("CBDepth"));
    // Item 0 stands for a depth of 1 and item 29 for 30. Execute subtracts one to select an item
    // and Store adds one to read it back.
    for (int depth = 1; depth <= 30; ++depth)
        CBDepth->addItem(QString::number(depth));
    settingsLayout->addWidget(CBAccumulate);
    settingsLayout->addWidget(CBDepth);
    SettingsPanel->SetContent(settings);
    SettingsPanel->SetClientHeight(70);
    for (TCollapsiblePanel* panel :
         {CategoriesPanel, IncludeFiltersPanel, ExcludeFiltersPanel, SettingsPanel}) {
        filters->addWidget(panel);
        connect(panel, &TCollapsiblePanel::Expanded, this, [this](int tag) { PanelExpanded(tag); });
    }
    filters->addStretch(1);
    scroll->setWidget(FiltersPanel);
    RightSplitter->addWidget(left);
    RightSplitter->addWidget(scroll);
    RightSplitter->setStretchFactor(0, 1);
    layout->addWidget(RightSplitter, 1);

    FrameAccessRestrictions1 = new TFrameAccessRestrictions(this);
    layout->addWidget(FrameAccessRestrictions1);

    AccountsMenu = new QMenu(this);
    AccountsMenu->setObjectName(QStringLiteral("AccountsMenu"));
    // The names are in the order of the filter kinds, because the loop below uses the kind as the
    // index. The add menus have an order of their own, given by kMenuKinds.
    static constexpr const char* kPickMenuNames[kFilterKindCount] = {
        "AccountsMenu", "CategoryMenu", "FamilyMenu", "PayeeMenu", "TagsMenu", "ProjectMenu"};
    // Kind 0 shares the menu that AccountsMenu points to, so the loop that creates the remaining
    // menus starts at 1.
    pickMenus_[0] = AccountsMenu;
    for (std::uint8_t kind = 1; kind < kFilterKindCount; ++kind) {
        pickMenus_[kind] = new QMenu(this);
        pickMenus_[kind]->setObjectName(QString::fromLatin1(kPickMenuNames[kind]));
    }

    connect(BtExSettings, &QAction::triggered, this, [this] { BtExSettingsClick(); });
    connect(CBInterval, &QComboBox::currentIndexChanged, this, [this] { CBIntervalChange(); });
    // Uses toggled, so that a change made by Execute also updates the depth list. The boxes below
    // use clicked, which only a user's action raises: loading a budget must not run their handlers
    // while the form is half filled.
    connect(CBAccumulate, &QCheckBox::toggled, this, [this] { CBAccumulateClick(); });
    connect(CBTransfers, &QCheckBox::clicked, this, [this] { UpdateFilterSummaries(); });
    connect(CBLoans, &QCheckBox::clicked, this, [this] { UpdateFilterSummaries(); });
    // Each pair is listed in both directions, so whichever box is clicked, CheckPartner gets that
    // box first and its counterpart second.
    const std::pair<QCheckBox*, QCheckBox*> partners[] = {{CBIncludeUncleared, CBExcludeUncleared},
                                                          {CBExcludeUncleared, CBIncludeUncleared},
                                                          {CBIncludeCustom, CBExcludeCustom},
                                                          {CBExcludeCustom, CBIncludeCustom}};
    for (auto [box, partner] : partners)
        connect(box, &QCheckBox::clicked, this,
                [this, box = box, partner = partner] { CheckPartner(box, partner); });
    SelectAllOnFocus(*EdValue);
    // A calculated result is written back in the format of the currency chosen at that moment. It
    // needs db_, which Localize sets before the dialog is shown.
    connect(EdValue, &TAmountEdit::Calculated, this, [this] {
        EdValue->setText(ToQString(db_->FormatAmount(EdValue->Value(), ChosenCurrency(), false)));
    });
}

TFormEditBudget::~TFormEditBudget() {
    // The callback would reach into the form's members, so it is cut off here, before they are
    // destroyed.
    receiver_->Detach();
}

// Builds the content of the include or the exclude panel. Both have the same buttons and list, and
// the flag decides the object names, the check boxes and which set of members receives the
// controls. It is also captured in the click handlers, so one handler serves both sides.
QWidget* TFormEditBudget::NewFilterPanel(bool exclude) {
    auto* panel = new QWidget(this);
    panel->setObjectName(exclude ? QStringLiteral("ExcludePanel") : QStringLiteral("IncludePanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    const auto addBox = [&](const char* name) {
        auto* box = new QCheckBox(panel);
        box->setObjectName(QString::fromLatin1(name));
        boxes->addWidget(box);
        return box;
    };
    if (!exclude) {
        CBTransfers = addBox("CBTransfers");
        CBLoans = addBox("CBLoans");
        CBIncludeUncleared = addBox("CBIncludeUncleared");
        CBIncludeCustom = addBox("CBIncludeCustom");
        // Execute sets these two boxes only from an existing budget, so the ticks given here are
        // what a new budget starts with on a fresh form.
        CBTransfers->setChecked(true);
        CBLoans->setChecked(true);
    } else {
        CBExcludeUncleared = addBox("CBExcludeUncleared");
        CBExcludeCustom = addBox("CBExcludeCustom");
    }
    top->addLayout(boxes, 1);
    auto* add = new QToolButton(panel);
    add->setObjectName(exclude ? QStringLiteral("BtAddExcludeFilter") : QStringLiteral("BtAddIncludeFilter"));
    add->setIcon(SymbolicIcon(QStringLiteral("list-add-symbolic")));
    // With this mode the button has two parts: a press on its face adds a filter through
    // BtAddFilterClick, and the arrow opens the menu that chooses the kind.
    add->setPopupMode(QToolButton::MenuButtonPopup);
    add->setMenu(NewKindMenu(exclude));
    auto* remove = new QToolButton(panel);
    remove->setObjectName(exclude ? QStringLiteral("BtDelExcludeFilter")
                                  : QStringLiteral("BtDelIncludeFilter"));
    remove->setIcon(SymbolicIcon(QStringLiteral("list-remove-symbolic")));
    top->addWidget(add, 0, Qt::AlignTop);
    top->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* list = new QListWidget(panel);
    list->setObjectName(exclude ? QStringLiteral("ExcludeFiltersList")
                                : QStringLiteral("IncludeFiltersList"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(20, 20));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new FilterRowDelegate(list));
    layout->addWidget(list);
    // The list is as high as its rows; what the panel has beyond them stays below.
    layout->addStretch(1);
    (exclude ? BtAddExcludeFilter : BtAddIncludeFilter) = add;
    (exclude ? BtDelExcludeFilter : BtDelIncludeFilter) = remove;
    (exclude ? ExcludeFiltersList : IncludeFiltersList) = list;
    connect(add, &QToolButton::clicked, this, [this, exclude] { BtAddFilterClick(exclude); });
    connect(remove, &QToolButton::clicked, this, [this, exclude] { BtDelFilterClick(exclude); });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateDeleteButtons(); });
    return panel;
}

// Builds the menu of filter kinds for one side, with one checkable item per kind in an exclusive
// group. Choosing an item passes the side and the kind to ChooseKind.
QMenu* TFormEditBudget::NewKindMenu(bool exclude) {
    auto* menu = new QMenu(this);
    menu->setObjectName(exclude ? QStringLiteral("AddExcludeFilterMenu")
                                : QStringLiteral("AddIncludeFilterMenu"));
    auto* group = new QActionGroup(menu);
    static constexpr const char* kNames[kFilterKindCount] = {"Account", "Category", "Family",
                                                             "Payee",   "Project",  "Tags"};
    for (int i = 0; i < kFilterKindCount; ++i) {
        // The position in the menu and the kind are different numbers. Object names follow the
        // position, while icon, stored data and handler use the kind.
        const std::uint8_t kind = kMenuKinds[i];
        QAction* item = menu->addAction(KindIcon(kind), {});
        item->setObjectName(QString::fromLatin1(exclude ? "BtExc" : "BtInc") +
                            QString::fromLatin1(kNames[i]));
        item->setCheckable(true);
        // Shown in the menu the icon would take the place of the radio mark; the button shows it.
        item->setIconVisibleInMenu(false);
        // Localize reads the kind from here to find the item's text, so it need not know the order
        // of the menu.
        item->setData(kind);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, exclude, kind] { ChooseKind(exclude, kind); });
    }
    // Slot 0 holds the include menu's group and slot 1 the exclude menu's.
    kindGroups_[exclude ? 1 : 0] = group;
    (exclude ? AddExcludeFilterMenu : AddIncludeFilterMenu) = menu;
    return menu;
}

// Runs in full only the first time, as localized_ is set at the end. The data base pointer, the
// currency list, the texts and the restored window size therefore stay as they are when Execute is
// called again on the same form.
void TFormEditBudget::Localize() {
    if (localized_) return;
    db_ = GetDataBase();
    db_->GetCurrenciesSorted(currencies_, false);
    // Keeps the list from being empty: without currencies one entry named as none is added, and
    // ChosenCurrency returns that entry's id.
    if (currencies_.empty()) {
        tavix::TCurrency none;
        none.name = Translate(2030, u"<none>");
        currencies_.push_back(none);
    }
    FrameAccessRestrictions1->Initialize(WindowHandle(this), db_);
    // The handle lets the selector tell the form that its height or choice has changed.
    // HandleMessage answers its Relayout message with CategorySelectorChanged.
    FrameCategorySelector1->Initialize(receiver_->Handle(), tavix::kRootBudgets);

    setWindowTitle(Text(26000, u"Target"));
    BtBudget->setText(Text(1081, u"Budget"));
    BtSave->setText(Text(26005, u"Save"));
    BtExSettings->setText(Text(50, u"Advanced settings"));
    const std::pair<const char*, QString> labels[] = {{"LbAmount", Text(6006, u"Amount")},
                                                      {"LbCurrency", Text(1084, u"Currency")},
                                                      {"LbInterval", Text(26001, u"Time interval")},
                                                      {"LbStart", Text(17017, u"Starting on")},
                                                      {"LbEnds", Text(17016, u"Ends")},
                                                      {"LbName", Text(9, u"Name")},
                                                      {"LbComment", Text(6002, u"Comment")}};
    for (const auto& [name, text] : labels)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) label->setText(text);
    // Clearing and filling the box changes its current index, which would run CBIntervalChange for
    // states nobody chose. Execute calls that handler itself once the budget's interval is
    // selected.
    CBInterval->blockSignals(true);
    CBInterval->clear();
    // The list names the lack of an interval plainly, where the page's rows bracket it.
    for (std::size_t code = 0; code < budgets::kIntervalCaptions.size(); ++code) {
        const budgets::TIntervalCaption& caption = budgets::kIntervalCaptions[code];
        // The position of an item is the interval's code. Store writes the current index as the
        // interval, so items may not be sorted, left out or inserted.
        CBInterval->addItem(Text(caption.textId, code == 0 ? u"none" : caption.text));
    }
    CBInterval->blockSignals(false);
    CategoriesPanel->SetCaption(Text(2069, u"Categorization"));
    includeTitle_ = Text(26002, u"Include filters");
    excludeTitle_ = Text(26003, u"Exclude filters");
    SettingsPanel->SetCaption(Text(26502, u"History"));
    CBAccumulate->setText(Text(26004, u"Accumulate previous values"));
    CBTransfers->setText(Text(1090, u"Transfers"));
    CBLoans->setText(Text(1102, u"Loans"));
    CBIncludeUncleared->setText(Text(23006, u"Uncleared transactions"));
    CBExcludeUncleared->setText(CBIncludeUncleared->text());
    CBIncludeCustom->setText(ToQString(db_->GetCustomFieldName(1)));
    CBExcludeCustom->setText(CBIncludeCustom->text());

    static constexpr std::uint32_t kKindIds[kFilterKindCount] = {409, 406, 407, 33107, 408, 427};
    static constexpr const char16_t* kKindTexts[kFilterKindCount] = {
        u"Account", u"Category", u"Family member", u"Payee", u"Tags", u"Project"};
    static constexpr std::uint32_t kGroupIds[kFilterKindCount] = {1005, 1007, 7005, 33004, 1072, 57};
    static constexpr const char16_t* kGroupTexts[kFilterKindCount] = {
        u"Accounts", u"Categories", u"Family members", u"Payee", u"Tags", u"Projects"};
    static constexpr std::uint32_t kSelectIds[kFilterKindCount] = {0, 2020, 2021, 2068, 2022, 2073};
    static constexpr const char16_t* kSelectTexts[kFilterKindCount] = {u"",
                                                                       u"Select category...",
                                                                       u"Select family member...",
                                                                       u"Select payee...",
                                                                       u"Select tags...",
                                                                       u"Select project..."};
    // Kind 0, the accounts, has no caption of the "Select ..." sort, so its entries in the two
    // select tables are blank and are passed over.
    for (std::uint8_t kind = 0; kind < kFilterKindCount; ++kind) {
        filterTexts_.groupNames[kind] = Translate(kGroupIds[kind], kGroupTexts[kind]);
        if (kind != 0) selectCaptions_[kind] = Text(kSelectIds[kind], kSelectTexts[kind]);
    }
    filterTexts_.all = Translate(18021, u"all");
    filterTexts_.none = Translate(2030, u"none");
    for (QMenu* menu : {AddIncludeFilterMenu, AddExcludeFilterMenu})
        for (QAction* item : menu->actions()) {
            const int kind = item->data().toInt();
            item->setText(Text(kKindIds[kind], kKindTexts[kind]));
        }
    // The interval's hint names the parity of this week, counted from 1.
    const int week = ADate::Today().WeekOfYear();
    CBInterval->setItemData(
        6, week % 2 != 0 ? Text(17022, u"Current week is even") : Text(17021, u"Current week is odd"),
        Qt::ToolTipRole);
    CBInterval->setItemData(7, CBInterval->itemData(6, Qt::ToolTipRole), Qt::ToolTipRole);

    const ADate today = ADate::Today();
    const QDate first(today.Year(), today.Month() + 1, 1);
    EdBeginDate->setDate(first);
    // The last day comes from stepping to the next month's first day and one day back, which
    // handles months of any length: 1 February 2024 gives 1 March and then 29 February.
    EdEndDate->setDate(first.addMonths(1).addDays(-1));
    CkBeginDate->setChecked(true);
    CkEndDate->setChecked(true);

    Settings::CSettingsStorage* store = GetSettings();
    const QSize available = screen() != nullptr ? screen()->availableSize() : QSize(4000, 4000);
    // A stored size is held between the minimum and the screen's free area. On a screen smaller
    // than the minimum, the inner maximum raises the upper bound to the minimum, because
    // std::clamp is undefined when its upper bound lies below its lower one.
    resize(std::clamp(store->ReadInteger(kSection, "WindowWidth", kMinimumWidth), kMinimumWidth,
                      std::max(kMinimumWidth, available.width())),
           std::clamp(store->ReadInteger(kSection, "WindowHeight", kMinimumHeight), kMinimumHeight,
                      std::max(kMinimumHeight, available.height())));
    if (store->ReadInteger(kSection, "WindowMaximized", 0) != 0) setWindowState(Qt::WindowMaximized);
    const int right = store->ReadInteger(kSection, "RightPanelWidth", 300);
    // The left pane gets what the right one leaves, and never a negative width. In a window 900
    // wide the default of 300 gives 600 and 300.
    RightSplitter->setSizes({std::max(0, width() - right), right});
    // This only remembers the state. The panel itself is shown or hidden by ShowAdvancedSettings,
    // which Execute calls.
    advanced_ = store->ReadInteger(kSection, "RightPanelVisible", 0) == 1;
    localized_ = true;
}

// Edits the budget with this id, or a new one if the id is 0, is not found or belongs to an entry
// of another type. Returns true only if the dialog was accepted and the data base took the budget.
bool TFormEditBudget::Execute(std::uint64_t id) {
    ApplyEditorFontSize(*this);
    Localize();
    budget_ = tavix::TBudget();
    const tavix::TBaseEntry* found = id != 0 ? db_->FindEntry(id, budget_.GetTable()) : nullptr;
    const bool edit = found != nullptr && found->header.typeCode == tavix::kTypeBudget;
    if (edit) {
        // The form works on a copy, so cancelling leaves the entry in the data base as it was.
        budget_ = static_cast<const tavix::TBudget&>(*found);
        budget_.GetStrings(*db_);
        CkBeginDate->setChecked(budget_.hasStartDate != 0);
        if (budget_.hasStartDate != 0) EdBeginDate->setDate(ToQDate(budget_.startDate));
        CkEndDate->setChecked(budget_.hasEndDate != 0);
        if (budget_.hasEndDate != 0) EdEndDate->setDate(ToQDate(budget_.endDate));
        EdName->setText(ToQString(budget_.name));
        ShowStoredPlainText(*EdComment, budget_.comment);
        CBTransfers->setChecked(budget_.includeTransfers != 0);
        CBLoans->setChecked(budget_.includeLoans != 0);
        CBIncludeUncleared->setChecked(budget_.includeUncleared != 0);
        CBExcludeUncleared->setChecked(budget_.excludeUncleared != 0);
        CBIncludeCustom->setChecked(budget_.includeCustom != 0);
        CBExcludeCustom->setChecked(budget_.excludeCustom != 0);
    } else {
        // A new budget belongs to the current user, is neither read-only nor hidden, and starts as
        // a monthly one in the default currency.
        budget_.SetAccess(0, 0, db_->currentUser);
        budget_.interval = tavix::kBudgetIntervalMonth;
        budget_.currencyId = db_->defaultCurrency;
    }
    BtSave->setChecked(budget_.countsIncome != 0);
    BtBudget->setChecked(budget_.countsIncome == 0);
    CBAccumulate->setChecked(budget_.accumulate != 0);
    // Called directly because setChecked raises toggled only on a change. If the box already had
    // the budget's value, the depth list would keep its earlier state.
    CBAccumulateClick();
    // A depth of 7 selects item 6. Values outside 1 to 30 go to the nearest end: 0 becomes -1 and
    // then item 0, and 45 becomes 44 and then item 29. Store then saves the depth shown, not the
    // one loaded.
    CBDepth->setCurrentIndex(Clamp(budget_.historyDepth - 1, 0, 29));
    CBInterval->setCurrentIndex(Clamp(budget_.interval, 0, 7));
    // Needed for the same reason as the accumulate handler above: an unchanged index raises no
    // signal, and the tool tip and the accumulate box depend on it.
    CBIntervalChange();

    // ChosenCurrency uses the box's index to look into currencies_, so the items and that vector
    // must keep the same order.
    FillCurrencyList(*db_, *CBCurrency, currencies_, budget_.currencyId, edit ? budget_.currencyId : 0);
    // Taken after the pickers have their final dates. Store compares against these to see whether
    // the user moved a picker whose box is clear.
    shownBegin_ = EdBeginDate->date();
    shownEnd_ = EdEndDate->date();
    // The amount and the text it is shown as are kept together, because Store passes both to
    // AmountFromField along with the text then in the field.
    loadedAmount_ = budget_.amount;
    shownAmount_ = db_->FormatAmount(budget_.amount, budget_.currencyId, false);
    EdValue->setText(ToQString(shownAmount_));

    FrameAccessRestrictions1->SetState(budget_.header.readOnly != 0, budget_.header.hidden != 0,
                                       budget_.header.owner);
    if (edit && db_->IsEntryReadOnly(budget_)) FrameAccessRestrictions1->Lock();
    FrameCategorySelector1->LoadFrom(budget_, budget_.tags);
    // The height is asked for only after LoadFrom, since it is the loaded selector that has to
    // fit.
    CategoriesPanel->SetClientHeight(FrameCategorySelector1->GetPreferredHeight());
    FillFilterLists();
    BuildAccountsMenu();
    // A budget that the current user may not change can be looked at but not confirmed.
    // CategorySelectorChanged repeats this test whenever the selector reports a change.
    FrameAccessRestrictions1->EnableOk(!db_->IsEntryReadOnly(budget_));

    // As the form comes up: the include list open, the other panels closed.
    ShowAdvancedSettings();
    CategoriesPanel->SetCollapsed(true);
    IncludeFiltersPanel->SetCollapsed(false);
    ExcludeFiltersPanel->SetCollapsed(true);
    SettingsPanel->SetCollapsed(true);
    EdValue->setFocus();

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    return Store(edit);
}

// Moves the fields into budget_ and writes it to the data base, as a change to an existing entry
// or as a new one. It runs after the dialog has closed with OK, so done has already made sure that
// the amount can be read. Returns false, after a warning, if the data base refuses.
bool TFormEditBudget::Store(bool edit) {
    budget_.SetAccess(FrameAccessRestrictions1->ReadOnly() ? 1 : 0,
                      FrameAccessRestrictions1->Hidden() ? 1 : 0, FrameAccessRestrictions1->Owner());
    FrameCategorySelector1->StoreTo(budget_, budget_.tags);
    budget_.amount = AmountFromField(shownAmount_, ToU16(EdValue->text()), loadedAmount_,
                                     [](std::u16string_view text) { return ParseAmount(text, 0); });
    budget_.currencyId = ChosenCurrency();
    budget_.interval = CBInterval->currentIndex();
    // A date whose box is clear counts for nothing, and its picker opens on this month's bounds:
    // left so, the budget keeps the date it holds. Confirmed unchanged in another month it was
    // stored anew, and a merge took it for the later change.
    budget_.hasStartDate = CkBeginDate->isChecked() ? 1 : 0;
    // A new budget takes the picker's date even with the box clear, as it has no earlier date to
    // keep. The end date below follows the same rule.
    if (budget_.hasStartDate != 0 || !edit || EdBeginDate->date() != shownBegin_)
        budget_.startDate = FromQDate(EdBeginDate->date());
    budget_.hasEndDate = CkEndDate->isChecked() ? 1 : 0;
    if (budget_.hasEndDate != 0 || !edit || EdEndDate->date() != shownEnd_)
        budget_.endDate = FromQDate(EdEndDate->date());
    budget_.datesNormalised = 1;
    // CBIntervalChange only disables the accumulate box when there is no interval and leaves its
    // tick. The interval is therefore tested again here, so that a budget without one is never
    // stored as accumulating.
    budget_.accumulate = CBInterval->currentIndex() != 0 && CBAccumulate->isChecked() ? 1 : 0;
    budget_.historyDepth = CBDepth->currentIndex() + 1;
    budget_.name = ToU16(EdName->text());
    budget_.comment = StoredPlainTextOf(*EdComment);
    budget_.countsIncome = BtSave->isChecked() ? 1 : 0;
    // Set for both kinds, so countsIncome alone separates a saving target from a budget.
    budget_.countsExpenses = 1;
    budget_.includeTransfers = CBTransfers->isChecked() ? 1 : 0;
    budget_.includeLoans = CBLoans->isChecked() ? 1 : 0;
    budget_.includeUncleared = CBIncludeUncleared->isChecked() ? 1 : 0;
    budget_.excludeUncleared = CBExcludeUncleared->isChecked() ? 1 : 0;
    budget_.includeCustom = CBIncludeCustom->isChecked() ? 1 : 0;
    budget_.excludeCustom = CBExcludeCustom->isChecked() ? 1 : 0;

    bool stored = false;
    if (edit) {
        stored = StoredEntryEditing::StoreEdited(*db_, budget_);
        if (stored) storedId_ = budget_.header.id;
    } else {
        // AddEntry takes the entry through a unique_ptr of the base class, so a copy is handed
        // over and budget_ remains the form's own.
        std::unique_ptr<tavix::TBaseEntry> copy = std::make_unique<tavix::TBudget>(budget_);
        // Must be alive while AddEntry runs, so that the addition falls within this undo step.
        tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
        storedId_ = db_->AddEntry(copy, tavix::NewEntryId());
        // An id of 0 means that the entry was not added.
        stored = storedId_ != 0;
    }
    // The dialog is already closed at this point, so the warning belongs to its parent window.
    if (!stored)
        ShowWarningBox(parentWidget(),
                       Text(26516, u"The budget could not be stored: you may not change it."));
    return stored;
}

// OK and Cancel both end here. If OK meets an amount that cannot be read, the early return skips
// QDialog::done: the dialog stays open, and neither the settings nor the budget are written.
void TFormEditBudget::done(int result) {
    if (result == QDialog::Accepted) {
        if (TAmountEdit* field = FirstUnreadableAmount({EdValue})) {
            RefuseUnreadableAmount(*this, *field);
            return;
        }
    }
    Settings::CSettingsStorage* store = GetSettings();
    const bool maximized = isMaximized();
    // A maximized window's size is not saved, so the size last used in the normal state stays
    // stored for the next opening.
    if (!maximized) {
        store->WriteInteger(kSection, "WindowWidth", width());
        store->WriteInteger(kSection, "WindowHeight", height());
    }
    store->WriteInteger(kSection, "WindowMaximized", maximized ? 1 : 0);
    const QList<int> sizes = RightSplitter->sizes();
    // A splitter reports 0 for a hidden pane. Saving only while the panel is shown keeps the last
    // real width from being overwritten with that 0.
    if (advanced_ && sizes.size() == 2) store->WriteInteger(kSection, "RightPanelWidth", sizes[1]);
    store->WriteInteger(kSection, "RightPanelVisible", advanced_ ? 1 : 0);
    QDialog::done(result);
}

std::int64_t TFormEditBudget::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    // Relayout is the one message the form acts on; others are ignored, and the answer is 0 either
    // way.
    if (message == FrameMessage::Relayout) CategorySelectorChanged();
    return 0;
}

// Brings budget_ up to date with the selector first, because the read-only test that follows looks
// at budget_ and not at the controls. The panel is then fitted to the selector's new height.
void TFormEditBudget::CategorySelectorChanged() {
    FrameCategorySelector1->StoreTo(budget_, budget_.tags);
    FrameAccessRestrictions1->EnableOk(!db_->IsEntryReadOnly(budget_));
    CategoriesPanel->SetClientHeight(FrameCategorySelector1->GetPreferredHeight());
}

// Returns the id of the selected currency. With nothing selected the index is -1 and the first
// currency counts; with an empty list the result is 0.
std::uint64_t TFormEditBudget::ChosenCurrency() const {
    const int index = CBCurrency->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < currencies_.size())
        return currencies_[static_cast<std::size_t>(index)].header.id;
    return currencies_.empty() ? 0 : currencies_.front().header.id;
}

void TFormEditBudget::CBIntervalChange() {
    // Index 0 is the entry without an interval, where there are no earlier periods to accumulate.
    CBAccumulate->setEnabled(CBInterval->currentIndex() != 0);
    const int item = CBInterval->currentIndex();
    // Items 6 and 7 carry the week hint set in Localize. It is copied to the box itself so that it
    // also shows while the list is closed, and is cleared for the other intervals.
    CBInterval->setToolTip(item == 6 || item == 7 ? CBInterval->itemData(item, Qt::ToolTipRole).toString()
                                                  : QString());
}

void TFormEditBudget::CBAccumulateClick() {
    CBDepth->setEnabled(CBAccumulate->isChecked());
}

void TFormEditBudget::BtExSettingsClick() {
    advanced_ = !advanced_;
    ShowAdvancedSettings();
    // The fields keep their room beside the panels that open.
    const int wanted = kMinimumWidth + std::max(280, RightSplitter->sizes().value(1));
    // The window only ever grows here. A right pane of 340 asks for the minimum width plus 340,
    // while one reported as 0 or 150 counts as 280. Closing the panel leaves the width alone, and
    // so does a maximized window.
    if (advanced_ && !isMaximized() && width() < wanted) resize(wanted, height());
}

void TFormEditBudget::ShowAdvancedSettings() {
    // Pane 1 is the scroll area with the four filter panels, the second widget added to the
    // splitter.
    RightSplitter->widget(1)->setVisible(advanced_);
    // setChecked does not raise triggered, so this cannot call BtExSettingsClick again and flip
    // the state back.
    BtExSettings->setChecked(advanced_);
}

// Makes the four panels work as an accordion: opening one closes the other three, recognised by
// their different tags. The selector's height is set anew first, as its content may need more or
// less room than when it was last measured.
void TFormEditBudget::PanelExpanded(int tag) {
    CategoriesPanel->SetClientHeight(FrameCategorySelector1->GetPreferredHeight());
    for (TCollapsiblePanel* panel :
         {CategoriesPanel, IncludeFiltersPanel, ExcludeFiltersPanel, SettingsPanel})
        if (panel->Tag() != tag) panel->SetCollapsed(true);
}
