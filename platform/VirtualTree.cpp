#include "VirtualTree.h"

#include "QtStrings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace {
const QString kNodesMime = QStringLiteral("application/x-verodavo-tree-nodes");
constexpr int kCheckBoxSize = 16;

// The header arrow points up when the rows ascend, as the user reads it. The view's own header
// hands the styles the opposite mark for an ascending order.
class TSortArrowHeader final : public QHeaderView {
public:
    explicit TSortArrowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Measured as the view measures a section from its contents: in bold, which some styles use
    // for the sort column, and with the sort mark, which any column may get.
    int CaptionWidth(const QString& caption) const {
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        QFont bold = font();
        bold.setBold(true);
        option.fontMetrics = QFontMetrics(bold);
        option.text = caption;
        option.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width();
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (option->sortIndicator == QStyleOptionHeader::None) return;
        option->sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortUp
                                                                           : QStyleOptionHeader::SortDown;
    }
};
} // namespace

// ---- Model: the node tree seen by Qt ----

class TVirtualTreeModel final : public QAbstractItemModel {
public:
    explicit TVirtualTreeModel(TVirtualDrawTree& tree) : QAbstractItemModel(&tree), tree_(tree) {}

    void Begin() { beginResetModel(); }
    void End() { endResetModel(); }
    void HeaderChanged() { headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount({}) - 1)); }
    void RowsChanged() {
        const int rows = rowCount({});
        if (rows > 0) Q_EMIT dataChanged(index(0, 0, {}), index(rows - 1, columnCount({}) - 1, {}));
    }

    TVTNode* NodeOf(const QModelIndex& index) const {
        return index.isValid() ? static_cast<TVTNode*>(index.internalPointer()) : tree_.nodes_.Root();
    }
    QModelIndex IndexOf(const TVTNode* node, int column) const {
        if (node == nullptr || node->Parent == nullptr) return {};
        return createIndex(node->Index(), column, const_cast<TVTNode*>(node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const TVTNode* node = NodeOf(parent);
        if (row < 0 || row >= node->ChildCount() || column < 0 || column >= columnCount(parent)) return {};
        return createIndex(row, column, node->Children[static_cast<std::size_t>(row)].get());
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        return IndexOf(NodeOf(child)->Parent, 0);
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid() && parent.column() != 0) return 0;
        return NodeOf(parent)->ChildCount();
    }
    int columnCount(const QModelIndex&) const override {
        return std::max<int>(1, static_cast<int>(tree_.nodes_.Columns().size()));
    }
    bool hasChildren(const QModelIndex& parent) const override { return rowCount(parent) > 0; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const TVTNode* node = NodeOf(index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const auto& cells = node->Row.Cells;
            const auto column = static_cast<std::size_t>(index.column());
            return column < cells.size() ? ToQString(cells[column].Text) : QString();
        }
        case Qt::CheckStateRole:
            if (index.column() == 0 && node->Check != TVTCheckState::None)
                return node->Check == TVTCheckState::Checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::SizeHintRole:
            return QSize(-1, tree_.OnMeasureItem ? tree_.OnMeasureItem(*node) : 27);
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::CheckStateRole) return false;
        TVTNode* node = NodeOf(index);
        if (node->Check == TVTCheckState::None) return false;
        const auto state = value.toInt() == Qt::Checked ? TVTCheckState::Checked : TVTCheckState::Unchecked;
        if (state == node->Check) return true;
        node->Check = state;
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        if (tree_.OnChecked) tree_.OnChecked(*node);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::ItemIsDropEnabled;
        Qt::ItemFlags flags =
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        if (NodeOf(index)->Check != TVTCheckState::None) flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const auto& columns = tree_.nodes_.Columns();
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
            return {};
        const TVTHeaderColumn& column = columns[static_cast<std::size_t>(section)];
        if (role == Qt::DisplayRole)
            return tree_.OnHeaderCaption ? tree_.OnHeaderCaption(column.Tag) : QString::number(column.Tag);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::Alignment((column.RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        return {};
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {kNodesMime}; }

private:
    TVirtualDrawTree& tree_;
};

// ---- Delegate: every cell is the list's to paint ----

class TVirtualTreeDelegate final : public QStyledItemDelegate {
public:
    explicit TVirtualTreeDelegate(TVirtualDrawTree& tree) : QStyledItemDelegate(&tree), tree_(tree) {}

    static QRect ContentOf(const TVTNode& node, int column, QRect cell) {
        if (column == 0 && node.Check != TVTCheckState::None) cell.setLeft(cell.left() + kCheckBoxSize + 4);
        return cell;
    }

    static QRect CheckRect(const QRect& cell) {
        return QRect(cell.left() + 2, cell.top() + (cell.height() - kCheckBoxSize) / 2, kCheckBoxSize,
                     kCheckBoxSize);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        TVTNode* node = tree_.NodeAt(index);
        if (node == nullptr) return;
        QRect cell = option.rect;
        painter->save();
        const bool selected = node->Selected;
        if (tree_.OnDrawCell) {
            tree_.OnDrawCell(*painter, *node, index.column(), ContentOf(*node, index.column(), cell),
                             selected);
        }
        painter->restore();
        if (index.column() == 0 && node->Check != TVTCheckState::None) {
            QStyleOptionButton box;
            box.rect = CheckRect(cell);
            box.state = QStyle::State_Enabled |
                        (node->Check == TVTCheckState::Checked ? QStyle::State_On : QStyle::State_Off);
            tree_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &tree_);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const TVTNode* node = tree_.NodeAt(index);
        return QSize(-1, node != nullptr && tree_.OnMeasureItem ? tree_.OnMeasureItem(*node) : 27);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        TVTNode* node = tree_.NodeAt(index);
        if (node == nullptr || index.column() != 0 || node->Check == TVTCheckState::None) return false;
        const auto toggled = node->Check == TVTCheckState::Checked ? Qt::Unchecked : Qt::Checked;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton ||
                !CheckRect(option.rect).contains(mouse->position().toPoint()))
                return false;
            return model->setData(index, toggled, Qt::CheckStateRole);
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return CheckRect(option.rect).contains(mouse->position().toPoint());
        }
        return false;
    }

