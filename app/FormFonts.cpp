#include "FormFonts.h"

#include "EditorShell.h"

// The forms take the font as the editors do.
void ApplyDefaultFontName(QWidget& form) {
    ApplyEditorFontFamily(form);
}

void ApplyFormFontSize(QWidget& form) {
    ApplyEditorFontSize(form);
}
