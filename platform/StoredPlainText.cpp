/*
 * Keeps two dynamic properties on the field itself, the stored text and the field's first reading
 * of it, and the way back compares that reading with the present one.
 */
#include "StoredPlainText.h"

#include "QtStrings.h"

#include <QVariant>

namespace {

constexpr const char* kStored = "storedPlainText";
constexpr const char* kShown = "shownPlainText";

} // namespace

void ShowStoredPlainText(QPlainTextEdit& field, std::u16string_view stored) {
    field.setPlainText(ToQString(stored));
    field.setProperty(kStored, ToQString(stored));
    // Read back from the field, as "a\r\nb" is held as "a\nb".
    field.setProperty(kShown, field.toPlainText());
}

std::u16string StoredPlainTextOf(const QPlainTextEdit& field) {
    const QString now = field.toPlainText();
    const QVariant shown = field.property(kShown);
    if (shown.isValid() && shown.toString() == now) return ToU16(field.property(kStored).toString());
    return ToU16(now);
}
