/*
 * Implements the transaction register: a tree of rows with a quick-filter place above it and a
 * column of command buttons beside it. One of the Show methods fills the tree: it sets the row
 * settings in rows_, obtains the entries and passes them to RebuildTree, which also restores the
 * selection and the button states. The frame does not query again by itself; when something
 * changes it posts a message to its owner, which fills it again. Attach must come first, because
 * the Show methods and Localize return at once without it. Commands, columns, hints and drag and
 * drop are handed to helper objects that work on the same tree and rows_.
 */
#include "UnitTransactionsFrame.h"

#include "DataBase.h"
#include "DiscIcons.h"
#include "ImageList.h"
#include "ListBitmaps.h"
#include "ListButtons.h"
#include "ListTreeHooks.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "RegisterColumns.h"
#include "RegisterCommands.h"
#include "RegisterDragDrop.h"
#include "UnitFrameActions.h"
#include "ViewQueries.h"
#include "WaitCursor.h"

#include <QToolButton>

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace VTUtils;

namespace {

QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return QString::fromStdU16String(Translate(id, fallback));
}

// The row pictures.
std::unique_ptr<ImageList> MakeTransactionIcons() {
    return MakeDiscIcons(
        {
            {QColor(0xC6, 0x28, 0x28), u"\u2212"}, {QColor(0x2E, 0x7D, 0x32), u"+"},
            {QColor(0x15, 0x65, 0xC0), u"\u21C4"}, {QColor(0xEF, 0x6C, 0x00), u"L"},
            {QColor(0x60, 0x7D, 0x8B), u"\u2261"}, {QColor(0x6A, 0x1B, 0x9A), u"\u00F7"},
            {QColor(0x9E, 0x9E, 0x9E), u""},       {QColor(0x9E, 0x9E, 0x9E), u""},
            {QColor(0x60, 0x7D, 0x8B), u"\u00B1"}, {QColor(0x9E, 0x9E, 0x9E), u""},
            {QColor(0x9E, 0x9E, 0x9E), u""},       {QColor(0x9E, 0x9E, 0x9E), u""},
            {QColor(0x9E, 0x9E, 0x9E), u""},       {QColor(0x9E, 0x9E, 0x9E), u""},
            {QColor(0x9E, 0x9E, 0x9E), u""},       {QColor(0x9E, 0x9E, 0x9E), u""},
            {QColor(0x00, 0x83, 0x8F), u"\u21BB"}, {QColor(0x54, 0x6E, 0x7A), u"\u25A6"},
            {QColor(0xF9, 0xA8, 0x25), u"!"},      {QColor(0x15, 0x65, 0xC0), u"\u21BB"},
            {QColor(0x9E, 0x9E, 0x9E), u"\u2205"}, {QColor(0xF9, 0xA8, 0x25), u"\u2605"},
        },
        12);
}

// The Add button's two pictures: a transaction, a split (as the split rows show it).
std::unique_ptr<ImageList> MakeButtonIcons() {
    // The positions matter: the Add menu's items carry 0 and 1 as their data, and the same numbers
    // pick the picture here.
    return MakeDiscIcons({{QColor(0x2E, 0x7D, 0x32), u"+"}, {QColor(0x6A, 0x1B, 0x9A), u"\u00F7"}}, 12);
}

} // namespace

// Takes over the host's services and wraps the entry editor, if there is one, so that every entry
// stored through it is noted for selection. The wrapper owns the host's function and captures this
// frame, so it must not be used after the frame is gone.
void TTransactionsFrame::SetServices(TRegisterServices services) {
    services_ = std::move(services);
    // The entry an editor stores is selected once the rebuild that follows shows it.
    if (services_.entryEditor)
        services_.entryEditor = [this, editor = std::move(services_.entryEditor)](QWidget* owner,
                                                                                  const TNewEntry& entry) {
            const std::uint64_t id = editor(owner, entry);
            // A result of 0 leaves an earlier pending selection in place. The id goes back to the
            // caller unchanged either way.
            if (id != 0) pendingSelection_ = id;
            return id;
        };
    FrameActions1->SetTextInput(services_.textInput);
    // What can be enabled depends on the services, so the states are worked out again.
    // EnableCommands is called rather than UpdateButtons because the selection has not changed and
    // the owner needs no message.
    EnableCommands();
}

