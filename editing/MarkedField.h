// The look of a field whose text cannot be taken as it stands: the amount and date fields mark it
// alike, so a user reads the same warning in both.
#pragma once

class QWidget;

// Colours the field's background and text while `marked`, and gives it back the palette it
// inherits otherwise. `property` names the dynamic property that style sheets and tests read.
void MarkFieldText(QWidget& field, const char* property, bool marked);
