#pragma once

// A pop-up menu opened under an edit field while the user types (the quick choices under a
// description) must not swallow the typing: a key that selects no item closes the menu and goes
// on into the edit field, Tab or Shift+Tab moves on from the field as it would without the menu,
// and Enter takes the marked item, or the first one when none is marked.

#include <QString>

class QMenu;
class QWidget;

// Lasts as long as the menu; calling it again for the same menu changes the edit field.
void LetTypingPassThrough(QMenu& menu, QWidget& editor);

// A typed text as a menu item caption, shown as it is: an "&" stays an "&" instead of making the
// next letter the item's mnemonic (which would also swallow that letter while typing), and a tab
// does not split the text into a shortcut column.
QString LiteralMenuCaption(const QString& text);