// Builds the widgets first, then the helpers that work on them, then the tree's hooks.
// UpdateButtons comes last because it needs both the buttons and commands_.
TTransactionsFrame::TTransactionsFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TransactionsFrame"));
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        });
    transactionIcons_ = MakeTransactionIcons();
    // rows_ keeps a plain pointer; transactionIcons_ owns the pictures and must live as long as
    // rows_ uses them.
    rows_.TransactionIcons = transactionIcons_.get();
    buttonIcons_ = MakeButtonIcons();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto* left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 8, 0);
    FilterPanel = new QWidget(LeftPanel);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    // As high as the quick-filter bar needs at the user's font, 40 pixels at the least.
    FilterPanel->setMinimumHeight(40);
    FilterPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FilterPanel->hide();
    left->addWidget(FilterPanel);
    TransactionsTreeView = new TVirtualDrawTree(LeftPanel);
    TransactionsTreeView->setObjectName(QStringLiteral("TransactionsTreeView"));
    left->addWidget(TransactionsTreeView, 1);
    layout->addWidget(LeftPanel, 1);

    // Build creates the button column shared with the other lists and fills the two structures;
    // the widgets are then copied to the frame's own fields, through which the rest of the code
    // reaches them.
    TListButtonWidgets made;
    TListButtons list(made);
    list.Build(*this, {.menuName = "TransactionMenu", .close = true, .apply = true});
    ButtonsPanel = made.ButtonsPanel;
    Panel1 = list.Commands;
    BtAdd = made.BtAdd;
    BtCopy = made.BtCopy;
    BtEdit = made.BtEdit;
    BtDelete = made.BtDelete;
    FrameActions1 = made.FrameActions1;
    BtClose = made.BtClose;
    TransactionMenu = list.Menu;
    BtApply = made.BtApply;
    BtMenuAdd = made.BtMenuAdd;
    BtMenuCopy = made.BtMenuCopy;
    BtMenuEdit = made.BtMenuEdit;
    BtMenuDelete = made.BtMenuDelete;
    BtExpandAll = made.BtExpandAll;
    BtCollapseAll = made.BtCollapseAll;
    layout->addWidget(ButtonsPanel);
    // The captions set in the constructor are plain English and stay until Localize replaces them.
    BtMenuAdd->setText(QStringLiteral("Add transaction"));
    // The split command is reached through the Add button's menu only.
    BtMenuAddSplit = new QAction(QStringLiteral("Add split"), TransactionMenu);
    BtMenuAddSplit->setObjectName(QStringLiteral("BtMenuAddSplit"));
    BtMenuAddSplit->setVisible(false);
    // Inserted before Copy, so the two Add commands stand together at that place in the menu.
    TransactionMenu->insertAction(BtMenuCopy, BtMenuAddSplit);
    TransactionMenu->addSeparator();
    BtCustomizeColumns = TransactionMenu->addAction(QStringLiteral("Customize columns"));
    BtCustomizeColumns->setObjectName(QStringLiteral("BtCustomizeColumns"));
    BtMenuAdd->setIcon(buttonIcons_->Icon(0));
    BtMenuAddSplit->setIcon(buttonIcons_->Icon(1));

    // The Add button's own menu, opened by a right click on it: the kind of entry to add.
    AddMenu = new QMenu(this);
    AddMenu->setObjectName(QStringLiteral("AddMenu"));
    auto* addChoice = new QActionGroup(AddMenu);
    // Exclusive, so exactly one of the two kinds stays checked; AddByMenuChoice reads the kind
    // from these check marks.
    addChoice->setExclusive(true);
    const auto choice = [&](const char* name, const QString& caption, int tag) {
        QAction* created = AddMenu->addAction(buttonIcons_->Icon(tag), caption);
        created->setObjectName(QString::fromLatin1(name));
        created->setCheckable(true);
        // A picture in the menu would take the place of the radio mark that shows the kind chosen.
        created->setIconVisibleInMenu(false);
        created->setData(tag);
        addChoice->addAction(created);
        // Both items share one handler, which tells them apart by the number in their data.
        connect(created, &QAction::triggered, this, [this, created] { BtAddTransactionClick(created); });
        return created;
    };
    BtAddTransaction = choice("BtAddTransaction", QStringLiteral("Transaction"), 0);
    BtAddSplit = choice("BtAddSplit", QStringLiteral("Split"), 1);
    BtAddTransaction->setChecked(true);
    // The button's picture has to agree with the checked item: Transaction is checked at the
    // start, so picture 0 is shown.
    SetButtonImage(*BtAdd, *buttonIcons_, 0);
    // With this policy Qt reports a right click as a signal instead of opening a menu itself. The
    // left click stays free for the Add command.
    BtAdd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BtAdd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { AddMenu->popup(BtAdd->mapToGlobal(pos)); });

    // A button and its menu item lead to the same command, so both behave alike. Add has two
    // handlers, but they make the same call.
    connect(BtAdd, &QPushButton::clicked, this, [this] { BtAddClick(); });
    connect(BtCopy, &QPushButton::clicked, this, [this] { BtCopyClick(); });
    connect(BtMenuAdd, &QAction::triggered, this, [this] { BtMenuAddClick(); });
    connect(BtMenuAddSplit, &QAction::triggered, this, [this] { BtMenuAddSplitClick(); });
    connect(BtMenuCopy, &QAction::triggered, this, [this] { BtCopyClick(); });
    connect(BtEdit, &QPushButton::clicked, this, [this] { BtEditClick(); });
    connect(BtMenuEdit, &QAction::triggered, this, [this] { BtEditClick(); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { BtDeleteClick(); });
    connect(BtMenuDelete, &QAction::triggered, this, [this] { BtDeleteClick(); });
    connect(BtApply, &QAction::triggered, this, [this] { BtApplyClick(); });
    connect(BtExpandAll, &QAction::triggered, this, [this] { ExpandAll(TransactionsTreeView->Nodes()); });
    connect(BtCollapseAll, &QAction::triggered, this, [this] { CollapseAll(TransactionsTreeView->Nodes()); });
    connect(BtCustomizeColumns, &QAction::triggered, this, [this] { CustomizeColumns(); });

    TVirtualDrawTree& tree = *TransactionsTreeView;
    // The order counts: dragDrop_ is handed *commands_, so commands_ has to exist before it.
    columns_ = std::make_unique<TRegisterColumns>(tree, rows_);
    hints_ = std::make_unique<TRegisterHints>(*this, tree, rows_, db_);
    commands_ = std::make_unique<TRegisterCommands>(*this, tree, rows_, db_, services_, firstAccountId_,
                                                    [this] { NotifyOwnerChanged(); });
    dragDrop_ =
        std::make_unique<TRegisterDragDrop>(tree, rows_, db_, *commands_, [this] { NotifyOwnerChanged(); });
    connect(BtClose, &QPushButton::clicked, this, &TTransactionsFrame::CloseClicked);
    // The Name column takes the width the other columns leave.
    tree.SetFillColumnTag(kColName);
    // Cells, the row menu and the double click as every list draws and opens them; the header and the
    // search follow the register's own columns below.
    InstallListTreeHooks(tree, {.customizeColumns = [this] { CustomizeColumns(); },
                                .rowMenu = TransactionMenu,
                                .open = [this] { BtEditClick(); }});
    // These assignments come after InstallListTreeHooks, so where both set the same hook the
    // register's own version stays.
    tree.OnMeasureItem = &TTransactionsFrame::MeasureItem;
    tree.OnHeaderCaption = [](int tag) { return GetColumnCaption(tag); };
    tree.OnHeaderClick = [this](int column, Qt::MouseButton button) { HeaderClick(column, button); };
    tree.OnHeaderDragged = [this] { HeaderDragged(); };
    tree.OnColumnResize = [this](int column) { columns_->KeepWidth(column); };
    // Both events lead to the same update, because the button states depend on the focused row
    // while fewer than two rows are selected and on the selection otherwise.
    tree.OnFocusChanged = [this](TVTNode*) { UpdateButtons(); };
    tree.OnSelectionChanged = [this] { UpdateButtons(); };
    // The owner hears of a check mark only while the view options ask for check boxes. The message
    // carries no row, so the owner has to look up for itself what is checked.
    tree.OnChecked = [this](TVTNode&) {
        if (rows_.CheckBoxes) PostWindowMessage(owner_, kCheckMessage, 0, 0);
    };
    tree.OnGetHintSize = [this](const TVTNode& node, int column) { return HintSize(node, column); };
    tree.OnDrawHint = [this](QPainter& painter, const QRect& rect, const TVTNode& node, int column) {
        DrawHint(painter, rect, node, column);
    };
    tree.OnIncrementalSearch = FirstCellSearch(tree, CompareSearchText);
    // A drag carries the whole selection once it holds an entry row; only the entry rows change.
    tree.OnDragAllowed = [this](const TVTNode&) { return dragDrop_->DragAllowed(); };
    tree.OnDragOver = [this](const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode) {
        return dragDrop_->DropAllowed(target);
    };
    tree.OnDragDrop = [this](const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode) {
        dragDrop_->Drop(target);
    };
    UpdateButtons();
}