private:
    TVirtualDrawTree& tree_;
};

// ---- Hint window: drawn by the list ----

class TVirtualTreeHint final : public QWidget {
public:
    explicit TVirtualTreeHint(TVirtualDrawTree& tree)
        : QWidget(&tree, Qt::ToolTip | Qt::FramelessWindowHint), tree_(tree) {
        setObjectName(QStringLiteral("TreeHint"));
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    void Show(TVTNode* node, int column, const QPoint& globalPos, const QSize& size) {
        node_ = node;
        column_ = column;
        resize(size);
        move(globalPos + QPoint(12, 16));
        show();
        update();
    }
    void Forget(TVTNode* node) {
        if (node_ == node) {
            node_ = nullptr;
            hide();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xFF, 0xFF, 0xE1));
        if (node_ != nullptr && tree_.OnDrawHint) tree_.OnDrawHint(painter, rect(), *node_, column_);
    }

private:
    TVirtualDrawTree& tree_;
    TVTNode* node_ = nullptr;
    int column_ = 0;
};

// ---- The tree view ----

TVirtualDrawTree::TVirtualDrawTree(QWidget* parent) : QTreeView(parent) {
    setHeader(new TSortArrowHeader(this));
    model_ = new TVirtualTreeModel(*this);
    setModel(model_);
    setItemDelegate(new TVirtualTreeDelegate(*this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Per-item scrolling keeps the view from measuring rows it does not show.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAllColumnsShowFocus(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setAutoExpandDelay(700);
    setExpandsOnDoubleClick(true);
    setMouseTracking(true);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    hint_ = new TVirtualTreeHint(*this);

    nodes_.OnBeginUpdate = [this] { NodesBeginUpdate(); };
    nodes_.OnEndUpdate = [this](bool changed) { NodesEndUpdate(changed); };
    nodes_.OnExpansionChanged = [this] { ApplyExpansion(); };
    nodes_.OnRowsChanged = [this] { viewport()->update(); };
    nodes_.OnNodeFreed = [this](TVTNode* node) {
        static_cast<TVirtualTreeHint*>(hint_)->Forget(node);
        std::erase(dragged_, node);
    };

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!syncing_)
            if (TVTNode* node = NodeAt(index)) node->Expanded = true;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!syncing_)
            if (TVTNode* node = NodeAt(index)) node->Expanded = false;
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (syncing_) return;
        SyncSelectionFromView();
        if (OnSelectionChanged) OnSelectionChanged();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (syncing_) return;
        nodes_.SetFocused(NodeAt(current));
        if (OnFocusChanged) OnFocusChanged(nodes_.Focused());
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnHeaderClick) OnHeaderClick(section, Qt::LeftButton);
    });
    connect(header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (OnHeaderClick) OnHeaderClick(header()->logicalIndexAt(pos), Qt::RightButton);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (syncing_) return;
        auto& columns = nodes_.Columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i].Position = header()->visualIndex(static_cast<int>(i));
        if (OnHeaderDragged) OnHeaderDragged();
    });
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        auto& columns = nodes_.Columns();
        if (syncing_ || section < 0 || section >= static_cast<int>(columns.size())) return;
        TVTHeaderColumn& column = columns[static_cast<std::size_t>(section)];
        if (size < column.MinWidth && columns[static_cast<std::size_t>(section)].Visible) {
            header()->resizeSection(section, column.MinWidth);
            return;
        }
        // The fill column keeps the width the user gave it, without what the view adds.
        column.Width = section == fillSection_ ? std::max(column.MinWidth, size - fillExtra_) : size;
        if (OnColumnResize) OnColumnResize(section);
        FitFillColumn();
    });
}

