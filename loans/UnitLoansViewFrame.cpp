/*
 * Lays out the loans page, connects its parts and rebuilds the loans list with the repayments
 * below it. Refresh is the centre: it turns the tool bar and the quick filters into a query, has
 * the data base calculate the loans, lets rows_ fill the tree, and then brings the selection, the
 * lower register and the buttons in line. Messages from the child frames arrive in HandleMessage,
 * and those that change what is listed end in Refresh. The constructor works without a data base;
 * Refresh and LoadColumns do nothing until the page is attached.
 */
#include "UnitLoansViewFrame.h"

#include "DataBase.h"
#include "ImageList.h"
#include "ListTreeHooks.h"
#include "LoanFigures.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "QuickFilterQuery.h"
#include "RowSelection.h"
#include "ShownAmounts.h"
#include "SymbolicIcons.h"
#include "Transactionstreeutils.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"
#include "UnitLoansFilters.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace VTUtils;

namespace {

// The register's height when the settings hold no BottomPanelHeight.
constexpr int kDefaultBottomHeight = 192;
// The loans list keeps at least this much of the page's height.
constexpr int kTopMinimum = 300;

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// An icon's place in the list follows the order of the Add calls, so reordering them would change
// which picture a given position shows.
std::unique_ptr<ImageList> MakeLoanIcons() {
    auto icons = std::make_unique<ImageList>(QSize(16, 16));
    icons->Add(SymbolicIcon(QStringLiteral("mail-send-symbolic")));         // debtor: money lent
    icons->Add(SymbolicIcon(QStringLiteral("mail-reply-sender-symbolic"))); // creditor: money borrowed
    icons->Add(SymbolicIcon(QStringLiteral("view-conceal-symbolic")));      // hidden
    icons->Add(SymbolicIcon(QStringLiteral("changes-prevent-symbolic")));   // read-only
    return icons;
}

// Decides which columns LoadColumns aligns right and makes wide enough for a typical figure.
// Progress and interest rate are not among them; interest gets a width of its own there.
bool IsAmountColumn(int tag) {
    return tag == kLoanColToRepay || tag == kLoanColPaid || tag == kLoanColRemainder || tag == kLoanColAmount;
}

} // namespace

void TFrameLoansView::SetRegisterServices(TRegisterServices services) {
    // The parameter is empty after the move, so the lines below must read services_, not services.
    services_ = std::move(services);
    FrameActions1->SetTextInput(services_.textInput);
    TransactionsFrame1->SetServices(services_);
}