TTransactionsFrame::~TTransactionsFrame() {
    // The receiver's callback holds a pointer to this frame, so it is detached before the members
    // the callback uses are destroyed.
    receiver_->Detach();
}

WindowHandle TTransactionsFrame::Handle() {
    return receiver_->Handle();
}

// Receives what is posted to Handle(). For a bulk action lParam carries the action code, while the
// chosen values are still in the panel and are read from there. Other messages are ignored, and
// the result is 0 in every case.
std::int64_t TTransactionsFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // The quick-filter bar's changes go on to the owner, who fills the register again.
    if (message == kChangedMessage) NotifyOwnerChanged();
    if (message == TFrameActions::kActionMessage) ApplyBatchAction(static_cast<int>(lParam));
    return 0;
}

void TTransactionsFrame::Attach(const WindowHandle& owner, const std::string& section,
                                const TRegisterHost& host) {
    // A second call is ignored even if it names another owner or section; Detach has to come
    // between the two.
    if (isAttached_) return;
    InstallListBitmaps();
    rows_.ScheduledMode = host.scheduled;
    accountsFromFilterBar_ = host.accountsFromFilterBar;
    FilterPanel->hide();
    rows_.SearchText.clear();
    owner_ = owner;
    db_ = GetDataBase();
    // A borrowed pointer to the settings' pictures; Detach sets it back to null.
    rows_.CategoryIcons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    ButtonsPanel->setVisible(!host.hideButtons);
    if (!host.hideButtons) {
        // The panel's owner is this frame's own handle, not owner_, so its messages arrive in
        // HandleMessage. With the buttons hidden the panel is never attached, which is why
        // Localize asks IsAttached before it uses the panel's width.
        FrameActions1->Attach(Handle(), {.categorize = true,
                                         .categoryKind = tavix::kRootTransactions,
                                         .favorites = true,
                                         .transactionStatus = true,
                                         .rename = true,
                                         .access = true,
                                         .customFields = true});
        BtClose->setVisible(host.showClose);
    }
    columns_->Attach(section, db_);
    // A one-day range that stands until ShowAccounts sets another.
    rows_.DateFrom = rows_.DateTo = tavix::ADate::Today();
    isAttached_ = true;
}