TVirtualDrawTree::~TVirtualDrawTree() {
    nodes_.OnNodeFreed = nullptr;
    nodes_.OnBeginUpdate = nullptr;
    nodes_.OnEndUpdate = nullptr;
    nodes_.OnExpansionChanged = nullptr;
    nodes_.OnRowsChanged = nullptr;
}

int TVirtualDrawTree::CaptionWidth(const QString& caption) const {
    return static_cast<const TSortArrowHeader*>(header())->CaptionWidth(caption);
}

QWidget* TVirtualDrawTree::HintWindow() const {
    return hint_;
}

void TVirtualDrawTree::NodesBeginUpdate() {
    // The nodes may change under the view from here on, so it lets go of every index first.
    syncing_ = true;
    resetOpen_ = true;
    model_->Begin();
}

void TVirtualDrawTree::NodesEndUpdate(bool) {
    if (resetOpen_) {
        resetOpen_ = false;
        model_->End();
    }
    RestoreViewState();
    syncing_ = false;
}

void TVirtualDrawTree::RestoreViewState() {
    const bool wasSyncing = syncing_;
    syncing_ = true;
    ApplyExpansion();
    QItemSelection selection;
    for (TVTNode* node : nodes_.SelectedNodes()) {
        const QModelIndex first = IndexOf(node, 0);
        selection.select(first, first.siblingAtColumn(model_->columnCount({}) - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (TVTNode* focused = nodes_.Focused())
        selectionModel()->setCurrentIndex(IndexOf(focused, 0), QItemSelectionModel::NoUpdate);
    syncing_ = wasSyncing;
    viewport()->update();
}

void TVirtualDrawTree::ApplyExpansion() {
    const bool wasSyncing = syncing_;
    syncing_ = true;
    std::vector<TVTNode*> pending{nodes_.Root()};
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children) {
            if (child->Children.empty()) continue;
            const QModelIndex index = IndexOf(child.get(), 0);
            if (isExpanded(index) != child->Expanded) setExpanded(index, child->Expanded);
            if (child->Expanded) pending.push_back(child.get());
        }
    }
    syncing_ = wasSyncing;
}

void TVirtualDrawTree::SyncSelectionFromView() {
    nodes_.ClearSelection();
    for (const QModelIndex& index : selectionModel()->selectedRows(0))
        nodes_.SetSelected(NodeAt(index), true);
}

void TVirtualDrawTree::ApplyHeader() {
    syncing_ = true;
    model_->Begin();
    model_->End();
    const auto& columns = nodes_.Columns();
    QHeaderView* view = header();
    view->setMinimumSectionSize(1);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int section = static_cast<int>(i);
        view->resizeSection(section, columns[i].Width);
        view->setSectionHidden(section, !columns[i].Visible);
    }
    // Visual order follows the stored positions: place them from the first position on.
    std::vector<int> byPosition(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        byPosition[i] = static_cast<int>(i);
    std::stable_sort(byPosition.begin(), byPosition.end(), [&](int a, int b) {
        return columns[static_cast<std::size_t>(a)].Position < columns[static_cast<std::size_t>(b)].Position;
    });
    for (std::size_t visual = 0; visual < byPosition.size(); ++visual) {
        const int from = view->visualIndex(byPosition[visual]);
        if (from != static_cast<int>(visual)) view->moveSection(from, static_cast<int>(visual));
    }
    model_->HeaderChanged();
    RestoreViewState();
    fillSection_ = -1;
    fillExtra_ = 0;
    syncing_ = false;
    ApplySortIndicator();
    FitFillColumn();
}

void TVirtualDrawTree::SetFillColumnTag(int tag) {
    fillTag_ = tag;
    FitFillColumn();
}

void TVirtualDrawTree::FitFillColumn() {
    const auto& columns = nodes_.Columns();
    QHeaderView* view = header();
    if (columns.empty() || view->count() != static_cast<int>(columns.size())) return;
    int fill = -1;
    int lastVisual = -1;
    int used = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int section = static_cast<int>(i);
        if (!columns[i].Visible || view->isSectionHidden(section)) continue;
        used += columns[i].Width;
        if (columns[i].Tag == fillTag_ && fill < 0) fill = section;
        if (view->visualIndex(section) > lastVisual) lastVisual = view->visualIndex(section);
    }
    if (lastVisual < 0) return;
    if (fill < 0) fill = view->logicalIndex(lastVisual);
    const int extra = std::max(0, viewport()->width() - used);
    if (fill == fillSection_ && extra == fillExtra_ &&
        view->sectionSize(fill) == columns[static_cast<std::size_t>(fill)].Width + extra)
        return;
    const bool wasSyncing = syncing_;
    syncing_ = true;
    if (fillSection_ >= 0 && fillSection_ != fill && fillSection_ < static_cast<int>(columns.size()))
        view->resizeSection(fillSection_, columns[static_cast<std::size_t>(fillSection_)].Width);
    fillSection_ = fill;
    fillExtra_ = extra;
    view->resizeSection(fill, columns[static_cast<std::size_t>(fill)].Width + extra);
    syncing_ = wasSyncing;
}

void TVirtualDrawTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (OnDrawIndent)
        if (const TVTNode* node = NodeAt(index)) {
            painter->save();
            OnDrawIndent(*painter, rect, *node, node->Selected);
            painter->restore();
        }
    QTreeView::drawBranches(painter, rect, index);
}

void TVirtualDrawTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    FitFillColumn();
}

void TVirtualDrawTree::ApplySortIndicator() {
    const bool wasSyncing = syncing_;
    syncing_ = true;
    header()->setSortIndicator(nodes_.SortColumn(),
                               nodes_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    syncing_ = wasSyncing;
}

QModelIndex TVirtualDrawTree::IndexOf(const TVTNode* node, int column) const {
    return model_->IndexOf(node, column);
}

TVTNode* TVirtualDrawTree::NodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TVTNode*>(index.internalPointer()) : nullptr;
}

QRect TVirtualDrawTree::CellRect(const TVTNode* node, int column) const {
    return visualRect(IndexOf(node, column));
}

QRect TVirtualDrawTree::ContentRect(const TVTNode* node, int column) const {
    const QRect cell = CellRect(node, column);
    return node == nullptr || cell.isEmpty() ? cell : TVirtualTreeDelegate::ContentOf(*node, column, cell);
}

void TVirtualDrawTree::FocusNode(TVTNode* node) {
    const QModelIndex index = IndexOf(node, 0);
    if (!index.isValid()) return;
    for (TVTNode* up = node->Parent; up != nullptr && up->Parent != nullptr; up = up->Parent)
        up->Expanded = true;
    ApplyExpansion();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TVirtualDrawTree::SetShowRootButtons(bool shown) {
    setRootIsDecorated(shown);
}

void TVirtualDrawTree::keyboardSearch(const QString& search) {
    if (search.isEmpty()) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastSearchKey_ > QApplication::keyboardInputInterval()) searchText_.clear();
    lastSearchKey_ = now;
    searchText_ += search;
    // Depth first over all rows, collapsed ones too, from the focused row on, wrapping round.
    std::vector<TVTNode*> order;
    order.reserve(nodes_.NodeCount());
    std::vector<TVTNode*> pending;
    for (auto it = nodes_.Root()->Children.rbegin(); it != nodes_.Root()->Children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            pending.push_back(it->get());
    }
    std::size_t start = 0;
    if (TVTNode* focused = nodes_.Focused())
        start = static_cast<std::size_t>(std::find(order.begin(), order.end(), focused) - order.begin());
    const auto matches = [this](const TVTNode& node) {
        if (OnIncrementalSearch) return OnIncrementalSearch(node, searchText_) == 0;
        const auto& cells = node.Row.Cells;
        return !cells.empty() && ToQString(cells.front().Text).startsWith(searchText_, Qt::CaseInsensitive);
    };
    for (std::size_t step = 0; step < order.size(); ++step) {
        TVTNode* node = order[(start + step) % order.size()];
        if (matches(*node)) {
            FocusNode(node);
            return;
        }
    }
}

