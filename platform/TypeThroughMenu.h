#pragma once

// A pop-up menu opened under an edit field while the user types (the quick choices under a
// description) must not swallow the typing: a key that selects no item closes the menu and goes
// on into the edit field.

class QMenu;
class QWidget;

// Lasts as long as the menu; calling it again for the same menu changes the edit field.
void LetTypingPassThrough(QMenu& menu, QWidget& editor);
