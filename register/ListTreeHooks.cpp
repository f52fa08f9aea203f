/*
 * Wires a list's tree to its painting, sorting, type-ahead, menu and column layout.
 * InstallListTreeHooks puts the callbacks on the tree, and these share one copy of the list's
 * hooks. The type-ahead first learns whether any row begins with the whole typed text and then
 * judges the rows one by one with that answer.
 */
#include "ListTreeHooks.h"

#include "CategoryRows.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"
#include "VirtualTree.h"

#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace VTUtils;

// Cuts both texts to the shorter length before comparing: "Car" against "CARDS" compares three
// characters and gives 0. Other results carry the sign of the comparison.
int CompareFirstCell(const VTRow& row, const QString& text) {
    if (row.Cells.empty()) return 1;
    const QString cell = ToQString(row.Cells.front().Text);
    const qsizetype length = std::min(cell.size(), text.size());
    return QString::compare(cell.left(length), text.left(length), Qt::CaseInsensitive);
}

namespace {

// The length test rules out a cell that merely runs out early: "Car" has 3 characters against 5 in
// "Cards" and fails, although the two agree as far as the cell goes.
bool BeginsWithWholeText(std::u16string_view cell, std::u16string_view typed) {
    return cell.size() >= typed.size() && IncrementalSearchMatches(cell, typed);
}

// Searches depth first through all levels, whether expanded or not, and stops at the first hit.
// The parent's own row is not tested, so the root can be passed in.
bool AnyRowBeginsWith(const TVTNode& parent, std::u16string_view typed) {
    for (const auto& child : parent.Children) {
        const auto& cells = child->Row.Cells;
        if (!cells.empty() && BeginsWithWholeText(cells.front().Text.view(), typed)) return true;
        if (AnyRowBeginsWith(*child, typed)) return true;
    }
    return false;
}

// The tree asks row by row; whether some row begins with the whole typed text is found once per
// typed text and forgotten when the event loop turns, since the rows may change before the next key.
struct TWholeTextSearch {
    QString text;
    // `found` counts only while this is true and `text` equals the text being asked about.
    bool known = false;
    bool found = false;
};

} // namespace

int SearchFirstCell(const VTRow& row, const QString& text, bool wholeText) {
    if (row.Cells.empty()) return 1;
    const std::u16string_view cell = row.Cells.front().Text.view();
    const std::u16string typed = ToU16(text);
    const bool matches = wholeText ? BeginsWithWholeText(cell, typed) : IncrementalSearchMatches(cell, typed);
    return matches ? 0 : 1;
}

std::function<int(const TVTNode&, const QString&)> FirstCellSearch(TVirtualDrawTree& tree,
                                                                   TRowSearch compareRow) {
    TVirtualDrawTree* view = &tree;
    // Shared, because the returned function may be copied and the timer below needs the same
    // state; each of them keeps it alive.
    const auto whole = std::make_shared<TWholeTextSearch>();
    return [view, whole, compareRow](const TVTNode& node, const QString& text) {
        if (!whole->known || whole->text != text) {
            whole->text = text;
            whole->known = true;
            whole->found = AnyRowBeginsWith(*view->Nodes().Root(), ToU16(text));
            // The view is the timer's context, so nothing fires once the view is gone.
            QTimer::singleShot(0, view, [whole] { whole->known = false; });
        }
        return compareRow(node.Row, text, whole->found);
    };
}

void CollapseAroundFocus(TVirtualDrawTree& tree) {
    TVTNodeTree& nodes = tree.Nodes();
    TVTNode* focused = nodes.Focused();
    nodes.BeginUpdate();
    nodes.FullCollapse(focused);
    // Opened again after the collapse, so that the focused row still shows its direct children.
    if (focused != nullptr) nodes.SetExpanded(focused, true);
    nodes.EndUpdate();
    tree.ApplyExpansion();
}

void InstallListTreeHooks(TVirtualDrawTree& tree, TListTreeHooks hooks) {
    // All callbacks hold this one constant copy, which lives as long as any of them. The menu
    // inside is a plain pointer and has to outlive its use here.
    const auto shared = std::make_shared<const TListTreeHooks>(std::move(hooks));
    TVirtualDrawTree* view = &tree;
    tree.OnDrawCell = [view](QPainter& painter, TVTNode& node, int column, const QRect& cell, bool selected) {
        painter.setFont(view->font());
        TPaintInfo paint;
        paint.Canvas = &painter;
        paint.Node = &node;
        paint.Column = column;
        paint.ContentRect = cell;
        paint.Selected = selected;
        DrawRowCell(node.Row, paint);
    };
    tree.OnIncrementalSearch = FirstCellSearch(tree);
    tree.OnContextMenu = [shared](TVTNode* node, const QPoint& globalPos) {
        if (node != nullptr && shared->rowMenu != nullptr) shared->rowMenu->popup(globalPos);
    };
    tree.OnDoubleClick = [shared](TVTNode*) {
        if (shared->open) shared->open();
    };
    // `customizeColumns`, `layoutSection`, `sort` and `reload` are called without a test, so a
    // list must supply them; only `open` and `rowMenu` may be left empty.
    tree.OnHeaderClick = [view, shared](int column, Qt::MouseButton button) {
        if (button == Qt::RightButton) {
            shared->customizeColumns();
            return;
        }
        TVTNodeTree& nodes = view->Nodes();
        // The button is tested first because StepSortColumn already changes the sort state; a
        // middle click must not reach it.
        if (button != Qt::LeftButton || !StepSortColumn(nodes, column, shared->layoutSection())) return;
        shared->sort(nodes, column);
        // Stripes follow the position of the rows, so they are set anew after each sort.
        SetStripeFlags(nodes, nodes.Root(), true);
        view->ApplySortIndicator();
    };
    tree.OnColumnResize = [view, shared](int column) {
        const auto& columns = view->Nodes().Columns();
        const std::string section = shared->layoutSection();
        if (!section.empty() && column >= 0 && column < static_cast<int>(columns.size()))
            GetSettings()->WriteColumnWidth(
                section, static_cast<std::uint32_t>(columns[static_cast<std::size_t>(column)].Tag),
                columns[static_cast<std::size_t>(column)].Width);
    };
    tree.OnHeaderDragged = [view, shared] {
        const std::string section = shared->layoutSection();
        if (section.empty()) return;
        // Moving one column shifts others, so the position of every column is written, keyed by
        // its tag and not by its index.
        for (const TVTHeaderColumn& column : view->Nodes().Columns())
            GetSettings()->WriteInteger(section, "ColumnsOrder_" + std::to_string(column.Tag),
                                        column.Position);
        // The header is rebuilt once the view has finished moving its section.
        QTimer::singleShot(0, view, [view, shared] {
            view->Nodes().Clear();
            shared->reload();
        });
    };
}
