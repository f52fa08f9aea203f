/*
 * Shows the category tree with its search box and buttons, and lets the user choose entries or
 * add, edit, delete, sort and move them. Initialize comes first, since it supplies the data base,
 * icons and captions; Setup or SetupMany then sets the mode and fills the tree. Reload builds
 * rows_ from the data base, Fill turns rows_ into tree items, and the delegate paints each item
 * from its info. A rebuild deletes the old items, so a selection is carried across it by id and
 * never by pointer. The tree control passes drags, drops and resizing to the frame, which holds
 * the rules for them.
 */
#include "UnitFrameCategories.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "ImageList.h"
#include "ItemAfterDelete.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "StoredContent.h"
#include "SymbolicIcons.h"
#include "UndoStepScope.h"
#include "UnitEditType.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kSettingsSection = "CategoriesFrame";
// Together with setUniformRowHeights this makes the rows equally high, whatever the font; the
// pixel offsets in paint are measured against it.
constexpr int kRowHeight = 31;

// Rows directly under one of these roots have their icon and name set 10 pixels further in. Both
// paint and NameWidth ask this, so that the measured width agrees with the drawn one.
bool IsTransactionRoot(std::uint64_t id) {
    return id == tavix::kRootTransactions || id == tavix::kRootIncome || id == tavix::kRootExpense;
}

// The two ends of the vertical gradient, and the colour of the separating lines.
struct RowColours {
    QColor top;
    QColor bottom;
    QColor border;
};

// The stripe still shows on selected rows, as a slightly darker blue, so neighbouring rows stay
// apart in a multiple selection.
RowColours ColoursOf(bool selected, bool stripe) {
    if (selected)
        return stripe
                   ? RowColours{QColor(0x62, 0xA3, 0xE4), QColor(0x56, 0x97, 0xD8), QColor(0x60, 0x90, 0xE5)}
                   : RowColours{QColor(0x72, 0xB3, 0xF4), QColor(0x66, 0xA7, 0xE8), QColor(0x60, 0x90, 0xE5)};
    return stripe ? RowColours{QColor(0xDC, 0xEB, 0xFC), QColor(0xC1, 0xDB, 0xFC), QColor(0x7D, 0xA2, 0xCE)}
                  : RowColours{QColor(0xEB, 0xF4, 0xFE), QColor(0xCF, 0xE4, 0xFE), QColor(0x7D, 0xA2, 0xCE)};
}

// What the Name column leaves the Comment column when it widens to its names.
constexpr int kCommentRoom = 120;

// Draws whole rows: a gradient by stripe and selection, the icon and type mark, name and comment.
class TCategoryRowDelegate final : public QStyledItemDelegate {
public:
    // The tree is the Qt parent and deletes the delegate. The frame is kept rather than its icon
    // list, because that pointer is set in Initialize and cleared in Finalize, long after the
    // delegate is made.
    TCategoryRowDelegate(QTreeWidget& tree, const TFrameCategories& frame)
        : QStyledItemDelegate(&tree), tree_(tree), frame_(frame) {}

    // The width comes from the base class; only the height is fixed.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    // Runs once per cell and does not call the base class, so the selection shows only through the
    // colours chosen here. Column 1 is the comment, any other column is the name with its icon.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cast holds because FillRows, the one place that adds rows, creates nothing but
        // TCategoryItem.
        const auto* item = static_cast<const TCategoryItem*>(tree_.itemFromIndex(index));
        if (item == nullptr) return;
        const CatNodeInfo& info = item->info;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const RowColours colours = ColoursOf(selected, info.Stripe);
        // The cell of column 0 begins after the branch area of the tree; starting 4 pixels earlier
        // lets the gradient run a little into it.
        const QRect rect = option.rect.adjusted(index.column() == 0 ? -4 : 0, 0, 0, 0);
        // The view uses one painter for many cells, so clip, pen, brush and font must be put back
        // by the restore at the end. The early return above comes before the save and needs none.
        painter->save();
        painter->setClipRect(rect);
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, colours.top);
        gradient.setColorAt(1, colours.bottom);
        painter->fillRect(rect, gradient);
        painter->setPen(colours.border);
        // The bottom line separates the rows. It is drawn after the gradient, which would
        // otherwise cover it.
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter->setFont(tree_.font());
        painter->setPen(selected ? Qt::white : Qt::black);
        const int textHeight = painter->fontMetrics().height();
        // Centres the text above the bottom line, which takes the 1 pixel. With a row of 31 and a
        // text height of 16 the text begins (31 - 16 - 1) / 2 = 7 pixels down.
        const int textTop = rect.top() + (rect.height() - textHeight - 1) / 2;
        if (index.column() == 1) {
            painter->setPen(colours.border);
            painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
            painter->drawLine(rect.right() - 1, rect.top(), rect.right() - 1, rect.bottom());
            painter->setPen(selected ? Qt::white : Qt::black);
            // Two pixels stay free on each side, and the text is shortened to that same width. The
            // max keeps the width from going below 0 in a very narrow column.
            painter->drawText(QRect(rect.left() + 2, textTop, rect.width() - 4, textHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(ToQString(info.comment), Qt::ElideRight,
                                                                std::max(0, rect.width() - 4)));
        } else {
            painter->setPen(colours.border);
            painter->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
            QPen dotted(colours.border, 1, Qt::DotLine);
            painter->setPen(dotted);
            painter->drawLine(rect.right() - 1, rect.top(), rect.right() - 1, rect.bottom());
            // Has to stay equal to the indent in NameWidth.
            const int indent = IsTransactionRoot(info.parentId) ? 10 : 0;
            int iconWidth = 0;
            if (const ImageList* icons = frame_.Icons(); icons != nullptr) {
                iconWidth = icons->Width();
                const int iconTop = rect.top() + (rect.height() - icons->Height() - 1) / 2;
                // The icon starts 6 pixels in, leaving room for the type mark at the left edge. A
                // row that is no entry gets icon 0, whatever its info holds.
                icons->Draw(*painter, rect.left() + 6 + indent, iconTop, info.IsEntry ? info.icon : 0);
            }
            // Only direct children of the two roots carry the mark; deeper entries have another
            // parentId and are drawn without it.
            if (info.parentId == tavix::kRootIncome || info.parentId == tavix::kRootExpense) {
                // The type mark: a green bar for income, a red one for expenses.
                const QColor mark =
                    info.parentId == tavix::kRootIncome ? QColor(0x3F, 0xA3, 0x4D) : QColor(0xD9, 0x45, 0x3D);
                painter->setPen(Qt::NoPen);
                painter->setBrush(mark);
                // In a row of 31 pixels the bar is 31 - 11 = 20 high and starts 5 down, which
                // leaves it clear of the bottom line.
                painter->drawRoundedRect(QRect(rect.left() + 1, rect.top() + 5, 5, rect.height() - 11), 2, 2);
            }
            painter->setPen(selected ? Qt::white : Qt::black);
            // With an icon 24 wide and the indent of 10, the name starts 12 + 10 + 24 = 46 pixels
            // in, 6 after the end of the icon. NameWidth adds up the same parts, so a change here
            // belongs there too.
            const int left = rect.left() + 12 + indent + iconWidth;
            // A name too long for the column ends in an ellipsis; its hint gives it whole.
            const int room = std::max(0, rect.right() - left);
            painter->drawText(QRect(left, textTop, room, textHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(ToQString(info.name), Qt::ElideRight, room));
        }
        painter->restore();
    }

private:
    QTreeWidget& tree_;
    const TFrameCategories& frame_;
};

