#pragma once
// A field whose whole text is selected each time it gets the focus, so that typing replaces it.

class QLineEdit;

// The selection is made once the focus change is done (a click places the caret after the focus
// arrives). A key that reaches the field before then keeps what it did: keys typed right behind
// the Tab that entered the field were otherwise selected afterwards and replaced by the next key.
void SelectAllOnFocus(QLineEdit& field);
