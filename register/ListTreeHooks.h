#pragma once

// What the panels' owner-drawn lists do alike with their tree: a left click on a column sorts by
// it (a second one turns the order round), a right click opens the column chooser, the widths and
// the order the user gives the columns are kept in the list's layout section, each cell is painted
// from its row, the incremental search matches the start of a row's first cell, a right click on a
// row opens the row menu and a double click opens the row.

#include <QString>

#include <functional>
#include <string>

class QMenu;
class TVirtualDrawTree;
class TVTNodeTree;
struct TVTNode;

namespace VTUtils {
struct VTRow;
}

struct TListTreeHooks {
    // Where the list keeps its layout; empty while it is not attached, and then nothing is kept.
    std::function<std::string()> layoutSection = {};
    std::function<void()> customizeColumns = {};
    // Sorts the rows after the sort column changed to `column`.
    std::function<void(TVTNodeTree& nodes, int column)> sort = {};
    // After a column was moved: the header is loaded again and the rows rebuilt.
    std::function<void()> reload = {};
    QMenu* rowMenu = nullptr;
    std::function<void()> open = {};
};

void InstallListTreeHooks(TVirtualDrawTree& tree, TListTreeHooks hooks);

// Collapse all: the rows below the focused row collapse while it keeps showing its own; with no
// focused row the whole tree collapses.
void CollapseAroundFocus(TVirtualDrawTree& tree);

// 0 when the row's first cell starts like the typed text, whatever the case; a row without cells
// matches nothing.
int CompareFirstCell(const VTUtils::VTRow& row, const QString& text);

// The lists' type-ahead, by the category tree's rule: 0 when the row's first cell and the typed
// text agree over the shorter of the two, whatever the case; with `wholeText` only a first cell that
// begins with the whole typed text matches, which the list asks for while some row does, so that
// typing "Cards" does not stop at "Car". A row without cells matches nothing.
int SearchFirstCell(const VTUtils::VTRow& row, const QString& text, bool wholeText);

// That type-ahead for `tree`: whether some row begins with the whole typed text is found once per
// typed text, then each row is asked by `compareRow`, 0 for a match.
using TRowSearch = int (*)(const VTUtils::VTRow& row, const QString& text, bool wholeText);
std::function<int(const TVTNode&, const QString&)> FirstCellSearch(TVirtualDrawTree& tree,
                                                                   TRowSearch compareRow = SearchFirstCell);
