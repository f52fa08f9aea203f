#pragma once

// The owner-drawn tree of every list: a QTreeView over the nodes of a TVTNodeTree. The view asks
// only for the rows it shows; every cell is painted by the list through OnDrawCell, row heights
// come from OnMeasureItem, and hints are drawn by the list as well. Header clicks, column moves
// and resizes, check boxes, focus, incremental search and internal drag and drop reach the list
// through the handlers below.

#include "VirtualNodes.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <vector>

class QPainter;
class TVirtualTreeModel;

enum class TVTDropMode { Above, OnNode, Below, Nowhere };

class TVirtualDrawTree : public QTreeView {
    Q_OBJECT

public:
    explicit TVirtualDrawTree(QWidget* parent = nullptr);
    ~TVirtualDrawTree() override;

    TVTNodeTree& Nodes() { return nodes_; }
    const TVTNodeTree& Nodes() const { return nodes_; }

    // Rebuilds the header sections from the node tree's columns, their widths, visibility,
    // positions and the sort column and direction.
    void ApplyHeader();
    // Shows the sort column and direction of the node tree in the header.
    void ApplySortIndicator();

    // The index of a node for the view; invalid for the root or null.
    QModelIndex IndexOf(const TVTNode* node, int column = 0) const;
    TVTNode* NodeAt(const QModelIndex& index) const;
    // The cell rectangle of a node as shown (empty when scrolled away or inside a collapsed row).
    QRect CellRect(const TVTNode* node, int column) const;
    // The part of the cell that OnDrawCell is given: the cell less its check box.
    QRect ContentRect(const TVTNode* node, int column) const;

    // The column that takes the width the others leave free: the visible column of this tag, or
    // the last visible one when no visible column has it (-1, the default). The column's stored
    // width stays what the user gave it; only the view shows it wider.
    void SetFillColumnTag(int tag);
    // Widens the fill column to the free width of the view; called on every change of size.
    void FitFillColumn();

    // Focuses a node and makes it the only selected one.
    void FocusNode(TVTNode* node);
    // Makes the view follow the expansion states of the nodes.
    void ApplyExpansion();

    // What a drop of the nodes on the target does; the entry the view calls on a real drop and
    // that tests call directly.
    bool DropNodes(const std::vector<TVTNode*>& nodes, TVTNode* target, TVTDropMode mode);

    void SetShowRootButtons(bool shown);

    // The width of a header section that shows this caption whole, sort mark included.
    int CaptionWidth(const QString& caption) const;

    // ---- Handlers of the list ----
    std::function<void(QPainter&, TVTNode&, int column, const QRect& cell, bool selected)> OnDrawCell;
    std::function<int(const TVTNode&)> OnMeasureItem;
    // Paints the indent left of a row's first cell (under its expand mark), when the list wants it.
    std::function<void(QPainter&, const QRect&, const TVTNode&, bool selected)> OnDrawIndent;
    std::function<QString(int tag)> OnHeaderCaption;
    std::function<void(int column, Qt::MouseButton button)> OnHeaderClick;
    std::function<void()> OnHeaderDragged;
    std::function<void(int column)> OnColumnResize;
    std::function<void(TVTNode&)> OnChecked;
    std::function<void(TVTNode*)> OnFocusChanged;
    std::function<void()> OnSelectionChanged;
    std::function<void(TVTNode*)> OnDoubleClick;
    std::function<void(TVTNode*, const QPoint& globalPos)> OnContextMenu;
    // Hints: the size of a node's hint at a column (an empty size shows none) and its drawing.
    std::function<QSize(const TVTNode&, int column)> OnGetHintSize;
    std::function<void(QPainter&, const QRect&, const TVTNode&, int column)> OnDrawHint;
    // Incremental search: 0 when the node's text matches the typed text.
    std::function<int(const TVTNode&, const QString& text)> OnIncrementalSearch;
    // Drag and drop inside the tree.
    std::function<bool(const TVTNode&)> OnDragAllowed;
    std::function<bool(const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode)> OnDragOver;
    std::function<void(const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode)> OnDragDrop;

    // The node whose hint shows, or null; for tests.
    QWidget* HintWindow() const;

    void keyboardSearch(const QString& search) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TVirtualTreeModel;
    friend class TVirtualTreeDelegate;
    void NodesBeginUpdate();
    void NodesEndUpdate(bool changed);
    void RestoreViewState();
    void SyncSelectionFromView();
    TVTDropMode DropModeAt(const QPoint& pos, TVTNode*& target) const;
    std::vector<TVTNode*> DraggedNodes() const;
    void ShowHint(const QPoint& pos);

    TVTNodeTree nodes_;
    TVirtualTreeModel* model_ = nullptr;
    QWidget* hint_ = nullptr;
    bool syncing_ = false;
    bool resetOpen_ = false;
    QString searchText_;
    qint64 lastSearchKey_ = 0;
    std::vector<TVTNode*> dragged_;
    int fillTag_ = -1;
    int fillSection_ = -1; // the section widened last, -1 for none
    int fillExtra_ = 0;    // by how much
};