// Lets go of the owner, the database and the borrowed pictures. The panel and the columns are
// detached while db_ and owner_ are still set. Afterwards the Show methods do nothing until the
// next Attach.
void TTransactionsFrame::Detach() {
    if (!isAttached_) return;
    FrameActions1->Detach();
    columns_->Detach();
    owner_.clear();
    rows_.CategoryIcons = nullptr;
    db_ = nullptr;
    isAttached_ = false;
}

// Sets fonts and texts from the current settings and language, then fits the button column to the
// new captions. It has to run after Attach, and again when the language or font size changes.
void TTransactionsFrame::Localize() {
    if (!isAttached_) return;
    QFont treeFont = TransactionsTreeView->font();
    treeFont.setPointSize(GetSettings()->FontSize);
    TransactionsTreeView->setFont(treeFont);
    QFont headerFont = TransactionsTreeView->header()->font();
    headerFont.setPointSize(GetSettings()->GetFormFontSize());
    TransactionsTreeView->header()->setFont(headerFont);
    // The text ids run from 100 to 111. Index 0 is January with id 100, while QLocale counts
    // months from 1, hence the month + 1. The locale's own name is the fallback.
    for (int month = 0; month < 12; ++month)
        rows_.MonthNames[static_cast<std::size_t>(month)] =
            Translate(static_cast<std::uint32_t>(100 + month),
                      QLocale().standaloneMonthName(month + 1, QLocale::LongFormat).toStdU16String());
    rows_.IncomeExpenseText = Translate(23003, u"Income and expenses");
    rows_.IncomeText = Translate(1038, u"Income");
    rows_.ExpensesText = Translate(1039, u"Expenses");
    rows_.TransfersText = Translate(1090, u"Transfers");
    rows_.LoansText = Translate(1102, u"Loans");
    rows_.TotalText = Translate(23007, u"Total");
    rows_.SplitText = Translate(23009, u"Split");
    rows_.AwaitingApprovalText = Translate(32001, u"Awaiting approval");
    BtAdd->setText(Tr(4, u"Add"));
    BtCopy->setText(Tr(10, u"Copy"));
    BtEdit->setText(Tr(5, u"Edit"));
    BtDelete->setText(Tr(6, u"Delete"));
    BtApply->setText(Tr(1086, u"Apply now"));
    BtMenuCopy->setText(Tr(10, u"Copy"));
    BtMenuEdit->setText(Tr(5, u"Edit"));
    BtMenuDelete->setText(Tr(6, u"Delete"));
    BtMenuAdd->setText(Tr(23032, u"Add transaction"));
    BtMenuAddSplit->setText(Tr(23010, u"Add split"));
    BtAddTransaction->setText(Tr(2000, u"Transaction"));
    BtAddSplit->setText(Tr(23009, u"Split"));
    BtExpandAll->setText(Tr(23014, u"Expand all"));
    BtCollapseAll->setText(Tr(23015, u"Collapse all"));
    BtClose->setText(Tr(8, u"Close"));
    BtCustomizeColumns->setText(Tr(23005, u"Customize columns"));
    FrameActions1->Localize();
    const QFontMetrics metrics(font());
    int width = 50;
    // The Add caption gets 12 pixels more than the others: a text 80 pixels wide counts as 92.
    width = std::max(width, metrics.horizontalAdvance(BtAdd->text()) + 12);
    for (const QPushButton* each : {BtCopy, BtEdit, BtDelete})
        width = std::max(width, metrics.horizontalAdvance(each->text()));
    if (BtClose->isVisible()) width = std::max(width, metrics.horizontalAdvance(BtClose->text()));
    // The actions panel below the buttons sizes its own buttons; the column must not cut them.
    const int actionsWidth = FrameActions1->IsAttached() ? FrameActions1->BtCategorize->width() : 0;
    // The widest caption gets 36 pixels more and is held between 100 and 250: 40 first counts as
    // 50, gives 86 and is raised to 100; 90 in the Copy button gives 126; 230 gives 266 and is cut
    // to 250. The actions panel is compared after that, so it can push the column past 250.
    ButtonsPanel->setFixedWidth(std::max(std::clamp(width + 36, 100, 250), actionsWidth));
}

