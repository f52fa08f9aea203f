#pragma once
// The main window's Edit, Copy and Delete commands (Enter, Ctrl+C, Delete) act on the entry picked
// in the list a panel shows. Typed in another pane of the panel (a tree of accounts, a calendar, a
// button) they would act on that entry unseen: the pane takes them from the window's shortcuts
// instead, and they reach it as plain key presses. Add (Insert) makes a new entry and stays the
// window's wherever the keys are.

class QEvent;

// True when `event` is the shortcut check of one of those keys; the check is then taken.
bool TakeListCommandKey(QEvent& event);