TFrameLoansView::TFrameLoansView(QWidget* parent) : TPanelBase(parent, "FrameLoansView1", "LoansView") {
    loanIcons_ = MakeLoanIcons();
    // rows_ only borrows the icons. loanIcons_ is declared before rows_ and so is destroyed after
    // it, which keeps the pointer valid for as long as rows_ exists.
    rows_.LoanIcons = loanIcons_.get();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopPanel"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 8, 8, 6);
    FrameLoansFilters1 = new TFrameLoansFilters(top);
    topLayout->addWidget(FrameLoansFilters1);
    layout->addWidget(top);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    const TFilterSide side = NewFilterSide(this, {8, 0, 8, 8}, 6);
    LeftPanel = side.leftPanel;
    FilterPanel = side.filterPanel;
    FrameFilters1 = side.filters;
    QVBoxLayout* left = side.layout;

    TopSplitter = new QSplitter(Qt::Vertical, LeftPanel);
    TopSplitter->setObjectName(QStringLiteral("TopSplitter"));
    TopSplitter->setHandleWidth(8);
    // Without collapsing, dragging the handle cannot push the register below the minimum height of
    // 100 set on BottomPanel.
    TopSplitter->setChildrenCollapsible(false);
    LoansPanel = new QWidget(TopSplitter);
    LoansPanel->setObjectName(QStringLiteral("LoansPanel"));
    auto* loansLayout = new QVBoxLayout(LoansPanel);
    loansLayout->setContentsMargins(0, 0, 0, 0);
    LoansTree = new TVirtualDrawTree(LoansPanel);
    LoansTree->setObjectName(QStringLiteral("LoansTree"));
    loansLayout->addWidget(LoansTree);
    FrameFilters1->SetResultsList(LoansTree);
    BottomPanel = new QWidget(TopSplitter);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setMinimumHeight(100);
    auto* bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    TransactionsTopPanel = new QWidget(BottomPanel);
    TransactionsTopPanel->setObjectName(QStringLiteral("TransactionsTopPanel"));
    TransactionsTopPanel->setFixedHeight(26);
    auto* strip = new QHBoxLayout(TransactionsTopPanel);
    strip->setContentsMargins(0, 0, 0, 0);
    BtAddRepayment = new QToolButton(TransactionsTopPanel);
    BtAddRepayment->setObjectName(QStringLiteral("BtAddRepayment"));
    BtAddRepayment->setFixedSize(26, 26);
    BtAddRepayment->setIcon(SymbolicIcon(QStringLiteral("list-add-symbolic")));
    BtAddRepayment->setAutoRaise(true);
    strip->addWidget(BtAddRepayment);
    LbRepayments = new QLabel(QStringLiteral("Repayments"), TransactionsTopPanel);
    LbRepayments->setObjectName(QStringLiteral("LbRepayments"));
    strip->addWidget(LbRepayments, 1);
    BtCustomizeColumns = new QToolButton(TransactionsTopPanel);
    BtCustomizeColumns->setObjectName(QStringLiteral("BtCustomizeColumns"));
    BtCustomizeColumns->setFixedSize(26, 26);
    BtCustomizeColumns->setIcon(SymbolicIcon(QStringLiteral("view-column-symbolic")));
    BtCustomizeColumns->setAutoRaise(true);
    strip->addWidget(BtCustomizeColumns);
    bottom->addWidget(TransactionsTopPanel);
    TransactionsFrame1 = new TTransactionsFrame(BottomPanel);
    TransactionsFrame1->setObjectName(QStringLiteral("TransactionsFrame1"));
    // The register keeps margins for a window of its own and for its buttons, which it hides
    // here; inside the page, the page's margins hold and it lines up with the loans above.
    TransactionsFrame1->SetNoMargins();
    bottom->addWidget(TransactionsFrame1, 1);
    // Both panels are already children of the splitter; adding them here fixes their order. The
    // loans are index 0 and the register index 1, which every use of sizes() on this page relies
    // on.
    TopSplitter->addWidget(LoansPanel);
    TopSplitter->addWidget(BottomPanel);
    // When the page grows, the extra height goes to the loans, and the register keeps the height
    // the user gave it.
    TopSplitter->setStretchFactor(0, 1);
    TopSplitter->setStretchFactor(1, 0);
    left->addWidget(TopSplitter, 1);
    body->addWidget(LeftPanel, 1);

    // The page offers no Copy button, which matches CommandAvailable refusing PanelCommand::Copy.
    buttons_.Build(*this, {.commandsName = "Panel2",
                           .menuName = "LoanMenu",
                           .margins = {0, 0, 8, 8},
                           .width = 111 + 8,
                           .copy = false,
                           .addIcon = "list-add-symbolic",
                           .editIcon = "document-edit-symbolic",
                           .deleteIcon = "edit-delete-symbolic",
                           .expandAllIcon = "list-add-symbolic",
                           .collapseAllIcon = "list-remove-symbolic"});
    Panel2 = buttons_.Commands;
    LoanMenu = buttons_.Menu;
    body->addWidget(ButtonsPanel);
    layout->addLayout(body, 1);

    buttons_.Connect(this, {.add = [this] { BtAddClick(); },
                            .edit = [this] { BtEditClick(); },
                            .remove = [this] { BtDeleteClick(); },
                            .expandAll = [this] { BtExpandAllClick(); },
                            .collapseAll = [this] { BtCollapseAllClick(); }});
    connect(BtAddRepayment, &QToolButton::clicked, this, [this] { BtAddRepaymentClick(); });
    connect(BtCustomizeColumns, &QToolButton::clicked, this,
            [this] { TransactionsFrame1->CustomizeColumns(); });
    // Holds a drag to the limit of TopSplitterCanResize, which lowers the value passed in. With a
    // page height of 700 the limit is 400, so sizes of 200 and 480 become 280 and 400. The total
    // stays the same, and setSizes does not emit splitterMoved, so the handler does not call
    // itself.
    connect(TopSplitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = TopSplitter->sizes();
        int lower = sizes.value(1);
        if (!TopSplitterCanResize(lower))
            TopSplitter->setSizes({sizes.value(0) + sizes.value(1) - lower, lower});
    });

    TVirtualDrawTree& tree = *LoansTree;
    tree.SetFillColumnTag(kLoanColName);
    tree.OnMeasureItem = &TFrameLoansView::MeasureItem;
    tree.OnHeaderCaption = [](int tag) { return GetColumnCaption(tag); };
    // The hooks are called later, possibly before the page is attached, hence the attached_ test
    // in layoutSection.
    InstallListTreeHooks(tree,
                         {.layoutSection = [this] { return attached_ ? LayoutSection() : std::string(); },
                          .customizeColumns = [this] { CustomizeColumns(); },
                          .sort = [](TVTNodeTree& nodes, int) { TLoanRows::SortTree(nodes); },
                          .reload =
                              [this] {
                                  // Loaded explicitly, because Refresh loads the layout only when
                                  // the data base's id has changed or is 0.
                                  LoadColumns();
                                  Refresh();
                              },
                          .rowMenu = LoanMenu,
                          .open = [this] { BtEditClick(); }});
    // The register below follows the focused row, not the selection, so only a change of focus
    // reloads it. The buttons depend on both and are updated from both handlers.
    tree.OnFocusChanged = [this](TVTNode*) {
        ShowLoanTransactions();
        UpdateButtons();
    };
    tree.OnSelectionChanged = [this] { UpdateButtons(); };
    // Edit and Delete follow the list that holds the keyboard, so the window's items are asked
    // again whenever the keyboard moves into the repayments or out of them.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        // Qt passes null for a side without a widget, as when the keyboard leaves the application
        // or comes back to it. That counts as outside the repayments.
        const auto inRepayments = [this](const QWidget* widget) {
            return widget != nullptr && TransactionsFrame1->isAncestorOf(widget);
        };
        // Only crossing the border matters; moving between two widgets inside the register leaves
        // the commands as they are.
        if (inRepayments(before) != inRepayments(now)) CommandsChanged();
    });
    // The page is not attached yet, so this sets the texts and returns before the settings' font
    // and the child frames. Attached calls it again for the rest.
    Localize();
    UpdateButtons();
}