void TTransactionsFrame::SetContentFlags(const TRegisterContent& content) {
    // Only stored. The flags show their effect at the next fill, where DateRows goes into the
    // query and TotalRow decides whether the rows can have one height.
    rows_.Content = content;
}

void TTransactionsFrame::SetViewOptions(const TRegisterView& view) {
    rows_.AllDays = view.allDays;
    rows_.CheckBoxes = view.checkBoxes;
    rows_.DatesAscending = view.datesAscending;
    // The narrow layout has 15 columns and the wide one 29 or 30. Without wideLayout the
    // thirtyColumns flag has no effect.
    columns_->SetCount(!view.wideLayout ? 15 : (view.thirtyColumns ? 30 : 29));
}

void TTransactionsFrame::SetGrouping(const TRegisterGrouping& grouping) {
    rows_.Grouping = grouping;
}

void TTransactionsFrame::ShowFilterPanel(bool shown) {
    FilterPanel->setVisible(shown);
}
void TTransactionsFrame::ShowButtonsPanel(bool shown) {
    ButtonsPanel->setVisible(shown);
}
bool TTransactionsFrame::FilterPanelShown() const {
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while a
    // parent window is not shown, and the answer would then depend on the moment of asking.
    return !FilterPanel->isHidden();
}
QWidget& TTransactionsFrame::FilterPanelPlace() {
    return *FilterPanel;
}

void TTransactionsFrame::SetNoMargins() {
    layout()->setContentsMargins(0, 0, 0, 0);
    LeftPanel->layout()->setContentsMargins(0, 0, 0, 0);
}

// The single way the frame asks to be filled again: it tells the owner, who knows which accounts,
// period or schedules the list is meant to show.
void TTransactionsFrame::NotifyOwnerChanged() {
    PostWindowMessage(owner_, kChangedMessage, 0, 0);
}

std::string TTransactionsFrame::LayoutSection() const {
    return columns_->LayoutSection();
}

// ---- Queries ----

void TTransactionsFrame::ShowAccounts(const std::set<std::uint64_t>& accountIds, bool statusFilterOn,
                                      tavix::ADate firstDay, tavix::ADate lastDay,
                                      std::uint64_t displayCurrencyId, std::uint8_t status) {
    if (!isAttached_ || db_ == nullptr) return;
    WaitCursor wait;
    FrameActions1->Refresh();
    rows_.DateFrom = firstDay;
    rows_.DateTo = lastDay;
    // The two days may come in either order: 31 May to 1 May becomes 1 May to 31 May.
    if (rows_.DateTo < rows_.DateFrom) std::swap(rows_.DateFrom, rows_.DateTo);
    rows_.DisplayCurrencyId = displayCurrencyId;
    rows_.AccountIds = accountIds;
    tavix::TTransactionQuery query;
    query.statusFilterOn = statusFilterOn;
    query.statusWanted = status;
    // Cleared before QuickFilters gets the chance to fill it, so the search text of an earlier
    // fill does not linger.
    rows_.SearchText.clear();
    // The quick-filter bar is not built yet; while it is missing the host's choice stands alone.
    if (rows_.AccountIds.empty()) db_->GetAccountIds(rows_.AccountIds);
    // Must follow the line above: an empty set of accounts means all of them, and before it is
    // filled no account would be found and the result would be 0.
    firstAccountId_ = FirstShownAccount();
    query.firstDay = rows_.DateFrom;
    query.lastDay = rows_.DateTo;
    query.accounts = rows_.AccountIds;
    query.keepEarlyUncleared = rows_.Content.DateRows;
    // Runs last, when the query already holds the host's choice, so the bar can narrow any part of
    // it. What it changes in query.accounts does not reach rows_.AccountIds or firstAccountId_,
    // which are set by then.
    if (QuickFilters) QuickFilters(query, rows_.SearchText);
    tavix::TTransactionRefs result;
    db_->QueryTransactionRefs(result, rows_.DisplayCurrencyId, query);
    // The true tells the rebuild that no id occurs twice in this result. The other Show methods do
    // not claim that for theirs.
    RebuildTree(result, true);
}

// Finds the first shown account in the order QueryAccounts returns them, not the one with the
// smallest id. If the accounts come as 7, 3, 5 and the list shows 3 and 5, the result is 3. With
// no match it is 0.
std::uint64_t TTransactionsFrame::FirstShownAccount() const {
    std::vector<tavix::TAccount> accounts;
    db_->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    for (const tavix::TAccount& account : accounts)
        if (rows_.AccountIds.contains(account.header.id)) return account.header.id;
    return 0;
}

