#pragma once

class QWidget;

// Puts the widgets inside `group` that take the focus, in their present order, right before `next`
// in the Tab order of their window, so that Tab goes from the last of them on to `next` and
// Shift+Tab from `next` back into the group. A row made after the list it stands over (a filter
// row above a register) comes otherwise at the end of the window's order, and Tab from it went to
// whatever was made last. A field reached by a click or a shortcut only is moved along, so that
// Tab from it goes on to `next` as well. Both must be in the same window.
void PutTabOrderBefore(QWidget& group, QWidget& next);
