#pragma once
// The keys of a focused button or typed drop-down field, the same in every window of the program.
// - Enter presses it, as Space does: tool buttons everywhere, and push buttons outside dialogs,
//   where Qt gives them no Enter of their own. Without it a dialog handed Enter to its default
//   button (Tab onto "Add", Enter, and OK closed the dialog) and the main window to its Edit command
//   (Enter on "Categorize" opened the focused entry). A push button in a dialog keeps Qt's rule:
//   the auto-default one takes Enter, the others hand it to the default button; a window's own
//   Enter command no longer takes the key from the auto-default one ("Add" in the stand-alone
//   Transactions window edited the focused entry). In a dialog with no default button at all Qt
//   drops the key: there the focused push button presses itself ("Download" in the rate download
//   and the currencies window's buttons did nothing). Held down, an auto-default button presses
//   once, not on every repeat.
// - Enter in a drop-down field that takes typing goes to the dialog's default button, as from a
//   line edit. The field kept Enter for its list: OK was not pressed, and a typed text that stood
//   over another item of the list was replaced by that item ("MM/dd/yy" became "dd/MM/yy").
// - Delete and Ctrl+C on a focused button do nothing: they are the window's Delete and Copy of the
//   entry picked in a list, which reached that entry unseen from a button beside the list.
// - Alt+Down opens the menu of a split button (the arrow beside its face), as it opens a drop-down
//   list: the arrow takes no key of its own, so the filter values and the status choices behind
//   it were out of reach without a mouse.
// - A menu opened by the keys from a tool button (Alt+Down on a split button, Enter or Space on a
//   drop-down button) starts with its first item marked, as the menus of the menu bar do: it
//   opened with none, and Enter took nothing.

// Installs the rules on the application object, once, right after it is made. Installed before any
// other filter that must see every key (the keys-ahead pacing), so that those run first.
void InstallPressOnEnter();