// Fills the register with schedules from all accounts, in the default currency. The register's
// date range plays no part in the query.
void TTransactionsFrame::ShowScheduled(bool statusFilterOn, bool active) {
    if (!isAttached_ || db_ == nullptr) return;
    WaitCursor wait;
    FrameActions1->Refresh();
    rows_.AccountIds.clear();
    rows_.DisplayCurrencyId = db_->defaultCurrency;
    rows_.SearchText.clear();
    tavix::TScheduledTransactionQuery query;
    // Two filters with similar names meet here: the caller's statusFilterOn says whether to filter
    // by active or inactive schedules, while query.statusFilterOn below comes from the
    // quick-filter bar and is a separate condition.
    query.activityFilterOn = statusFilterOn;
    query.activeWanted = active;
    db_->GetAccountIds(rows_.AccountIds);
    firstAccountId_ = FirstShownAccount();
    query.accounts = rows_.AccountIds;
    // The host's quick-filter bar narrows the schedules as it narrows the transactions.
    if (QuickFilters) {
        // QuickFilters only knows the transaction query, so it fills a temporary one, and the
        // conditions schedules share are moved over field by field. Days or accounts set in it are
        // not taken over, and a new filter of the bar needs its own line here.
        tavix::TTransactionQuery chosen;
        QuickFilters(chosen, rows_.SearchText);
        query.categories = std::move(chosen.categories);
        query.familyMembers = std::move(chosen.familyMembers);
        query.payees = std::move(chosen.payees);
        query.projects = std::move(chosen.projects);
        query.tags = std::move(chosen.tags);
        query.favouritesFilterOn = chosen.favouritesFilterOn;
        query.favouritesWanted = chosen.favouritesWanted;
        query.statusFilterOn = chosen.statusFilterOn;
        query.statusWanted = chosen.statusWanted;
    }
    std::vector<tavix::TTransaction> result;
    db_->QueryScheduledTransactions(result, rows_.DisplayCurrencyId, query);
    RebuildTree(tavix::TTransactionRefs::Of(result));
}

// Shows a list the caller has already made, with no transaction query and no quick filters; that
// is why the filter place is hidden. The set of shown accounts becomes all that QueryAccounts
// returns.
void TTransactionsFrame::ShowList(const std::vector<tavix::TTransaction>& transactions,
                                  std::uint64_t displayCurrencyId) {
    if (!isAttached_ || db_ == nullptr) return;
    WaitCursor wait;
    FrameActions1->Refresh();
    FilterPanel->hide();
    rows_.DisplayCurrencyId = displayCurrencyId;
    rows_.AccountIds.clear();
    std::vector<tavix::TAccount> accounts;
    db_->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    for (const tavix::TAccount& account : accounts)
        rows_.AccountIds.insert(account.header.id);
    RebuildTree(tavix::TTransactionRefs::Of(transactions));
}

// The common end of every fill. The columns and the root buttons are settled before the rows are
// made, and the selection is restored only once the new rows exist.
void TTransactionsFrame::RebuildTree(const tavix::TTransactionRefs& entries, bool idsDistinct) {
    columns_->LoadOnce();
    TVirtualDrawTree& tree = *TransactionsTreeView;
    tree.SetShowRootButtons(rows_.ShowRootButtons());
    // Remembered as ids, not as nodes, because the rebuild replaces the rows. The same schedules
    // are picked again right after it.
    const std::vector<std::uint64_t> pickedSchedules = PickedSchedules(tree.Nodes());
    rows_.RebuildTree(tree.Nodes(), *db_, entries, idsDistinct);
    PickSchedulesAgain(tree, pickedSchedules);
    // Rows of one height let the view skip measuring: only entries and no sections or groups.
    bool uniform = !rows_.HasSections() && !rows_.Content.TotalRow;
    for (const auto& child : tree.Nodes().Root()->Children)
        if (!child->Children.empty()) {
            // A single row with rows below it is enough to rule out one common height.
            uniform = false;
            break;
        }
    // Qt then takes one row's height for all of them. That fits while all rows are entries of 27
    // pixels, but sections and groups measure 29 or 49 and would be drawn at the wrong height.
    tree.setUniformRowHeights(uniform);
    SelectChangedRows();
    UpdateButtons();
}

void TTransactionsFrame::SelectChangedRows() {
    // The watch is asked at every rebuild, even when the pending selection then replaces its
    // answer.
    std::vector<std::uint64_t> keys = revertWatch_.TouchedSinceLastLook(*db_);
    // A stored entry goes before the touched ones: with 42 pending and the keys 7 and 8, only 42
    // is selected. The exchange resets it to 0, so it counts for one fill and later ones do not
    // pull the selection back.
    if (const std::uint64_t stored = std::exchange(pendingSelection_, 0); stored != 0) keys.assign(1, stored);
    // Entries outside what the list shows leave the selection as it was.
    std::vector<TVTNode*> rows = EntryRowsOf(TransactionsTreeView->Nodes(), keys, true);
    // A stored schedule is found by its occurrence rows, which carry keys of their own.
    if (rows.empty()) rows = OccurrenceRowsOf(TransactionsTreeView->Nodes(), keys);
    SelectRows(*TransactionsTreeView, rows);
}