TFrameLoansView::~TFrameLoansView() {
    // The lists go before the page's QObject part, and losing the keyboard on the way out would
    // call back into them.
    disconnect(focusWatch_);
    DetachChildren();
}

// ---- The main window's panel ----

void TFrameLoansView::Initialize() {
    Attach({}, nullptr, {});
}

void TFrameLoansView::AttachChildren() {
    // The tool bar keeps no data base: it stays bound from the first attach on.
    if (!attached_) FrameLoansFilters1->Attach(Handle());
    AttachCategoryListSides(Handle(), section_, static_cast<std::uint64_t>(tavix::kRootLoans), *FrameFilters1,
                            *FrameActions1);
    // The register gets a section name of its own, derived from the page's, so what it stores
    // stays apart from the loans list's settings.
    TransactionsFrame1->Attach(Handle(), section_ + "_Transactions", {.hideButtons = true});
}

void TFrameLoansView::DetachChildren() {
    // The tool bar is left out on purpose of AttachChildren, which binds it only while attached_
    // is still false.
    FrameFilters1->Detach();
    FrameActions1->Detach();
    TransactionsFrame1->Detach();
}

void TFrameLoansView::Attached() {
    Settings::CSettingsStorage* settings = GetSettings();
    rows_.CategoryIcons = static_cast<const ImageList*>(settings->CategoriesIcons24);
    const int lower =
        std::max(100, settings->ReadInteger(section_, "BottomPanelHeight", kDefaultBottomHeight));
    // A stored height under 100 was raised to 100 above, so with nothing stored and a page height
    // of 700 the sizes are 508 and 192. The lower bound of 1 keeps the first size positive while
    // the page is still smaller than the register.
    TopSplitter->setSizes({std::max(1, height() - lower), lower});
    // The next rebuild loads the layout, whatever the data base's id.
    layoutDataBaseId_ = 0;
    // Must come before Refresh: the rebuild loads the columns, whose widths are measured with the
    // list font and the interest words that Localize sets.
    Localize();
    Refresh();
    // Tells the next Activate that it may skip one rebuild.
    freshFromInitialize_ = true;
}

void TFrameLoansView::Activate() {
    if (!BindToOpenDataBase()) return;
    // What other panels changed since the panel was last shown is in the figures at once; right
    // after the set-up the rows are already fresh.
    if (!freshFromInitialize_) Refresh();
    // Cleared on every activation, so only the first one after the set-up skips the rebuild.
    freshFromInitialize_ = false;
    LoansTree->setFocus();
    // Enter and Delete act at once: with no row picked yet they act on the first loan.
    PickFirstEntryRowIfNone(*LoansTree);
}

