#pragma once
// A tool button in a dialog that Enter presses while it has the focus, as it does a push button.
// Without it the dialog hands Enter to its default button, so Tab onto "Add" and Enter ran
// another command ("Edit", or OK closing the dialog).

class QAbstractButton;

void PressOnEnter(QAbstractButton& button);
