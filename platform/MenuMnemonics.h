#pragma once

// Alt-letter mnemonics for the items of a menu: each item gets a letter of its own, so a menu
// opened from the keyboard is worked from the keyboard too.

#include <QString>

#include <vector>

class QMenu;

// The captions with one "&" each before a letter no other caption of the list has taken: a letter
// the caption marks itself is kept, else the first letter of a word, else any letter; a caption
// left without a free letter stays as it is. A literal "&&" is no mark.
std::vector<QString> WithMnemonics(const std::vector<QString>& captions);

// Marks the menu's items each time it opens, after the handlers that set their captions.
void MarkMnemonicsOnShow(QMenu& menu);

class QAction;

// Names the action's shortcut in its hint ("Income (Alt+I)"), for a button whose caption cannot
// carry a mnemonic: tool bar buttons drop the "&" marks.
void ShowShortcutInHint(QAction& action);