void TFrameLoansView::Localize() {
    // These texts go into rows_ for later rebuilds. Localize does not rebuild the list itself;
    // Attached calls Refresh right after it.
    rows_.DebtorsText = Translate(33105, u"Debtors");
    rows_.CreditorsText = Translate(33106, u"Credits taken");
    rows_.TotalText = Translate(2085, u"Total");
    rows_.OnceText = Translate(33009, u"Once");
    rows_.AnnualText = Translate(33010, u"Annual");
    rows_.MonthsText = Translate(33012, u"Months");
    rows_.AdministratorText = Translate(33, u"Administrator");
    buttons_.Localize({.add = {2, u"Add"},
                       .edit = {3, u"Edit"},
                       .remove = {4, u"Delete"},
                       .expandAll = {23030, u"Expand all"},
                       .collapseAll = {23031, u"Collapse all"}});
    LbRepayments->setText(Text(33108, u"Repayments"));
    BtAddRepayment->setToolTip(Text(33109, u"Add repayment"));
    BtCustomizeColumns->setToolTip(Text(23005, u"Customize columns"));
    // The font size and the child frames below need an attached page; the texts above do not.
    if (!attached_) return;
    QFont treeFont = LoansTree->font();
    treeFont.setPointSize(GetSettings()->FontSize);
    LoansTree->setFont(treeFont);
    LocalizeCategoryListSides(*FrameFilters1, *FrameActions1, *ButtonsPanel);
    TransactionsFrame1->Localize();
}

void TFrameLoansView::SavingState() {
    // Attached reads this value back under the same name, so the register returns at the height it
    // had.
    GetSettings()->WriteInteger(section_, "BottomPanelHeight", TopSplitter->sizes().value(1));
}

// Enter and Delete act on the list the user works in, as a double-click there does: on a focused
// repayment they edit or delete that repayment, never the loan above it.
bool TFrameLoansView::ForRepayments(int code) const {
    // Add is not redirected: it means a new loan even while the keyboard is in the repayments,
    // which have a button of their own.
    if (code != static_cast<int>(PanelCommand::Edit) && code != static_cast<int>(PanelCommand::Delete))
        return false;
    // Asks the window for its own focus widget, which Qt remembers while the window is inactive,
    // so the answer does not change just because another window is in front.
    const QWidget* focused = window()->focusWidget();
    return focused != nullptr && TransactionsFrame1->isAncestorOf(focused);
}

void TFrameLoansView::ExecuteCommand(int code) {
    if (ForRepayments(code)) {
        TransactionsFrame1->ExecuteCommand(code);
        return;
    }
    // What the buttons do not take goes on to the tool bar, which acts on Search and ignores other
    // codes.
    if (!buttons_.Run(code)) FrameLoansFilters1->ExecuteCommand(code);
}

bool TFrameLoansView::CommandAvailable(int code) const {
    // The same test as in ExecuteCommand, so the list asked whether a command is available is the
    // one that will run it.
    if (ForRepayments(code)) return TransactionsFrame1->CommandAvailable(code);
    // Add, Edit and Delete as the list's buttons allow them; loans are not copied, and the page has
    // no period to step.
    switch (static_cast<PanelCommand>(code)) {
    case PanelCommand::Add:
    case PanelCommand::Edit:
    case PanelCommand::Delete:
        return buttons_.Available(code);
    case PanelCommand::Copy:
    case PanelCommand::PreviousInterval:
    case PanelCommand::NextInterval:
        return false;
    // Commands that do not depend on a row, such as Search, stay available even when the list is
    // empty.
    default:
        return true;
    }
}

