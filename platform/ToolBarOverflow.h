#pragma once

class QToolBar;

// A tool bar outside a main window lays the buttons that do not fit behind its "»" button, but
// that button took no focus and opened an empty menu: it lists plain actions only, and the panels'
// bars hold buttons. Now it takes the Tab focus, and a click, Space, Enter or Down opens a menu of
// the hidden buttons: a plain button is an item that presses it; a button with a drop-down menu is
// a submenu holding that menu's items, after an item that presses the button itself where a click
// on it does more than open the menu (a filter turned on or off). Called once the bar holds its
// buttons, as the "»" button goes after them in the Tab order.
void ListHiddenButtonsInOverflow(QToolBar& bar);