// Takes no focus, so after a click on an arrow the keyboard still works where it did before,
// usually in the tree.
QToolButton* MakeImageButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(26);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return button;
}

// Unlike the image buttons these can take the focus. The height is fixed so that the panel's
// layout cannot stretch them.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setMinimumHeight(26);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return button;
}

// The action starts without a text and belongs to the menu; Initialize gives it its caption.
QAction* MakeAction(QMenu* menu, const char* name) {
    auto* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// ---- The tree control ----

TCategoriesTree::TCategoriesTree(TFrameCategories& frame) : QTreeWidget(&frame), frame_(frame) {
    setObjectName(QStringLiteral("CategoriesTree"));
    setColumnCount(2);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(true);
    // Lets the view measure one row and use its height for the rest. This is right only while
    // sizeHint returns the same height for every row.
    setUniformRowHeights(true);
    // Double clicks are handled by CategoriesTreeDblClick, which opens a collapsed row itself; the
    // built-in expanding would interfere with that.
    setExpandsOnDoubleClick(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // While dragging, a collapsed row opens after the pointer has rested on it for 700
    // milliseconds, so a drop can reach its children.
    setAutoExpandDelay(700);
    // Without this policy the customContextMenuRequested signal, which opens TypesMenu, is not
    // sent.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The Comment column takes what the Name column leaves, so only the width of column 0 has to
    // be set and stored.
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(50);
}

// The base class goes first, so that FitNameColumn sees the new layout. As that method only
// widens, a smaller window does not take back width from the column.
void TCategoriesTree::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    frame_.FitNameColumn();
}

// Collects the letters typed in quick succession and looks for the first entry, from the top of
// the tree, that fits them. The first pass skips names shorter than the typed text, the second
// allows them. When nothing fits, the current row stays.
void TCategoriesTree::keyboardSearch(const QString& search) {
    // Typing goes on from where it stopped unless the pause was long.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With an input interval of 400 milliseconds, a key 300 after the last one extends the text,
    // and one 500 after it starts a new text.
    if (now - lastKeyTime_ > QApplication::keyboardInputInterval()) typed_.clear();
    lastKeyTime_ = now;
    typed_ += search;
    const std::u16string typed = ToU16(typed_);
    // A name that begins with the whole typed text first: typing "Cards" must not stop at "Car",
    // which the looser rule (a name that begins the typed text) also takes.
    for (const bool whole : {true, false}) {
        // The iterator also visits rows inside collapsed parents; scrollToItem then opens those
        // parents to bring the match into view.
        for (QTreeWidgetItemIterator it(this); *it != nullptr; ++it) {
            auto* item = static_cast<TCategoryItem*>(*it);
            // Rows that are no entries cannot be found by typing. The lengths are counted in
            // UTF-16 units on both sides.
            if (!item->info.IsEntry || (whole && item->info.name.size() < typed.size())) continue;
            if (IncrementalSearchMatches(item->info.name, typed)) {
                setCurrentItem(item);
                scrollToItem(item);
                return;
            }
        }
    }
}

// When the frame refuses, the base class is not called and no drag begins.
void TCategoriesTree::startDrag(Qt::DropActions supportedActions) {
    if (frame_.CategoriesTreeDragAllowed()) QTreeWidget::startDrag(supportedActions);
}

// Only rows of this same tree are taken; a drag from another widget or program is ignored.
void TCategoriesTree::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCategoriesTree::dragMoveEvent(QDragMoveEvent* event) {
    // Let the base class scroll near the edges and open collapsed rows, then decide ourselves.
    QTreeWidget::dragMoveEvent(event);
    // The position is relative to the viewport, which is what itemAt expects. Over the empty area
    // below the rows the result is null, and the frame reads that as the top level.
    const QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() == this && frame_.CategoriesTreeDragOver(target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCategoriesTree::dropEvent(QDropEvent* event) {
    const QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The frame rewrites the data base and rebuilds the rows; the control moves nothing itself.
    event->setDropAction(Qt::IgnoreAction);
    // A view deletes the dragged rows itself when a drag ends as a move. Reporting the ignored
    // action prevents that, while accepting the event marks the drop as handled.
    event->accept();
    if (event->source() == this && frame_.CategoriesTreeDragOver(target))
        frame_.CategoriesTreeDragDrop(target);
}

// ---- The frame ----

TFrameCategories::TFrameCategories(QWidget* parent) : QWidget(parent) {
    // Builds the widgets and connects them, without captions, fonts or data. Nothing here may
    // touch db_, which Initialize sets; a Reload caused by a signal before that returns at once.
    setObjectName(QStringLiteral("FrameCategories"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout();
    CategoriesTree = new TCategoriesTree(*this);
    CategoriesTree->setItemDelegate(new TCategoryRowDelegate(*CategoriesTree, *this));
    left->addWidget(CategoriesTree, 1);
    EdSearch = new QLineEdit(this);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->addAction(SymbolicIcon(QStringLiteral("edit-find-symbolic")), QLineEdit::LeadingPosition);
    SearchClear =
        EdSearch->addAction(SymbolicIcon(QStringLiteral("edit-clear-symbolic")), QLineEdit::TrailingPosition);
    SearchClear->setObjectName(QStringLiteral("SearchClear"));
    // The clear button is shown only while there is text, see the textChanged handler below.
    SearchClear->setVisible(false);
    EdSearch->setMinimumHeight(30);
    EdSearch->setSizePolicy(EdSearch->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    left->addWidget(EdSearch);
    layout->addLayout(left, 1);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    // A first width only; Initialize replaces it once the captions are known.
    ButtonPanel->setFixedWidth(132);
    auto* buttons = new QVBoxLayout(ButtonPanel);
    buttons->setContentsMargins(8, 8, 8, 0);
    buttons->setSpacing(6);
    BtAdd = MakeButton(ButtonPanel, "BtAdd", "list-add-symbolic");
    BtAddSub = MakeButton(ButtonPanel, "BtAddSub", "list-add-symbolic");
    BtEdit = MakeButton(ButtonPanel, "BtEdit", "document-edit-symbolic");
    BtDelete = MakeButton(ButtonPanel, "BtDelete", "edit-delete-symbolic");
    for (QPushButton* button : {BtAdd, BtAddSub, BtEdit, BtDelete})
        buttons->addWidget(button);
    buttons->addSpacing(16);
    auto* moves = new QHBoxLayout();
    moves->setSpacing(6);
    BtUp = MakeImageButton(ButtonPanel, "BtUp", "go-up-symbolic");
    BtDown = MakeImageButton(ButtonPanel, "BtDown", "go-down-symbolic");
    BtSort = MakeImageButton(ButtonPanel, "BtSort", "view-sort-ascending-symbolic");
    for (QToolButton* button : {BtUp, BtDown, BtSort}) {
        // The three small buttons share the width of the panel evenly instead of keeping the size
        // of their icons.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        moves->addWidget(button);
    }
    buttons->addLayout(moves);
    buttons->addStretch(1);
    BtOK = MakeButton(ButtonPanel, "BtOK", "emblem-ok-symbolic");
    BtOK->setDefault(true);
    BtCancel = MakeButton(ButtonPanel, "BtCancel", "window-close-symbolic");
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancel);
    buttons->addSpacing(2);
    layout->addWidget(ButtonPanel);

    TypesMenu = new QMenu(this);
    TypesMenu->setObjectName(QStringLiteral("TypesMenu"));
    Add1 = MakeAction(TypesMenu, "Add1");
    AddSub1 = MakeAction(TypesMenu, "AddSub1");
    Edit1 = MakeAction(TypesMenu, "Edit1");
    Delete1 = MakeAction(TypesMenu, "Delete1");
    TypesMenu->addSeparator();
    BtExpandAll = MakeAction(TypesMenu, "BtExpandAll");
    BtCollapseAll = MakeAction(TypesMenu, "BtCollapseAll");
    BtMoveToRoot = MakeAction(TypesMenu, "BtMoveToRoot");

    // Insert adds, as in the other lists; the menu item shows the key.
    Add1->setShortcut(QKeySequence(Qt::Key_Insert));
    Add1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works in the widgets its action was added to. Adding it to the frame makes Insert
    // work in the tree and in the frame's other children, the closed menu notwithstanding.
    addAction(Add1);
    // Delete in the tree asks what the Delete button asks; only there, so that Delete in the
    // search box still deletes a letter.
    Delete1->setShortcut(QKeySequence(Qt::Key_Delete));
    Delete1->setShortcutContext(Qt::WidgetShortcut);
    // With the widget context the key counts only while the tree itself has the focus.
    CategoriesTree->addAction(Delete1);
    // Enter edits the focused entry, as it does in the register and the currencies list.
    EditKey = new QAction(this);
    EditKey->setObjectName(QStringLiteral("EditKey"));
    EditKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    EditKey->setShortcutContext(Qt::WidgetShortcut);
    CategoriesTree->addAction(EditKey);
    connect(EditKey, &QAction::triggered, this, [this] { BtEditClick(); });
    // Button and menu item share one handler, and UpdateButtons keeps them enabled or disabled
    // together. The lambdas take no argument, so the checked flag of the signals is dropped.
    connect(BtAdd, &QPushButton::clicked, this, [this] { BtAddClick(); });
    connect(Add1, &QAction::triggered, this, [this] { BtAddClick(); });
    connect(BtAddSub, &QPushButton::clicked, this, [this] { BtAddSubClick(); });
    connect(AddSub1, &QAction::triggered, this, [this] { BtAddSubClick(); });
    connect(BtEdit, &QPushButton::clicked, this, [this] { BtEditClick(); });
    connect(Edit1, &QAction::triggered, this, [this] { BtEditClick(); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { BtDeleteClick(); });
    connect(Delete1, &QAction::triggered, this, [this] { BtDeleteClick(); });
    connect(BtUp, &QToolButton::clicked, this, [this] { BtUpClick(); });
    connect(BtDown, &QToolButton::clicked, this, [this] { BtDownClick(); });
    connect(BtSort, &QToolButton::clicked, this, [this] { BtSortClick(); });
    connect(BtExpandAll, &QAction::triggered, this, [this] { BtExpandAllClick(); });
    connect(BtCollapseAll, &QAction::triggered, this, [this] { BtCollapseAllClick(); });
    connect(BtMoveToRoot, &QAction::triggered, this, [this] { BtMoveToRootClick(); });
    connect(BtOK, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    connect(CategoriesTree, &QTreeWidget::itemDoubleClicked, this, [this] { CategoriesTreeDblClick(); });
    // The current row and the selection can change separately, for example on a click with Ctrl,
    // and the buttons depend on both.
    connect(CategoriesTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(CategoriesTree, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(CategoriesTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { ExpandedChanged(item, true); });
    connect(CategoriesTree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { ExpandedChanged(item, false); });
    connect(CategoriesTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click selects the row under the pointer first.
        if (QTreeWidgetItem* item = CategoriesTree->itemAt(at); item != nullptr && !item->isSelected()) {
            // Reached only for a row outside the selection. A right click on a selected row keeps
            // the whole selection, so the menu can act on several entries.
            CategoriesTree->clearSelection();
            CategoriesTree->setCurrentItem(item);
        }
        // The point is given relative to the viewport, so it is mapped from there and not from the
        // tree, whose origin includes the header.
        TypesMenu->popup(CategoriesTree->viewport()->mapToGlobal(at));
    });
    // Each change of the text rebuilds the rows, whether it was typed or set by the program.
    connect(EdSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        SearchClear->setVisible(!text.isEmpty());
        Reload();
    });
    connect(SearchClear, &QAction::triggered, this, [this] {
        EdSearch->clear();
        // The search box loses the focus so that the arrow keys move through the full list again.
        CategoriesTree->setFocus();
        Reload();
    });
}

TFrameCategories::~TFrameCategories() = default;

// Runs once until Finalize; a second call changes nothing, not even the owner. The flag is set at
// the very end, so the methods that test it start work only when everything here is in place.
void TFrameCategories::Initialize(const WindowHandle& owner) {
    if (initialized_) return;
    Settings::CSettingsStorage* settings = GetSettings();
    QFont treeFont = CategoriesTree->font();
    // A setting outside the range is drawn to its nearest end: 4 gives 6 and 30 gives 18.
    treeFont.setPointSize(std::clamp(settings->FontSize, 6, 18));
    CategoriesTree->setFont(treeFont);
    QFont headerFont = CategoriesTree->header()->font();
    headerFont.setPointSize(settings->GetFormFontSize());
    CategoriesTree->header()->setFont(headerFont);

    OwnerWindow = owner;
    // Stands only until Setup sets the real mode.
    PickMode_ = true;
    // The frame does not own the data base or the icons; Finalize just drops the pointers.
    db_ = GetDataBase();
    CategoryIcons = CategoryIcons24();

    BtAddSub->setText(DirText(7001, u"Add child"));
    AddSub1->setText(BtAddSub->text());
    BtOK->setText(DirText(1, u"OK"));
    BtAdd->setText(DirText(4, u"Add"));
    Add1->setText(BtAdd->text());
    BtDelete->setText(DirText(6, u"Delete"));
    Delete1->setText(BtDelete->text());
    BtEdit->setText(DirText(5, u"Edit"));
    Edit1->setText(BtEdit->text());
    NoneCaption = DirText(2030, u"none");
    BtExpandAll->setText(DirText(23014, u"Expand all"));
    BtCollapseAll->setText(DirText(23015, u"Collapse all"));
    BtMoveToRoot->setText(DirText(23034, u"Move to root"));
    EdSearch->setPlaceholderText(DirText(23013, u"Search"));
    CategoriesTree->setHeaderLabels({DirText(401, u"Name"), DirText(405, u"Comment")});

    // Wide enough for the longest caption of the panel's buttons.
    const QFontMetrics metrics(font());
    // The three image buttons have no caption and are left out of the measuring.
    int widest = 50;
    for (QPushButton* button : {BtAdd, BtAddSub, BtEdit, BtDelete, BtOK, BtCancel})
        widest = std::max(widest, metrics.horizontalAdvance(button->text()));
    // The 52 pixels leave room for icon and margins. A widest caption of 90 gives 142, one of 50
    // gives 102 and is raised to 120, and one of 230 gives 282 and is cut to 250.
    ButtonPanel->setFixedWidth(std::clamp(widest + 52, 120, 250));

    // A stored width below 150 is raised to 150, so the names cannot start out unreadably narrow.
    CategoriesTree->header()->resizeSection(
        0, std::max(150, settings->ReadInteger(kSettingsSection, "FirstColumnWidth", 150)));
    initialized_ = true;
}

// Counterpart of Initialize, which may run again afterwards. The width is read from the header
// before the pointers go, and it includes any widening done by FitNameColumn.
void TFrameCategories::Finalize() {
    if (!initialized_) return;
    GetSettings()->WriteInteger(kSettingsSection, "FirstColumnWidth",
                                CategoriesTree->header()->sectionSize(0));
    db_ = nullptr;
    CategoryIcons = nullptr;
    OwnerWindow = nullptr;
    initialized_ = false;
}

// Does nothing before Initialize. It can be called again to switch the frame to another mode or
// kind; the old rows are removed first.
void TFrameCategories::Setup(bool pickMode, std::uint64_t currentId, std::uint64_t kind) {
    if (!initialized_) return;
    PickMode_ = pickMode;
    CategoriesTree->setSelectionMode(pickMode ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
    // Keeps ExpandedChanged from taking signals of the clearing for a user's action.
    filling_ = true;
    CategoriesTree->clear();
    filling_ = false;
    // Besides choosing the rows, Kind_ is the parent for entries added or moved at the top level.
    Kind_ = kind;
    BtOK->setVisible(pickMode);
    BtCancel->setText(pickMode ? DirText(2, u"Cancel") : DirText(8, u"Close"));
    BtCancel->setIcon(SymbolicIcon(pickMode ? QStringLiteral("process-stop-symbolic")
                                            : QStringLiteral("window-close-symbolic")));
    // Comes after PickMode_ and Kind_ are set, because BuildCategoryRows is given both. SelectById
    // has to follow, since filling the tree leaves no current row.
    Reload();
    if (pickMode) SelectById(currentId);
    CategoriesTree->viewport()->update();
}

// Pick mode for several entries: fills the tree as Setup does and then selects the given ids. Ids
// without a row are passed over.
void TFrameCategories::SetupMany(const std::vector<std::uint64_t>& ids, std::uint64_t kind) {
    Setup(true, 0, kind);
    if (!initialized_) return;
    // Must follow Setup, which sets single selection in pick mode and would allow only one of the
    // ids.
    CategoriesTree->setSelectionMode(QAbstractItemView::MultiSelection);
    for (QTreeWidgetItemIterator it(CategoriesTree); *it != nullptr; ++it) {
        auto* item = static_cast<TCategoryItem*>(*it);
        const bool listed =
            item->info.IsEntry && std::find(ids.begin(), ids.end(), item->info.id) != ids.end();
        item->setSelected(listed);
        item->setExpanded(listed);
    }
    UpdateButtons();
}

// Goes by the current row and not by the selection. The result is 0 when there is no current row
// or when it is no entry, such as the row for none.
std::uint64_t TFrameCategories::GetSelectedId() const {
    const TCategoryItem* item = FocusedItem();
    return item != nullptr && item->info.IsEntry ? item->info.id : 0;
}

// Replaces the contents of ids. The order is that of the tree from top to bottom, not that of the
// user's clicks.
void TFrameCategories::GetSelectedIds(std::vector<std::uint64_t>& ids) const {
    ids.clear();
    for (const TCategoryItem* item : CollectSelectedNodes())
        if (item->info.IsEntry) ids.push_back(item->info.id);
}

// Rebuilds rows and items from the data base. No row is current or selected afterwards; callers
// that want one call SelectById with an id they kept.
void TFrameCategories::Reload() {
    if (!initialized_) return;
    // Holds back painting until the rows and the column width are both final, which avoids
    // flicker.
    CategoriesTree->setUpdatesEnabled(false);
    rows_ = BuildCategoryRows(*db_, Kind_, PickMode_, ToU16(EdSearch->text()), ToU16(NoneCaption));
    if (EdSearch->text().isEmpty()) {
        // The numbers start at 1, and the callback writes them to the data base. Reloading without
        // a search text can therefore store positions and is not a pure read.
        std::uint32_t counter = 1;
        RenumberCategoryRows(rows_, counter, true, [this](const CatNodeInfo& info) { StorePosition(info); });
    } else {
        // A search shows only some of the entries: numbering just those would store them ahead of
        // the rows it hides, and the list would come back in another order once the search is cleared.
        StripeCategoryRows(rows_, true);
    }
    Fill();
    FitNameColumn();
    CategoriesTree->setUpdatesEnabled(true);
    UpdateButtons();
}

// The width column 0 needs to show this name whole, by the same offsets as in paint. At depth 0
// with an indentation of 20, an icon of 24, no extra indent and a text of 60, it is 20 + 12 + 0 +
// 24 + 60 + 8 = 124.
int TFrameCategories::NameWidth(const QTreeWidgetItem& item, int depth) const {
    const auto& info = static_cast<const TCategoryItem&>(item).info;
    const int indent = IsTransactionRoot(info.parentId) ? 10 : 0;
    const int iconWidth = CategoryIcons != nullptr ? CategoryIcons->Width() : 0;
    // With a decorated root even the top rows are moved in by one level for the expand arrow.
    const int decoration = CategoriesTree->rootIsDecorated() ? 1 : 0;
    return (depth + decoration) * CategoriesTree->indentation() + 12 + indent + iconWidth +
           QFontMetrics(CategoriesTree->font()).horizontalAdvance(item.text(0)) + 8;
}

void TFrameCategories::FitNameColumn() {
    // The Name column widens to its longest name, leaving the comments a column of their own.
    int needed = 0;
    // The invisible root starts at depth -1, so that its children count as depth 0; the root
    // itself is not measured. Rows inside collapsed parents are measured too.
    std::vector<std::pair<const QTreeWidgetItem*, int>> pending{{CategoriesTree->invisibleRootItem(), -1}};
    while (!pending.empty()) {
        // Copies the pair, since pop_back destroys the element in the vector.
        const auto [item, depth] = pending.back();
        pending.pop_back();
        if (depth >= 0) needed = std::max(needed, NameWidth(*item, depth));
        for (int i = 0; i < item->childCount(); ++i)
            pending.emplace_back(item->child(i), depth + 1);
    }
    QHeaderView& header = *CategoriesTree->header();
    // The limit is never below the present width, so this method cannot make the column narrower.
    // With a width of 150 and a viewport of 400 the limit is 280: a need of 200 gives 200, a need
    // of 320 gives 280. With a viewport of 200 it stays at 150.
    const int most = std::max(header.sectionSize(0), CategoriesTree->viewport()->width() - kCommentRoom);
    if (needed > header.sectionSize(0)) header.resizeSection(0, std::min(needed, most));
}

// Builds the items from rows_ without reading the data base, which is enough after a change of
// order.
void TFrameCategories::Fill() {
    // ExpandedChanged returns while this is set, so restoring the open rows is not taken for a
    // user's action.
    filling_ = true;
    // Deletes the items. Any item pointer obtained earlier, including those from
    // CollectSelectedNodes, is invalid from here on.
    CategoriesTree->clear();
    FillRows(CategoriesTree->invisibleRootItem(), rows_);
    // Marks the current row as chosen (none), so the tree taking the focus does not make its
    // first row current: Add would then put a new entry beside a row the user never picked.
    CategoriesTree->setCurrentItem(nullptr);
    filling_ = false;
}

// Adds the rows below parent and calls itself for their children, so the tree repeats the nesting
// of rows_.
void TFrameCategories::FillRows(QTreeWidgetItem* parent, const std::vector<CatRow>& rows) {
    for (const CatRow& row : rows) {
        auto* item = new TCategoryItem(row.info);
        item->setText(0, ToQString(row.info.name));
        item->setText(1, ToQString(row.info.comment));
        // The delegate shortens long texts, so the hints carry them in full.
        item->setToolTip(0, item->text(0));
        item->setToolTip(1, item->text(1));
        // Every row is marked as a possible drop target, but CategoriesTreeDragOver still refuses
        // those that are no entries. Dragging is allowed for entries only.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
        if (row.info.IsEntry) flags |= Qt::ItemIsDragEnabled;
        item->setFlags(flags);
        parent->addChild(item);
        FillRows(item, row.children);
        // Works only on an item that is already in the tree, because the expanded state is kept by
        // the view; hence after addChild.
        item->setExpanded(row.info.expanded);
    }
}

// Position and open state are stored in one call, so a change of either writes both. Rows that are
// no entries have nothing to store.
void TFrameCategories::StorePosition(const CatNodeInfo& info) {
    if (info.IsEntry && db_ != nullptr) db_->SetSortOrder(info.id, info.Position, info.expanded);
}

// Stores the state when a row is opened or closed. An unchanged state is not written again.
void TFrameCategories::ExpandedChanged(QTreeWidgetItem* treeItem, bool expanded) {
    if (filling_) return;
    auto* item = static_cast<TCategoryItem*>(treeItem);
    if (!item->info.IsEntry || item->info.expanded == expanded) return;
    item->info.expanded = expanded;
    // The state goes into rows_ as well, because MoveSibling and BtSortClick refill the tree from
    // there and would otherwise bring back the old one.
    if (CatRow* row = FindRow(item->info.id)) row->info.expanded = expanded;
    StorePosition(item->info);
}

// Null right after each Fill, until a row is picked by the user or by SelectById.
TCategoryItem* TFrameCategories::FocusedItem() const {
    return static_cast<TCategoryItem*>(CategoriesTree->currentItem());
}

// Takes only rows whose Matches is set and returns the first in tree order, or null.
TCategoryItem* TFrameCategories::ItemOf(std::uint64_t id) const {
    for (QTreeWidgetItemIterator it(CategoriesTree); *it != nullptr; ++it) {
        auto* item = static_cast<TCategoryItem*>(*it);
        if (item->info.Matches && item->info.id == id) return item;
    }
    return nullptr;
}

// Includes selected rows that are no entries; callers test IsEntry themselves. The pointers last
// until the next Fill.
std::vector<TCategoryItem*> TFrameCategories::CollectSelectedNodes() const {
    std::vector<TCategoryItem*> selected;
    for (QTreeWidgetItemIterator it(CategoriesTree, QTreeWidgetItemIterator::Selected); *it != nullptr; ++it)
        selected.push_back(static_cast<TCategoryItem*>(*it));
    return selected;
}

// Makes the row of the id the only selected and current one, opens it and scrolls to it. An id
// without a row leaves nothing selected and nothing current.
void TFrameCategories::SelectById(std::uint64_t id) {
    CategoriesTree->clearSelection();
    TCategoryItem* item = ItemOf(id);
    if (item != nullptr) {
        CategoriesTree->setCurrentItem(item);
        item->setSelected(true);
        item->setExpanded(true);
        CategoriesTree->scrollToItem(item);
    } else {
        CategoriesTree->setCurrentItem(nullptr);
    }
    UpdateButtons();
}

// Sets all buttons from the current row and the selection, then copies their state to the menu
// items. It copes with a null db_, as signals can arrive when the frame is not initialized.
void TFrameCategories::UpdateButtons() {
    const TCategoryItem* focused = FocusedItem();
    const bool entry = focused != nullptr && focused->info.IsEntry;
    const std::vector<TCategoryItem*> chosen = CollectSelectedNodes();
    const std::size_t selected = chosen.size();
    // A selection of entries all read-only for the user offers no Delete, so he is not asked to
    // confirm a delete that would only be refused.
    const bool deletable =
        db_ != nullptr && std::any_of(chosen.begin(), chosen.end(), [this](const TCategoryItem* item) {
            return item->info.IsEntry && !db_->IsCategoryReadOnly(item->info.id);
        });
    // Any current row can be confirmed, the row for none included.
    BtOK->setEnabled(focused != nullptr);
    // A child of an entry read-only for him would be read-only too: its editor could not store it.
    BtAddSub->setEnabled(entry && selected == 1 && db_ != nullptr &&
                         !db_->IsCategoryReadOnly(focused->info.id));
    BtEdit->setEnabled(entry && selected == 1);
    BtDelete->setEnabled(entry && selected >= 1 && deletable);
    // For a top row parent() is null although it has siblings; the invisible root stands in as
    // their parent.
    const QTreeWidgetItem* parent =
        focused != nullptr
            ? (focused->parent() != nullptr ? focused->parent() : CategoriesTree->invisibleRootItem())
            : nullptr;
    const int place = parent != nullptr ? parent->indexOfChild(const_cast<TCategoryItem*>(focused)) : -1;
    // Of three siblings the one at place 0 can only go down, the one at 2 only up, and the one at
    // 1 both ways. Without a current row place is -1 and entry is false.
    BtUp->setEnabled(entry && selected == 1 && place > 0);
    BtDown->setEnabled(entry && selected == 1 && parent != nullptr && place + 1 < parent->childCount());
    // Disabling an action also disables its shortcut, so Insert and Delete follow the buttons.
    Add1->setEnabled(BtAdd->isEnabled());
    AddSub1->setEnabled(BtAddSub->isEnabled());
    Edit1->setEnabled(BtEdit->isEnabled());
    Delete1->setEnabled(BtDelete->isEnabled());
    // In pick mode the key stays free for the dialog, where Enter can then press the default
    // button, BtOK.
    EditKey->setEnabled(!PickMode_ && BtEdit->isEnabled());
}

// ---- Commands ----

void TFrameCategories::BtAddClick() {
    if (!initialized_) return;
    // The new entry becomes a sibling of the current one. Without a current entry, or when it is
    // no longer found, it goes to the top level.
    std::uint64_t parent = Kind_;
    if (const TCategoryItem* focused = FocusedItem(); focused != nullptr && focused->info.IsEntry) {
        const auto* stored = dynamic_cast<const tavix::TCategory*>(
            db_->FindEntry(focused->info.id, tavix::TCategory().GetTable()));
        if (stored != nullptr) parent = stored->parentId;
    }
    AddEntry(parent);
}

void TFrameCategories::BtAddSubClick() {
    // The current entry itself becomes the parent of the new one.
    if (const TCategoryItem* focused = FocusedItem();
        initialized_ && focused != nullptr && focused->info.IsEntry)
        AddEntry(focused->info.id);
}

// An id of 0 asks the editor for a new entry, and a result of 0 means none was stored. The tree is
// reloaded before selecting, because the new entry has no row until then.
void TFrameCategories::AddEntry(std::uint64_t parentId) {
    TFormEditType editor(this);
    const std::uint64_t added = editor.Execute(0, parentId);
    if (added == 0) return;
    Reload();
    SelectById(added);
}

void TFrameCategories::BtEditClick() {
    const TCategoryItem* focused = FocusedItem();
    if (!initialized_ || focused == nullptr || !focused->info.IsEntry) return;
    TFormEditType editor(this);
    // The reverse arguments of AddEntry: an existing id and no parent. A result of 0 leaves the
    // rows as they are.
    if (editor.Execute(focused->info.id, 0) != 0) Reload();
}

void TFrameCategories::BtDeleteClick() {
    if (!initialized_) return;
    const std::vector<TCategoryItem*> selected = CollectSelectedNodes();
    if (selected.empty()) return;
    // Rows that are no entries are dropped from the selection here. The name is used only when
    // exactly one id remains, so it is then the right one.
    std::vector<std::uint64_t> ids;
    QString name;
    for (const TCategoryItem* item : selected)
        if (item->info.IsEntry) {
            ids.push_back(item->info.id);
            name = item->text(0);
        }
    if (ids.empty()) return;
    // Deleting moves every reference to the entry up to its parent, which Undo alone takes back.
    const QString question = ids.size() == 1 ? DirText(6043, u"Delete \"%1\"?").arg(name)
                                             : DirText(1100, u"Delete selected item(s)") + QLatin1Char('?');
    if (!AskYesNo(this, question, MessageButton::No)) return;
    const TCategoryItem* focused = FocusedItem();
    // Asked while the selected rows still exist, since the answer depends on their places in the
    // tree.
    const auto* next = static_cast<const TCategoryItem*>(
        ItemAfterDelete(*CategoriesTree, std::vector<QTreeWidgetItem*>(selected.begin(), selected.end())));
    // The keys go on from the row after the deleted ones, or stay where they were.
    const std::uint64_t stayOn = focused != nullptr ? focused->info.id : 0;
    const std::uint64_t goOn = next != nullptr ? next->info.id : 0;
    bool refused = false;
    bool deleted = false;
    {
        // One step spans all the deletions, so one Undo takes back the whole command. The braces
        // end it before the warning.
        tavix::UndoStepScope step(*db_, tavix::kUndoDelete);
        for (std::uint64_t id : ids) {
            // Rights first, inherited ones included: a refused entry keeps its children and references.
            if (db_->IsCategoryReadOnly(id) || !db_->DeleteCategory(id, false))
                refused = true;
            else
                deleted = true;
        }
        // Positions that Reload stores fall into the same step. After it selected, focused and
        // next point to deleted items, so only the ids kept above are used.
        Reload();
    }
    // If two of three entries were deleted and one was refused, both flags are true: the selection
    // goes on to the next row and the warning follows. If all were refused, it returns to the row
    // it was on.
    if (const std::uint64_t id = deleted ? goOn : stayOn; id != 0 && ItemOf(id) != nullptr) SelectById(id);
    // Told once the step is closed, so the box never stands over an open step.
    if (refused) ShowWarningBox(this, DeleteRefusedText());
}

// Exchanges the current row with its neighbour, with a step of -1 for up and 1 for down. Only
// these two positions change and are stored.
void TFrameCategories::MoveSibling(int step) {
    TCategoryItem* focused = FocusedItem();
    if (!initialized_ || focused == nullptr) return;
    QTreeWidgetItem* parent =
        focused->parent() != nullptr ? focused->parent() : CategoriesTree->invisibleRootItem();
    const int place = parent->indexOfChild(focused);
    // At place 0 a step of -1 gives -1, and at the last place a step of 1 gives childCount; both
    // end here.
    if (place + step < 0 || place + step >= parent->childCount()) return;
    auto* other = static_cast<TCategoryItem*>(parent->child(place + step));
    const std::uint64_t focusedId = focused->info.id;
    std::vector<CatRow>* siblings = SiblingsOf(focusedId);
    if (siblings == nullptr) return;
    CatRow* a = nullptr;
    CatRow* b = nullptr;
    // The places come from the tree, but the change is made in rows_, so both rows are looked up
    // there by id and by being an entry or not.
    for (CatRow& row : *siblings) {
        if (row.info.IsEntry == focused->info.IsEntry && row.info.id == focusedId)
            a = &row;
        else if (row.info.IsEntry == other->info.IsEntry && row.info.id == other->info.id)
            b = &row;
    }
    if (a == nullptr || b == nullptr) return;
    // Positions 4 and 5 become 5 and 4. Both must be stored before the sort, which moves the rows
    // within their vectors and leaves a and b pointing at others.
    std::swap(a->info.Position, b->info.Position);
    StorePosition(a->info);
    StorePosition(b->info);
    SortCategoryRows(rows_, false);
    // Deletes the items, focused among them; the selection is brought back from the saved id.
    Fill();
    SelectById(focusedId);
}

void TFrameCategories::BtUpClick() {
    MoveSibling(-1);
}

void TFrameCategories::BtDownClick() {
    MoveSibling(1);
}

void TFrameCategories::BtSortClick() {
    if (!initialized_) return;
    if (!EdSearch->text().isEmpty()) {
        // Sorts the whole list, the rows the search hides too, so that every entry keeps a place
        // of its own once the search is cleared.
        std::vector<CatRow> all = BuildCategoryRows(*db_, Kind_, PickMode_, u"", ToU16(NoneCaption));
        SortCategoryRows(all, true);
        std::uint32_t counter = 1;
        RenumberCategoryRows(all, counter, true, [this](const CatNodeInfo& info) { StorePosition(info); });
        // Builds the filtered rows anew, now in the order just stored.
        Reload();
        return;
    }
    // Without a search text rows_ is the complete list, so it can be sorted and numbered directly,
    // without building it again.
    SortCategoryRows(rows_, true);
    std::uint32_t counter = 1;
    RenumberCategoryRows(rows_, counter, true, [this](const CatNodeInfo& info) { StorePosition(info); });
    Fill();
    UpdateButtons();
}

void TFrameCategories::BtExpandAllClick() {
    CategoriesTree->expandAll();
}

void TFrameCategories::BtCollapseAllClick() {
    CategoriesTree->collapseAll();
}

void TFrameCategories::BtMoveToRootClick() {
    if (!initialized_) return;
    // The top level of the kind shown, not one fixed root.
    MoveSelectedUnder(Kind_);
}

// Gives the selected entries a new parent within one undo step. If an entry and its child are both
// selected, both end up directly under the new parent. Callers make sure that the frame is
// initialized.
void TFrameCategories::MoveSelectedUnder(std::uint64_t newParent) {
    tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
    for (const TCategoryItem* item : CollectSelectedNodes()) {
        if (!item->info.IsEntry) continue;
        const auto* stored = dynamic_cast<const tavix::TCategory*>(
            db_->FindEntry(item->info.id, tavix::TCategory().GetTable()));
        // An entry the user may not change, itself or through a category above it, stays.
        if (stored == nullptr || db_->IsCategoryReadOnly(item->info.id)) continue;
        // The change is made on a copy, because the stored entry is const here and is replaced
        // only through StoreEntry.
        auto copy = std::make_unique<tavix::TCategory>(*stored);
        copy->GetStrings(*db_);
        copy->parentId = newParent;
        // One already under the new parent stays as it is: no newer stamp for a merge to prefer.
        if (tavix::SameAsStored(*db_, *copy)) continue;
        (void)db_->StoreEntry(copy);
    }
    // Waits until the loop is over, since the loop still reads the items that this deletes. The
    // undo step is still open and also takes in positions stored by the reload.
    Reload();
}

void TFrameCategories::CategoriesTreeDblClick() {
    TCategoryItem* focused = FocusedItem();
    if (focused == nullptr) return;
    // The first double click on a closed parent only opens it; the next one chooses or edits it.
    // Rows without children act at once.
    if (focused->childCount() > 0 && !focused->isExpanded()) {
        focused->setExpanded(true);
        return;
    }
    // The frame does not close the window itself in pick mode but tells its owner that a choice
    // was made.
    if (PickMode_)
        PostWindowMessage(OwnerWindow, kCategoryChosenMessage);
    else
        BtEditClick();
}

bool TFrameCategories::CategoriesTreeDragAllowed() const {
    const std::vector<TCategoryItem*> selected = CollectSelectedNodes();
    // The test for empty is needed because all_of is true for an empty list. A single selected row
    // that is no entry prevents the drag.
    return initialized_ && !selected.empty() &&
           std::all_of(selected.begin(), selected.end(),
                       [](const TCategoryItem* item) { return item->info.IsEntry; });
}

bool TFrameCategories::CategoriesTreeDragOver(const QTreeWidgetItem* target) const {
    if (!initialized_) return false;
    // Null is the empty area, where a drop moves the entries to the top level.
    if (target == nullptr) return true;
    if (!static_cast<const TCategoryItem*>(target)->info.IsEntry) return false;
    // Neither onto a dragged row nor below one: the entry would become its own ancestor.
    for (const QTreeWidgetItem* row = target; row != nullptr; row = row->parent())
        if (row->isSelected()) return false;
    return true;
}

// Tests the target again by itself, so it does not depend on the caller having done so.
void TFrameCategories::CategoriesTreeDragDrop(const QTreeWidgetItem* target) {
    if (!CategoriesTreeDragOver(target)) return;
    const std::uint64_t newParent =
        target != nullptr ? static_cast<const TCategoryItem*>(target)->info.id : Kind_;
    // Entries placed under a read-only category would become read-only for the user too, so he
    // could not move them out again.
    if (db_->IsCategoryReadOnly(newParent)) return;
    MoveSelectedUnder(newParent);
}

// SiblingsOf goes by id alone, so the row is also checked for being an entry. The pointer is valid
// until rows_ is rebuilt or sorted.
CatRow* TFrameCategories::FindRow(std::uint64_t id) {
    std::vector<CatRow>* siblings = SiblingsOf(id);
    if (siblings == nullptr) return nullptr;
    for (CatRow& row : *siblings)
        if (row.info.IsEntry && row.info.id == id) return &row;
    return nullptr;
}

std::vector<CatRow>* TFrameCategories::SiblingsOf(std::uint64_t id) {
    // Walks the levels with a list of its own instead of recursion. If row 1 has the children 2
    // and 3, a search for 3 passes 1, queues its children and returns the vector that holds 2 and
    // 3. Nothing is added to rows_ meanwhile, so the pointers hold.
    std::vector<std::vector<CatRow>*> pending{&rows_};
    while (!pending.empty()) {
        std::vector<CatRow>* level = pending.back();
        pending.pop_back();
        for (CatRow& row : *level) {
            if (row.info.id == id) return level;
            pending.push_back(&row.children);
        }
    }
    return nullptr;
}

void TFrameCategories::ButtonOkClick() {
    // Has an effect only when the frame stands in a QDialog; in any other window the cast gives
    // null.
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
}

void TFrameCategories::ButtonCancelClick() {
    // Serves as Cancel in pick mode and as Close otherwise, so the dialog ends as rejected in
    // both. Changes made in the tree are already stored and stay.
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
}