std::int64_t TFrameLoansView::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    switch (message) {
    case FrameMessage::CustomizeColumns:
        CustomizeColumns();
        break;
    case FrameMessage::Rebuild:
        Refresh();
        break;
    case FrameMessage::SelectionChanged:
        // The repayments list picked another row: while it holds the keyboard, the window's Edit
        // and Delete are its own.
        if (ForRepayments(static_cast<int>(PanelCommand::Edit))) CommandsChanged();
        break;
    case FrameMessage::Action:
        ApplyAction(static_cast<int>(lParam));
        break;
    case FrameMessage::QuickFilterShown:
        // Visibility must be set before Refresh, which looks at FilterPanel to decide whether the
        // quick filters narrow the query. Hiding the bar therefore brings back the loans it had
        // held out.
        FilterPanel->setVisible(lParam == 1);
        if (lParam == 1) FrameFilters1->EdSearch->setFocus();
        Refresh();
        break;
    case FrameMessage::ButtonsPanelShown:
        ButtonsPanel->setVisible(lParam == 1);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Rebuild ----

void TFrameLoansView::Refresh() {
    // Safe to call early: messages and column changes may ask for a rebuild while no data base is
    // bound or open, and the list then stays as it is.
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    rows_.ViewCurrency = db_->defaultCurrency;
    tavix::TLoanQuery query;
    std::vector<tavix::TLoan> loans;
    // The query only points at this local vector. CalculateLoans gets it through the query, and
    // Rebuild reads it further down, so both must finish before the function returns.
    query.result = &loans;
    query.statusFilterOn = FrameLoansFilters1->IsStatusFilterOn();
    query.completedWanted = FrameLoansFilters1->IsCompletedFilter();
    query.shownRemainder = LoanRemainderAsShown(*db_);
    // Emptied first, so that a search text from an earlier rebuild does not linger once the
    // quick-filter bar is hidden.
    rows_.SearchText.clear();
    if (FilterPanel->isVisible()) {
        // A save that took in the other copy may have closed a chosen category to the user.
        FrameFilters1->Refresh();
        rows_.SearchText = NarrowByQuickFilters(*FrameFilters1, query);
    }
    // Declared as a local so that it lasts until the end of the rebuild, whichever way the
    // function is left.
    WaitCursor wait;
    // The layout is loaded once per data base. Attached resets the remembered id to 0 to force a
    // load; a data base whose own id is 0 loads it at every rebuild.
    if (db_->dataBaseHeader.dataBaseId != layoutDataBaseId_ || layoutDataBaseId_ == 0) {
        layoutDataBaseId_ = db_->dataBaseHeader.dataBaseId;
        LoadColumns();
    }
    // Read afresh each time, as the tool bar keeps the state. The flat list has no option of its
    // own: it is the case where all four grouping flags are false.
    rows_.Options.sections = FrameLoansFilters1->BtLoansCredits->isChecked();
    rows_.Options.total = FrameLoansFilters1->BtTotal->isChecked();
    rows_.Options.byCategory = FrameLoansFilters1->BtCategories->isChecked();
    rows_.Options.byFamilyMember = FrameLoansFilters1->BtFamily->isChecked();
    rows_.Options.byPayee = FrameLoansFilters1->BtPayee->isChecked();
    rows_.Options.byProject = FrameLoansFilters1->BtProjects->isChecked();
    db_->CalculateLoans(query);
    // With sections on, the top rows are the debtors and creditors headings, which then show no
    // expand buttons.
    LoansTree->SetShowRootButtons(!rows_.Options.sections);
    rows_.Rebuild(LoansTree->Nodes(), *db_, loans);
    // Expansion and selection work on the nodes that Rebuild has just made, so both have to come
    // after it.
    LoansTree->ApplyExpansion();
    // As in the other lists, the loans an Undo or Redo put back or changed take the keys.
    SelectRows(*LoansTree, EntryRowsOf(LoansTree->Nodes(), revertWatch_.TouchedSinceLastLook(*db_)));
    // Runs after the selection, since the focused loan may differ from the one before the rebuild.
    ShowLoanTransactions();
    UpdateButtons();
}

// ---- Columns ----

QString TFrameLoansView::GetColumnCaption(int tag) {
    struct Caption {
        std::uint32_t id;
        std::u16string_view text;
    };
    // Indexed by column tag, so the entries must stand in the order of the kLoanCol constants. A
    // new column needs its entry at the same position.
    static const Caption captions[kLoanColumnCount] = {
        {401, u"Name"},
        {405, u"Comment"},
        {33014, u"Repayment amount"},
        {418, u"Paid"},
        {2056, u"Remainder"},
        {420, u"Progress"},
        {417, u"Due date"},
        {400, u"Date"},
        {403, u"Amount"},
        {33008, u"Interest rate"},
        {406, u"Category"},
        {407, u"Family member"},
        {33107, u"Payee"},
        {427, u"Project"},
        {408, u"Tags"},
        {25, u"Access rights"},
        {33, u"Owner"},
    };
    // A tag outside the table still gets a readable caption: -1 gives "Column #-1".
    if (tag >= 0 && tag < kLoanColumnCount) return Text(captions[tag].id, captions[tag].text);
    return QStringLiteral("Column #") + QString::number(tag);
}

void TFrameLoansView::LoadColumns() {
    if (!attached_) return;
    const std::string section = LayoutSection();
    Settings::CSettingsStorage* settings = GetSettings();
    std::vector<Settings::TColumn> columns;
    settings->LoadColumns(section, columns, kLoanColumnCount);
    // Alignment goes by tag, not by position, so it holds however the user has ordered the
    // columns.
    for (Settings::TColumn& column : columns)
        column.RightAligned = IsAmountColumn(static_cast<int>(column.Tag));
    // A sum of six figures in the view currency stands for the amounts a column usually shows, and
    // yearly interest over two years for the terms.
    const QString typicalFigure = ToQString(db_->FormatAmount(-123456.78, db_->defaultCurrency, true));
    // Uses the translated words kept in rows_, so a longer word in another language widens the
    // column as well.
    const QString typicalTerms = QStringLiteral("12.5% ") + ToQString(rows_.AnnualText) +
                                 QStringLiteral(", 24 ") + ToQString(rows_.MonthsText);
    // The function gives the width a column needs by default: its caption's width, or that of the
    // typical content if it is wider. Columns other than interest and amounts go by the caption
    // alone.
    WidenDefaultWidths(columns, *settings, section, [&](std::uint32_t tag) {
        const int tagIndex = static_cast<int>(tag);
        const int caption = LoansTree->CaptionWidth(GetColumnCaption(tagIndex));
        if (tagIndex == kLoanColInterest)
            return std::max(caption, FigureCellWidth(LoansTree->font(), typicalTerms));
        if (!IsAmountColumn(tagIndex)) return caption;
        return std::max(caption, FigureCellWidth(LoansTree->font(), typicalFigure));
    });
    TVTNodeTree& nodes = LoansTree->Nodes();
    SetupHeaderColumns(nodes, columns, settings->ReadInteger(section, "SortIndex", 0));
    // Only a stored 1 means ascending; with nothing stored the order is descending.
    nodes.SetSortAscending(settings->ReadInteger(section, "SortOrder", 0) == 1);
    // Comes last, so that the header is shown with the columns and the sort order set above.
    LoansTree->ApplyHeader();
}

void TFrameLoansView::CustomizeColumns() {
    if (!attached_ || !services_.columnChooser) return;
    // When the chooser reports no change, the page keeps its rows and its layout.
    if (!ChooseColumns(this, services_.columnChooser, LayoutSection(), kLoanColumnCount,
                       [](int tag) { return GetColumnCaption(tag).toStdU16String(); }))
        return;
    // The old rows go before the columns are replaced, so none is left standing under a new
    // layout; Refresh builds them again.
    LoansTree->Nodes().Clear();
    LoadColumns();
    Refresh();
}

// The height depends on the row's kind alone, so no page is needed: sections take 50, or 30 when
// their group type is kGroupIncome, groups 29, and the rest 27.
int TFrameLoansView::MeasureItem(const TVTNode& node) {
    const VTRow& row = node.Row;
    if (row.Kind == kRowSection) return row.GroupType == kGroupIncome ? 30 : 50;
    if (row.Kind == kRowGroup) return 29;
    return 27;
}

// ---- Splitter ----

bool TFrameLoansView::TopSplitterCanResize(int& lowerHeight) const {
    // The loans keep 300 only while that leaves the register its 100. At a page height of 700 the
    // limit is 400; at 350 the difference is 50 and the limit rises to 100, leaving the loans less
    // than 300.
    const int limit = std::max(100, height() - kTopMinimum);
    // True leaves lowerHeight untouched. False means it was cut to the limit, and the caller has
    // to apply the new value.
    if (lowerHeight <= limit) return true;
    lowerHeight = limit;
    return false;
}

void TFrameLoansView::resizeEvent(QResizeEvent* event) {
    // The base class goes first; the sizes are then read and corrected. If the page shrinks to a
    // height of 600 with sizes of 190 and 400, the register is cut to 300 and the loans get 290.
    QWidget::resizeEvent(event);
    const QList<int> sizes = TopSplitter->sizes();
    int lower = sizes.value(1);
    if (!TopSplitterCanResize(lower)) TopSplitter->setSizes({sizes.value(0) + sizes.value(1) - lower, lower});
}

void TFrameLoansView::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    // Prints the nodes the tree holds now, so the filters and the grouping of the last rebuild
    // carry over to paper, under the same captions as on screen.
    VTUtils::PrintTree(page, LoansTree->Nodes(), unit, y,
                       [](int tag) { return GetColumnCaption(tag).toStdU16String(); });
}