// ---- Header and columns ----

QString TTransactionsFrame::GetColumnCaption(int tag) {
    return TRegisterColumns::Caption(tag);
}

void TTransactionsFrame::LoadColumns() {
    columns_->Load();
}

void TTransactionsFrame::CustomizeColumns() {
    // Customize returns true when the list has to be filled again; otherwise the owner is not
    // disturbed.
    if (columns_->Customize(this, services_.columnChooser)) NotifyOwnerChanged();
}

void TTransactionsFrame::HeaderClick(int column, Qt::MouseButton button) {
    if (button == Qt::RightButton)
        CustomizeColumns();
    else if (button == Qt::LeftButton)
        columns_->SortBy(column);
}

void TTransactionsFrame::HeaderDragged() {
    // The new order is kept even while the frame is not attached; only the reload below needs an
    // owner.
    columns_->KeepOrder();
    if (!isAttached_) return;
    // The header is rebuilt after the view has finished moving its section.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The old rows go before the columns are loaded, so none of them is drawn under the
            // new header. The list stays empty until the owner fills it again. As the call is
            // queued with this frame as its context, Qt drops it if the frame is destroyed first.
            TransactionsTreeView->Nodes().Clear();
            LoadColumns();
            NotifyOwnerChanged();
        },
        Qt::QueuedConnection);
}

// ---- Drawing ----

int TTransactionsFrame::MeasureItem(const TVTNode& node) {
    // A section after the first is 20 pixels higher, which sets it apart from the rows above it.
    // RebuildTree relies on the 27 for entries, so a row kind with another height must also switch
    // off the uniform heights there.
    if (node.Row.Kind == kRowSection) return node.Index() == 0 ? 29 : 49;
    if (node.Row.Kind == kRowGroup) return 29;
    return 27;
}

// ---- Printing ----

void TTransactionsFrame::Print(TPrintPage& page, int& y, int unit) {
    columns_->Print(page, y, unit);
}

// ---- Commands ----

void TTransactionsFrame::BtAddClick() {
    commands_->Add();
}

void TTransactionsFrame::BtMenuAddClick() {
    commands_->Add();
}

void TTransactionsFrame::BtMenuAddTransactionClick() {
    commands_->AddTransaction();
}

// Makes the clicked kind the current one, shows it on the Add button and starts adding at once. A
// null item counts as a transaction. Setting the check marks from code emits no triggered signal,
// so the handler does not call itself.
void TTransactionsFrame::BtAddTransactionClick(QAction* item) {
    const bool split = item != nullptr && item->data().toInt() == 1;
    BtAddTransaction->setChecked(!split);
    BtAddSplit->setChecked(split);
    SetButtonImage(*BtAdd, *buttonIcons_, BtAddTransaction->isChecked() ? 0 : 1);
    AddByMenuChoice();
}

void TTransactionsFrame::AddByMenuChoice() {
    if (BtAddSplit->isChecked())
        BtMenuAddSplitClick();
    else
        BtMenuAddTransactionClick();
}

void TTransactionsFrame::BtMenuAddSplitClick() {
    commands_->AddSplit();
}

void TTransactionsFrame::BtCopyClick() {
    commands_->Copy();
}

void TTransactionsFrame::BtEditClick() {
    commands_->Edit();
}

void TTransactionsFrame::BtApplyClick() {
    commands_->Apply();
}

// Delete returns the id of the row to go on from, or 0, which leaves the pending selection alone.
// The selecting itself happens in SelectChangedRows at the next rebuild.
void TTransactionsFrame::BtDeleteClick() {
    // The fill that follows puts the keys on the row that took the deleted ones' place, so a
    // second Delete or an arrow key goes on from there.
    if (const std::uint64_t next = commands_->Delete(); next != 0) pendingSelection_ = next;
}

void TTransactionsFrame::ApplyBatchAction(int code) {
    // The panel is handed over along with the code, because the code only says what to change and
    // the new value is read from the panel.
    commands_->ApplyBatchAction(code, *FrameActions1);
}

// The main window's Edit commands, each with the button that shows whether it can run.
struct TTransactionsFrame::TEditCommand {
    PanelCommand code;
    // Pointers to members, so one constant table serves every frame; the button and the method are
    // looked up through this at the time of the call.
    QPushButton* TTransactionsFrame::*button;
    void (TTransactionsFrame::*run)();
};
// ExecuteCommand and CommandAvailable both read this table, so what runs and what decides its
// availability stay in one row. A fifth command needs the size raised here and in the class.
const TTransactionsFrame::TEditCommand TTransactionsFrame::kEditCommands[4] = {
    {PanelCommand::Add, &TTransactionsFrame::BtAdd, &TTransactionsFrame::BtAddClick},
    {PanelCommand::Copy, &TTransactionsFrame::BtCopy, &TTransactionsFrame::BtCopyClick},
    {PanelCommand::Edit, &TTransactionsFrame::BtEdit, &TTransactionsFrame::BtEditClick},
    {PanelCommand::Delete, &TTransactionsFrame::BtDelete, &TTransactionsFrame::BtDeleteClick},
};

