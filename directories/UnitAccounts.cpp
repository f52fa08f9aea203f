/*
 * Runs the accounts window: groups and accounts in a tree of hand-painted rows that can be added,
 * edited, deleted, moved up and down, or dragged into a group. Rebuild reads the accounts from the
 * data base, creates the tree items and fills infos_, the map from item to row data that the
 * painting, the buttons and the drag rules read. Changes are written to the data base first and
 * then shown by another Rebuild. That replaces the items and clears infos_, so pointers to either
 * must not be kept across it; ids are carried over instead.
 */
#include "UnitAccounts.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "ImageList.h"
#include "ItemAfterDelete.h"
#include "ListItemDrawing.h"
#include "SymbolicIcons.h"
#include "UnitEditAccGroup.h"
#include "UnitEditAccount.h"

#include <QAction>
#include <QActionGroup>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Names the place where Execute restores and stores the window geometry; both calls must use the
// same name.
constexpr char kSection[] = "Accounts";
// Holds two lines of text, each centred in its own half of the row and then moved two pixels
// towards the middle.
constexpr int kRowHeight = 44;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 8;

// Paints a whole row: the tree draws no selection or focus of its own.
class AccountRowDelegate final : public QStyledItemDelegate {
public:
    // The delegate is a child of the tree and the tree a child of the form, so both references
    // stay valid as long as rows are painted.
    AccountRowDelegate(const TFormAccounts& form, const TAccountsTree& tree, QObject* parent)
        : QStyledItemDelegate(parent), form_(form), tree_(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // AddRow puts an item into the tree before its entry into infos_, so an item may be
        // without data for a moment; such a row is left unpainted.
        const AccNodeInfo* info = form_.Info(tree_.ItemFromIndex(index));
        if (info == nullptr) return;
        painter->save();
        painter->setFont(tree_.font());
        QRect row = option.rect;
        const bool account = info->kind == accounts::kAccountRow;
        // The tree's own indentation is 0, so this shift alone sets accounts apart from groups. It
        // applies to an account outside any group as well.
        if (account) row.setLeft(row.left() + 20);
        const int left = row.left();
        const int top = row.top();
        // One past the last pixel, as is the bottom; QRect::right() would be one less. The lines
        // at the edges therefore subtract 1.
        const int right = row.left() + row.width();
        const int bottom = row.top() + row.height();
        const int height = bottom - top;
        const bool selected = (option.state & QStyle::State_Selected) != 0;

        QColor border;
        // Groups have the gradient even when not selected; the stripes are left to accounts that
        // are not selected.
        if (selected || !account) {
            QLinearGradient fill(0, top, 0, bottom);
            fill.setColorAt(0, QColor::fromRgb(selected ? 0x62A3E4 : 0xDCEBFC));
            fill.setColorAt(1, QColor::fromRgb(selected ? 0x5697D8 : 0xC1DBFC));
            painter->fillRect(row, fill);
            border = QColor::fromRgb(selected ? 0x6090E5 : 0x7DA2CE);
        } else {
            // Striped by the row's place among all its siblings, groups included.
            painter->fillRect(row, index.row() % 2 == 0 ? Qt::white : QColor::fromRgb(0xF7F7F7));
            border = QColor::fromRgb(0xE0E0E0);
        }
        // Left, right and bottom are drawn but no top line: the bottom line of the row above
        // already closes it.
        painter->setPen(border);
        painter->drawLine(left, bottom - 1, right, bottom - 1);
        painter->drawLine(left, top, left, bottom - 1);
        painter->drawLine(right - 1, top, right - 1, bottom - 1);

        const ImageList* icons = AccountIcons32();
        // The size of 32 keeps the texts in place when there is no icon list.
        const int iconWidth = icons != nullptr ? icons->Width() : 32;
        const int iconHeight = icons != nullptr ? icons->Height() : 32;
        if (icons != nullptr) {
            // An account whose shown mark is 0 gets the icon in its selected look, and below also
            // a small symbol in the upper right corner.
            const bool marked = account && info->shown == 0;
            painter->drawPixmap(left + 6, top + (height - iconHeight) / 2,
                                icons->Pixmap(info->icon, marked ? QIcon::Selected : QIcon::Normal));
        }
        if (account && info->shown == 0)
            painter->drawPixmap(right - 20, top + 4,
                                SymbolicIcon(QStringLiteral("view-conceal-symbolic")).pixmap(16, 16));

        const QFontMetrics metrics(painter->font());
        const int textHeight = metrics.height();
        const QString name = ToQString(info->name);
        const int textLeft = left + iconWidth + 12;
        // The amount shows whole or as the no-room mark; the hint gives it, and the name and the
        // comment give way with an ellipsis.
        const QString amount =
            FitFigure(metrics, ToQString(GetDataBase()->FormatAmount(info->amount, info->currency, true)),
                      right - 5 - textLeft);
        const int amountWidth = metrics.horizontalAdvance(amount);
        // The symbol begins 20 pixels from the right edge, so the name of such an account stops at
        // 24 pixels; otherwise 5 are enough.
        const int nameRoom = std::max(0, right - (account && info->shown == 0 ? 24 : 5) - textLeft);
        // With a row of 44 and a text height of 16 the lower line starts at 22 + 3 - 2 = 23 and
        // the upper one at 3 + 2 = 5. drawText wants the baseline, so the ascent is added where
        // the texts are drawn.
        const int lowerLine = top + height / 2 + (height / 2 - textHeight) / 2 - 2;

        painter->setClipRect(row);
        painter->setPen(selected ? Qt::white : Qt::black);
        painter->drawText(textLeft, top + (height / 2 - textHeight) / 2 + 2 + metrics.ascent(),
                          metrics.elidedText(name, Qt::ElideRight, nameRoom));
        // Amounts down to -0.0005 stay black, so a rounding remainder such as -0.0001 does not
        // look like a debt. On a selected row white goes before the warning colour.
        painter->setPen(selected                 ? QColor(Qt::white)
                        : info->amount < -0.0005 ? QColor::fromRgb(0x800000)
                                                 : QColor(Qt::black));
        painter->drawText(right - amountWidth - 5, lowerLine + metrics.ascent(), amount);
        // Replaces the clip of the whole row. The amount starts at right - amountWidth - 5, so
        // ending the comment at amountWidth + 8 leaves three pixels between the two.
        painter->setClipRect(QRect(left, top, std::max(0, right - (amountWidth + 8) - left), height));
        painter->setPen(selected ? Qt::white : QColor::fromRgb(0x444444));
        painter->drawText(textLeft, lowerLine + metrics.ascent(),
                          metrics.elidedText(ToQString(info->comment), Qt::ElideRight,
                                             std::max(0, right - (amountWidth + 8) - textLeft)));
        painter->restore();
    }

private:
    const TFormAccounts& form_;
    const TAccountsTree& tree_;
};