bool TVirtualDrawTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        TVTNode* node = NodeAt(index);
        const QSize size = node != nullptr && OnGetHintSize ? OnGetHintSize(*node, index.column()) : QSize();
        if (size.isEmpty()) {
            hint_->hide();
        } else {
            static_cast<TVirtualTreeHint*>(hint_)->Show(node, index.column(), help->globalPos(), size);
        }
        return true;
    }
    if (event->type() == QEvent::Leave) hint_->hide();
    // A scroll bar that comes or goes changes the free width without resizing the tree.
    if (event->type() == QEvent::Resize) {
        const bool handled = QTreeView::viewportEvent(event);
        FitFillColumn();
        return handled;
    }
    return QTreeView::viewportEvent(event);
}

void TVirtualDrawTree::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (OnDoubleClick) OnDoubleClick(NodeAt(indexAt(event->position().toPoint())));
}

// The window's Copy copies the entries picked in a list. Where it is off, the item view's own Copy
// put the text of the one cell under the keys on the clipboard in place of what the user had there,
// an empty text for a blank cell: the tree copies nothing itself.
void TVirtualDrawTree::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return;
    QTreeView::keyPressEvent(event);
}

void TVirtualDrawTree::contextMenuEvent(QContextMenuEvent* event) {
    if (OnContextMenu) OnContextMenu(NodeAt(indexAt(event->pos())), event->globalPos());
}

std::vector<TVTNode*> TVirtualDrawTree::DraggedNodes() const {
    std::vector<TVTNode*> nodes;
    for (TVTNode* node : nodes_.SelectedNodes())
        if (!OnDragAllowed || OnDragAllowed(*node)) nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), [](const TVTNode* a, const TVTNode* b) {
        // Tree order: compare the paths of indexes from the top.
        std::vector<int> pa, pb;
        for (const TVTNode* n = a; n->Parent != nullptr; n = n->Parent)
            pa.insert(pa.begin(), n->Index());
        for (const TVTNode* n = b; n->Parent != nullptr; n = n->Parent)
            pb.insert(pb.begin(), n->Index());
        return pa < pb;
    });
    return nodes;
}

void TVirtualDrawTree::startDrag(Qt::DropActions) {
    dragged_ = DraggedNodes();
    if (dragged_.empty()) return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(kNodesMime, QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    dragged_.clear();
}

TVTDropMode TVirtualDrawTree::DropModeAt(const QPoint& pos, TVTNode*& target) const {
    const QModelIndex index = indexAt(pos);
    target = NodeAt(index);
    if (target == nullptr) return TVTDropMode::Nowhere;
    const QRect rect = visualRect(index);
    const int margin = std::max(2, rect.height() / 4);
    if (pos.y() < rect.top() + margin) return TVTDropMode::Above;
    if (pos.y() >= rect.bottom() - margin) return TVTDropMode::Below;
    return TVTDropMode::OnNode;
}

void TVirtualDrawTree::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && event->mimeData()->hasFormat(kNodesMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVirtualDrawTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event);
    TVTNode* target = nullptr;
    const TVTDropMode mode = DropModeAt(event->position().toPoint(), target);
    const bool accepted = event->source() == this && (!OnDragOver || OnDragOver(dragged_, target, mode));
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVirtualDrawTree::dropEvent(QDropEvent* event) {
    TVTNode* target = nullptr;
    const TVTDropMode mode = DropModeAt(event->position().toPoint(), target);
    if (event->source() != this || !DropNodes(dragged_, target, mode)) {
        event->ignore();
        return;
    }
    // The list moves the rows itself; the view must not remove anything on its own.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

bool TVirtualDrawTree::DropNodes(const std::vector<TVTNode*>& nodes, TVTNode* target, TVTDropMode mode) {
    if (nodes.empty() || (OnDragOver && !OnDragOver(nodes, target, mode))) return false;
    if (OnDragDrop) OnDragDrop(nodes, target, mode);
    return true;
}
