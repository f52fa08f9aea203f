#include "FormFonts.h"

#include "QtStrings.h"
#include "Settingsstorage.h"

#include <QWidget>

void ApplyDefaultFontName(QWidget& form) {
    const std::u16string name = GetDefaultFontName();
    if (name.empty()) return;
    QFont font = form.font();
    font.setFamily(ToQString(name));
    form.setFont(font);
}

void ApplyFormFontSize(QWidget& form) {
    QFont font = form.font();
    font.setPointSize(GetSettings()->GetFormFontSize());
    form.setFont(font);
}