// Runs the command's method without looking at its button; whether it can run is for the caller to
// ask through CommandAvailable. An unknown code does nothing.
void TTransactionsFrame::ExecuteCommand(int code) {
    for (const TEditCommand& command : kEditCommands)
        if (static_cast<int>(command.code) == code) (this->*command.run)();
}

bool TTransactionsFrame::CommandAvailable(int code) const {
    for (const TEditCommand& command : kEditCommands)
        if (static_cast<int>(command.code) == code) return (this->*command.button)->isEnabled();
    // A code that is not in the table counts as not available.
    return false;
}

// ---- Drag and drop ----

bool TTransactionsFrame::DragAllowed() const {
    return dragDrop_->DragAllowed();
}

void TTransactionsFrame::DropOnNode(TVTNode* target) {
    dragDrop_->Drop(target);
}

// ---- Incremental search ----

int TTransactionsFrame::CompareSearchText(const VTRow& row, const QString& text, bool wholeText) {
    // Unlike the other lists, a register row without cells does not stop the search.
    if (row.Cells.empty()) return 0;
    return wholeText ? SearchFirstCell(row, text, true) : CompareFirstCell(row, text);
}

// ---- Buttons ----

void TTransactionsFrame::UpdateButtons() {
    EnableCommands();
    PostWindowMessage(owner_, kSelectionMessage, 0, 0);
}

// Works out every button from the selection, the focused row and the services at hand. It posts
// nothing, so SetServices can call it without reporting a change of selection.
void TTransactionsFrame::EnableCommands() {
    const TVTNodeTree& nodes = TransactionsTreeView->Nodes();
    const TVTNode* focused = nodes.Focused();
    const bool editor = commands_->HasEditor();
    bool copy = false;
    bool edit = false;
    bool remove = false;
    bool apply = false;
    // With two or more rows selected only Delete is considered, whatever row has the focus.
    if (nodes.SelectedCount() >= 2) {
        remove = true;
    } else if (focused != nullptr) {
        // Copy is offered for any focused row, Edit and Delete only for an entry, and Apply only
        // for an entry with its OwnerFlag set. A focused group row thus leaves Copy alone.
        copy = true;
        edit = remove = focused->Row.Kind == kRowEntry;
        apply = focused->Row.Kind == kRowEntry && focused->Row.OwnerFlag;
    }
    // Commands whose windows are not part of the program yet stay disabled.
    BtAdd->setEnabled(editor);
    BtMenuAdd->setEnabled(editor);
    BtAddTransaction->setEnabled(editor);
    BtAddSplit->setEnabled(editor && !rows_.ScheduledMode);
    // The menu items copy the state of their buttons instead of repeating the conditions, so the
    // buttons have to be set first.
    BtMenuAddSplit->setEnabled(BtAddSplit->isEnabled());
    BtCopy->setEnabled(editor && copy);
    BtEdit->setEnabled(editor && edit);
    // Delete passes over silently the rows the user may not change: it is on only while it has
    // one to take.
    BtDelete->setEnabled(remove && commands_->AnySelectedDeletable());
    // Apply is hidden when it does not fit the row, while the other commands stay in view and are
    // greyed.
    BtApply->setVisible(apply);
    BtApply->setEnabled(apply);
    BtMenuCopy->setEnabled(BtCopy->isEnabled());
    BtMenuEdit->setEnabled(BtEdit->isEnabled());
    BtMenuDelete->setEnabled(BtDelete->isEnabled());
    BtCustomizeColumns->setEnabled(static_cast<bool>(services_.columnChooser));
    // The actions panel changes the selected rows the user may change: without one, Check and the
    // rest would do nothing.
    FrameActions1->setEnabled(commands_->AnySelectedChangeable());
}

QString TTransactionsFrame::SelectionTotalText() const {
    const TVTNodeTree& nodes = TransactionsTreeView->Nodes();
    // One selected row already shows its own amount, so a total is given from two rows on; below
    // that the text is empty.
    if (nodes.SelectedCount() < 2 || db_ == nullptr) return {};
    std::vector<TVTNode*> selected;
    // The cast is needed because the collecting function takes a node that is not const; this
    // method only reads the rows it gets back.
    CollectSelectedNodes(const_cast<TVTNode*>(nodes.Root()), selected);
    double sum = 0;
    // Section rows are left out of the sum: a selected section with entries of -20 and 50 gives
    // 30. The amounts are added without conversion and written in the display currency.
    for (const TVTNode* node : selected)
        if (node->Row.Kind != kRowSection) sum += node->Row.Amount;
    return QString::fromStdU16String(db_->FormatAmount(sum, rows_.DisplayCurrencyId, false));
}
