#pragma once

// Every form takes the program's font family when it is made and the user's font size (kept
// between 8 and 10 points) when it is shown.

class QWidget;

void ApplyDefaultFontName(QWidget& form);
void ApplyFormFontSize(QWidget& form);