// The height is fixed while the width follows the panel, so the spare height goes to the stretch
// in the panel's layout. The panel owns the button.
QPushButton* AddPanelButton(QWidget* panel, const char* name, const QString& text, const char* icon) {
    auto* button = new QPushButton(SymbolicIcon(QString::fromLatin1(icon)), text, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(kButtonHeight);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return button;
}

QToolButton* AddArrowButton(QWidget* panel, const char* name, const char* icon) {
    auto* button = new QToolButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setMinimumHeight(kButtonHeight);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // A click on an arrow leaves the keyboard focus in the tree, so the arrow keys go on working
    // on the moved row.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Sets up a plain one-column tree whose look comes from the delegate and whose drag rules come
// from the form. It holds no rows until the form's Rebuild.
TAccountsTree::TAccountsTree(TFormAccounts& form, QWidget* parent) : QTreeWidget(parent), form_(form) {
    setObjectName(QStringLiteral("AccountsTree"));
    setColumnCount(1);
    setHeaderHidden(true);
    setIndentation(0);
    setRootIsDecorated(false);
    // A double click is handled by the form's AccountsTreeDblClick; if the tree expanded the row
    // as well, the two would work against each other.
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Copy, because a move would let the view remove the dragged row itself, while here the data
    // base and Rebuild decide where a row stands.
    setDefaultDropAction(Qt::CopyAction);
    // An indicator between two rows would mislead: an account is dropped into a group or on the
    // free area, not at a certain place among its siblings.
    setDropIndicatorShown(false);
    // A collapsed group opens when a drag rests on it for 600 milliseconds.
    setAutoExpandDelay(600);
    setItemDelegate(new AccountRowDelegate(form, *this, this));
}

// Lets in drags that began in this tree. An enter event has to be accepted, or no move events
// follow; where a drop is allowed is decided there.
void TAccountsTree::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TAccountsTree::dragMoveEvent(QDragMoveEvent* event) {
    // The base class keeps the auto-expansion and scrolling; the rules decide the answer.
    QTreeWidget::dragMoveEvent(event);
    // Has to come after the base call, which sets an answer of its own; the one given here
    // replaces it.
    if (form_.AccountsTreeDragOver(event->source(), itemAt(event->position().toPoint()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Asks the rule again, since the drop may land on another row than the last move event. The base
// class is not called, so the view inserts nothing itself.
void TAccountsTree::dropEvent(QDropEvent* event) {
    const QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!form_.AccountsTreeDragOver(event->source(), target)) {
        event->ignore();
        return;
    }
    // A copy action, so the view removes no rows of its own; the rebuild waits until the drag has
    // finished with the present items.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The group travels as an id and is looked up again when the timer fires, because a Rebuild in
    // between would leave an item pointer dangling. 0 stands for the free area, outside any group.
    // The rule above lets through groups alone as targets, so Info finds an entry.
    const std::uint64_t groupId = target != nullptr ? form_.Info(target)->id : 0;
    QTimer::singleShot(0, this, [this, groupId] { form_.AccountsTreeDragDrop(form_.NodeOf(groupId)); });
}

// Builds the widgets, sets their texts and connects them, but loads no accounts; Execute does
// that. The tree is created before the buttons, and both must exist before UpdateButtons runs at
// the end.
TFormAccounts::TFormAccounts(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormAccounts"));
    ApplyFormFontName(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(400, 300);
    setSizeGripEnabled(true);

    auto* layout = new QHBoxLayout(this);
    // No right margin here, since the button panel brings its own.
    layout->setContentsMargins(kMargin, kMargin, 0, kMargin);
    layout->setSpacing(0);
    AccountsTree = new TAccountsTree(*this, this);
    layout->addWidget(AccountsTree, 1);

    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    layout->addWidget(ButtonsPanel);
    auto* panel = new QVBoxLayout(ButtonsPanel);
    panel->setContentsMargins(kMargin, 0, kMargin, 0);
    panel->setSpacing(6);

    BtAdd = new QToolButton(ButtonsPanel);
    BtAdd->setObjectName(QStringLiteral("BtAdd"));
    BtAdd->setPopupMode(QToolButton::MenuButtonPopup);
    BtAdd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtAdd->setIcon(SymbolicIcon(QStringLiteral("list-add-symbolic")));
    BtAdd->setMinimumHeight(kButtonHeight);
    BtAdd->setSizePolicy(BtAdd->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    BtAdd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AddMenu = new QMenu(BtAdd);
    AddMenu->setObjectName(QStringLiteral("AddMenu"));
    // The group is exclusive, so choosing one entry clears the mark of the other.
    auto* choices = new QActionGroup(AddMenu);
    BtAccount = AddMenu->addAction(QString());
    BtAccount->setObjectName(QStringLiteral("BtAccount"));
    BtGroup = AddMenu->addAction(QString());
    BtGroup->setObjectName(QStringLiteral("BtGroup"));
    for (QAction* item : {BtAccount, BtGroup}) {
        item->setCheckable(true);
        choices->addAction(item);
    }
    BtAdd->setMenu(AddMenu);
    // A right click anywhere on the button opens the same menu as its arrow.
    BtAdd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BtAdd, &QToolButton::customContextMenuRequested, this,
            [this](const QPoint& at) { AddMenu->popup(BtAdd->mapToGlobal(at)); });

    BtEdit = AddPanelButton(ButtonsPanel, "BtEdit", QString(), "document-edit-symbolic");
    BtDel = AddPanelButton(ButtonsPanel, "BtDel", QString(), "edit-delete-symbolic");
    BtUp = AddArrowButton(ButtonsPanel, "BtUp", "go-up-symbolic");
    BtDown = AddArrowButton(ButtonsPanel, "BtDown", "go-down-symbolic");
    BtExit = AddPanelButton(ButtonsPanel, "BtExit", QString(), "window-close-symbolic");
    panel->addWidget(BtAdd);
    panel->addWidget(BtEdit);
    panel->addWidget(BtDel);
    auto* arrows = new QHBoxLayout();
    arrows->setSpacing(6);
    arrows->addWidget(BtUp);
    arrows->addWidget(BtDown);
    arrows->addStretch(1);
    panel->addSpacing(1);
    panel->addLayout(arrows);
    panel->addStretch(1);
    panel->addWidget(BtExit);
    // The arrow buttons are left out, as they take no focus.
    setTabOrder(AccountsTree, BtAdd);
    setTabOrder(BtAdd, BtEdit);
    setTabOrder(BtEdit, BtDel);
    setTabOrder(BtDel, BtExit);

    BtEdit->setText(DirText(5, u"Edit"));
    BtDel->setText(DirText(6, u"Delete"));
    BtExit->setText(DirText(8, u"Close"));
    setWindowTitle(DirText(5000, u"Accounts"));
    BtAdd->setText(DirText(4, u"Add"));
    BtAccount->setText(DirText(5004, u"Account"));
    BtGroup->setText(DirText(5005, u"Group"));
    // Kept without its question mark, which DeleteQuestion adds.
    deleteQuestion_ = DirText(1100, u"Delete selected item(s)");

    connect(BtAdd, &QToolButton::clicked, this, [this] { BtAddClick(); });
    connect(BtAccount, &QAction::triggered, this, [this] { BtAccountClick(0); });
    connect(BtGroup, &QAction::triggered, this, [this] { BtAccountClick(1); });
    connect(BtEdit, &QPushButton::clicked, this, [this] { BtEditClick(); });
    connect(BtDel, &QPushButton::clicked, this, [this] { BtDelClick(); });
    connect(BtUp, &QToolButton::clicked, this, [this] { BtUpClick(); });
    connect(BtDown, &QToolButton::clicked, this, [this] { BtDownClick(); });
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(AccountsTree, &QTreeWidget::itemDoubleClicked, this, [this] { AccountsTreeDblClick(); });
    // The keys of the other lists, in the tree only: Enter does what a double click does, Delete
    // and Insert what their buttons do.
    const auto treeKey = [this](std::initializer_list<QKeySequence> keys, auto run) {
        auto* action = new QAction(AccountsTree);
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WidgetShortcut);
        AccountsTree->addAction(action);
        connect(action, &QAction::triggered, this, run);
    };
    treeKey({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { AccountsTreeDblClick(); });
    treeKey({QKeySequence(Qt::Key_Delete)}, [this] {
        // The shortcut belongs to the tree and stays active while the button is disabled, so the
        // button's state is tested here.
        if (BtDel->isEnabled()) BtDelClick();
    });
    treeKey({QKeySequence(Qt::Key_Insert)}, [this] { BtAddClick(); });
    // Rebuild blocks this signal while it refills the tree and calls UpdateButtons itself
    // afterwards.
    connect(AccountsTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    // There are no rows yet, so this turns off Edit, Delete and both arrows.
    UpdateButtons();
}

// Prepares the window, fills it and runs it until it closes. The form's font comes before
// LayOutButtons, which measures the button texts with it, and the geometry is stored once the
// dialog has ended.
void TFormAccounts::Execute() {
    ApplyFormFontSizeOf(*this);
    QFont treeFont = AccountsTree->font();
    // Row height does not grow with the font, so the size is held between 6 and 18: a setting of
    // 24 shows as 18.
    treeFont.setPointSize(std::clamp(GetSettings()->FontSize, 6, 18));
    AccountsTree->setFont(treeFont);

    RestoreDialogGeometry(*this, kSection, QSize(500, 500));

    LayOutButtons();
    Rebuild();
    // The keys start on the first row, so that the arrows and Enter act at once.
    if (AccountsTree->currentItem() == nullptr && AccountsTree->topLevelItemCount() > 0) {
        AccountsTree->setCurrentItem(AccountsTree->topLevelItem(0));
        UpdateButtons();
    }
    Dialogs().ExecModal(*this);

    StoreDialogGeometry(*this, kSection);
}

// The widest text decides, plus 52 for what surrounds it. Add gets 12 more for its menu arrow.
// With Add 30 pixels wide and a longest text of 60 the result is 60 + 52 = 112; a text of 230
// would give 282 and is cut to 250.
int TFormAccounts::ButtonsPanelWidth() const {
    const QFontMetrics metrics(font());
    int widest = std::max(50, metrics.horizontalAdvance(BtAdd->text()) + 12);
    for (const QPushButton* button : {BtEdit, BtDel, BtExit})
        widest = std::max(widest, metrics.horizontalAdvance(button->text()));
    return std::clamp(widest + 52, 100, 250);
}

void TFormAccounts::LayOutButtons() {
    const int width = ButtonsPanelWidth();
    ButtonsPanel->setFixedWidth(width);
    // Takes off the panel's two side margins and the gap of 6 between the arrows, then halves the
    // rest: a panel of 112 gives (112 - 16 - 6) / 2 = 45. Must follow the margins and spacing set
    // in the constructor.
    const int arrowWidth = (width - 2 * kMargin - 6) / 2;
    BtUp->setFixedWidth(arrowWidth);
    BtDown->setFixedWidth(arrowWidth);
}

// Accepts null and unknown items and answers null for both, so callers can pass currentItem() or a
// missing sibling directly. The pointer leads into infos_ and is good until the next Rebuild.
const AccNodeInfo* TFormAccounts::Info(const QTreeWidgetItem* item) const {
    const auto found = item != nullptr ? infos_.find(item) : infos_.end();
    return found != infos_.end() ? &found->second : nullptr;
}

// Searches the rows for an id, the way back to an item after a Rebuild. 0 is the id for "none" and
// gives null, as does an id no longer in the tree.
QTreeWidgetItem* TFormAccounts::NodeOf(std::uint64_t id) const {
    if (id == 0) return nullptr;
    for (const auto& [item, info] : infos_)
        if (info.id == id) return info.node;
    return nullptr;
}

// Adds a row and then, by calling itself, its children. The item joins the tree first because
// setExpanded has no effect on an item outside a tree.
void TFormAccounts::AddRow(QTreeWidgetItem* parent, const accounts::AccountRow& row,
                           const std::unordered_map<std::uint64_t, bool>& expanded) {
    auto* item = new QTreeWidgetItem();
    if (parent != nullptr)
        parent->addChild(item);
    else
        AccountsTree->addTopLevelItem(item);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Accounts can be dragged and groups can be dropped on, never the reverse, so a group cannot
    // end up inside another one by dragging.
    flags |= row.kind == accounts::kAccountRow ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
    item->setFlags(flags);
    item->setText(0, ToQString(row.name));
    // What a narrow list cannot show of the row, whole.
    item->setToolTip(0, ToQString(row.name) + u'\n' +
                            ToQString(GetDataBase()->FormatAmount(row.amount, row.currency, true)));
    infos_[item] = AccNodeInfo{item,     row.id,     row.kind,  row.position, row.currency,
                               row.icon, row.amount, row.shown, row.name,     row.comment};
    for (const accounts::AccountRow& child : row.children)
        AddRow(item, child, expanded);
    // A row seen for the first time starts expanded; one seen before keeps its state.
    const auto known = expanded.find(row.id);
    item->setExpanded(known == expanded.end() || known->second);
}

// Reads the data before touching the tree, notes the expanded rows and the current row by id, and
// then replaces the items. Whoever calls this must fetch items and infos again afterwards.
void TFormAccounts::Rebuild() {
    TDataBase& db = *GetDataBase();
    std::vector<tavix::TAccount> list;
    db.QueryAccounts(list, 1, false, tavix::ADate::Today());
    const std::vector<accounts::AccountRow> rows = accounts::BuildAccountRows(
        list, accounts::ListAccountGroups(db),
        [&db](std::uint64_t from, std::uint64_t to) { return static_cast<double>(db.GetExRate(from, to)); });

    // Has to be gathered before clear(), which deletes the items that know their expanded state.
    std::unordered_map<std::uint64_t, bool> expanded;
    for (const auto& [item, info] : infos_)
        expanded[info.id] = item->isExpanded();
    const AccNodeInfo* current = Info(AccountsTree->currentItem());
    const std::uint64_t focused = current != nullptr ? current->id : 0;

    AccountsTree->setUpdatesEnabled(false);
    {
        // clear() and setCurrentItem() would otherwise report a new current row while infos_ still
        // points to deleted items or is half filled.
        const QSignalBlocker quiet(AccountsTree);
        AccountsTree->clear();
        infos_.clear();
        for (const accounts::AccountRow& row : rows)
            AddRow(nullptr, row, expanded);
        // Without scrolling to it, which would expand a collapsed group around the row.
        if (QTreeWidgetItem* again = NodeOf(focused)) {
            AccountsTree->setAutoScroll(false);
            AccountsTree->setCurrentItem(again);
            AccountsTree->setAutoScroll(true);
        }
    }
    AccountsTree->setUpdatesEnabled(true);
    // Writes back the positions the rows were built with, so that the numbers SwapWithSibling
    // exchanges are the ones the data base holds. Runs after the refill, since the expanded state
    // is read from the new items.
    for (const auto& [item, info] : infos_)
        StorePosition(info, info.position);
    UpdateButtons();
}

// Saves the position together with the expanded state, which comes from the live item; the info
// must therefore belong to a row still in the tree.
void TFormAccounts::StorePosition(const AccNodeInfo& info, std::uint32_t position) {
    GetDataBase()->SetSortOrder(info.id, position, info.node->isExpanded());
}

// Sets the buttons from the current row; without one, Edit, Delete and the arrows are off. Code
// that changes the current row while signals are blocked must call this itself.
void TFormAccounts::UpdateButtons() {
    const QTreeWidgetItem* item = AccountsTree->currentItem();
    const AccNodeInfo* info = Info(item);
    const bool focused = info != nullptr;
    BtEdit->setEnabled(focused);
    // A row closed to the user by its marks is not offered for deletion, so he is never asked to
    // confirm what would then be refused.
    BtDel->setEnabled(focused && (info->kind == accounts::kGroupRow
                                      ? accounts::MayDeleteGroup(*GetDataBase(), info->id)
                                      : accounts::MayDeleteAccount(*GetDataBase(), info->id)));
    // The place is counted among rows with the same parent, so an account cannot leave its group
    // with the arrows. The const_cast is there because the index functions take a non-const
    // pointer; the item is not changed.
    const QTreeWidgetItem* parent = focused ? item->parent() : nullptr;
    const int at = !focused ? -1
                   : parent != nullptr
                       ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                       : AccountsTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    const int count = parent != nullptr ? parent->childCount() : AccountsTree->topLevelItemCount();
    BtUp->setEnabled(focused && at > 0);
    // In a list of three the row at 1 can go down, as 2 < 3; the row at 2 cannot, as 3 < 3 fails.
    BtDown->setEnabled(focused && at >= 0 && at + 1 < count);
}

// The row's kind picks the editor. True means that the editor returned an id, and so that the
// caller should rebuild.
bool TFormAccounts::EditRow(const AccNodeInfo& info) {
    if (info.kind == accounts::kGroupRow) {
        TFormEditAccGroup editor(this);
        return editor.Execute(info.id) != 0;
    }
    TFormEditAccount editor(this);
    return editor.Execute(info.id) != 0;
}

// Opens the editor last chosen in the menu, with id 0 for a new row. The editor answers with the
// id of the new row, or 0 when none was added, and then the tree is left alone.
void TFormAccounts::BtAddClick() {
    std::uint64_t added = 0;
    if (addTag_ == 1) {
        TFormEditAccGroup editor(this);
        added = editor.Execute(0);
    } else {
        TFormEditAccount editor(this);
        added = editor.Execute(0);
    }
    if (added == 0) return;
    Rebuild();
    // The new row is the one the user goes on with.
    if (QTreeWidgetItem* node = NodeOf(added)) {
        // Done after Rebuild, which has put the current row back to the one from before.
        AccountsTree->setCurrentItem(node);
        AccountsTree->scrollToItem(node);
        UpdateButtons();
    }
}

// Only chooses what the Add button will create, 0 for an account and 1 for a group, and shows it
// in the menu and on the button. setChecked does not send triggered, so this does not call itself
// again.
void TFormAccounts::BtAccountClick(int tag) {
    addTag_ = tag;
    BtAccount->setChecked(tag == 0);
    BtGroup->setChecked(tag == 1);
    BtAdd->setIcon(SymbolicIcon(tag == 0 ? QStringLiteral("contact-new-symbolic")
                                         : QStringLiteral("folder-new-symbolic")));
}

void TFormAccounts::BtEditClick() {
    const AccNodeInfo* info = Info(AccountsTree->currentItem());
    if (info == nullptr) return;
    // Works on a copy because the editor runs its own event loop, and a pointer into infos_ would
    // not outlast a Rebuild.
    const AccNodeInfo copy = *info;
    if (EditRow(copy)) Rebuild();
}

// Serves the double click and the Enter key. A collapsed group with accounts is opened first and
// edited the next time; accounts, empty groups and open groups go straight to the editor.
void TFormAccounts::AccountsTreeDblClick() {
    QTreeWidgetItem* item = AccountsTree->currentItem();
    if (Info(item) == nullptr) return;
    if (item->childCount() == 0 || item->isExpanded())
        BtEditClick();
    else
        item->setExpanded(true);
}

// A group goes alone; an account takes its transactions with it, so the question says how many.
QString TFormAccounts::DeleteQuestion(const AccNodeInfo& info) const {
    if (info.kind == accounts::kGroupRow) return deleteQuestion_ + QLatin1Char('?');
    const std::size_t count = accounts::CountAccountTransactions(*GetDataBase(), info.id);
    // The name is filled in before the second sentence is joined on, and the count goes into that
    // sentence alone, so a name that contains "%1" does not swallow the count.
    QString question =
        DirText(6040, u"Delete account \"%1\"?").arg(ToQString(info.name)) + QStringLiteral("\n\n");
    if (count == 0)
        question += DirText(6041, u"It holds no transactions.");
    else
        question += DirText(6042, u"It holds %1 transaction(s); they are deleted with it, and a transfer "
                                  u"keeps only its other account.")
                        .arg(count);
    return question;
}

void TFormAccounts::BtDelClick() {
    const AccNodeInfo* info = Info(AccountsTree->currentItem());
    if (info == nullptr || !BtDel->isEnabled()) return;
    // Kind and id are copied out, as they are needed after the question has been on screen, when
    // the info may be gone.
    const std::int8_t kind = info->kind;
    const std::uint64_t id = info->id;
    // No is the preset answer, so a hasty Enter deletes nothing.
    if (!AskYesNo(this, DeleteQuestion(*info), MessageButton::No)) return;
    // The next row has to be found while the current one is still in the tree, and is kept as an
    // id because Rebuild deletes the items.
    const AccNodeInfo* next = Info(ItemAfterDelete(*AccountsTree, {AccountsTree->currentItem()}));
    const std::uint64_t nextId = next != nullptr ? next->id : 0;
    const bool deleted = accounts::DeleteAccountRow(*GetDataBase(), kind, id);
    // Runs after a refusal too. The same row is then current again, and the warning appears over
    // an up-to-date list.
    Rebuild();
    // The keys go on from the row that took its place, as in the other lists.
    if (deleted)
        if (QTreeWidgetItem* again = NodeOf(nextId)) {
            AccountsTree->setCurrentItem(again);
            UpdateButtons();
        }
    if (!deleted) ShowWarningBox(this, DeleteRefusedText());
}

// Moves the current row by exchanging positions with its neighbour, -1 for the one above and 1 for
// the one below. With positions 3 and 4 the row gets 4 and its neighbour 3, and Rebuild then reads
// the new order.
void TFormAccounts::SwapWithSibling(int step) {
    QTreeWidgetItem* item = AccountsTree->currentItem();
    if (Info(item) == nullptr) return;
    QTreeWidgetItem* parent = item->parent();
    const int at = parent != nullptr ? parent->indexOfChild(item) : AccountsTree->indexOfTopLevelItem(item);
    QTreeWidgetItem* sibling =
        parent != nullptr ? parent->child(at + step) : AccountsTree->topLevelItem(at + step);
    const AccNodeInfo* a = Info(item);
    const AccNodeInfo* b = Info(sibling);
    // Past either end of the list the tree returns no item, so there is no info and nothing is
    // changed.
    if (b == nullptr) return;
    const std::uint32_t positionA = a->position;
    const std::uint32_t positionB = b->position;
    StorePosition(*a, positionB);
    StorePosition(*b, positionA);
    Rebuild();
}

void TFormAccounts::BtUpClick() {
    SwapWithSibling(-1);
}

void TFormAccounts::BtDownClick() {
    SwapWithSibling(1);
}

// The one rule for both moving and dropping, so the cursor promises what the drop does. The free
// area, where target is null, is allowed and takes the account out of its group; a row must be a
// group.
bool TFormAccounts::AccountsTreeDragOver(const QObject* source, const QTreeWidgetItem* target) const {
    if (source != AccountsTree) return false;
    if (target == nullptr) return true;
    const AccNodeInfo* info = Info(target);
    return info != nullptr && info->kind == accounts::kGroupRow;
}

// Runs from a timer after the drag has ended, so it checks both rows afresh. The dragged row is
// the tree's current one, because pressing a row to drag it makes it current.
void TFormAccounts::AccountsTreeDragDrop(const QTreeWidgetItem* target) {
    const AccNodeInfo* dragged = Info(AccountsTree->currentItem());
    if (dragged == nullptr || dragged->kind != accounts::kAccountRow) return;
    const AccNodeInfo* group = Info(target);
    if (group != nullptr && group->kind != accounts::kGroupRow) return;
    // A null group is passed on as id 0, meaning no group. The tree is rebuilt only when the move
    // was carried out.
    if (accounts::MoveAccountToGroup(*GetDataBase(), dragged->id, group != nullptr ? group->id : 0))
        Rebuild();
}
