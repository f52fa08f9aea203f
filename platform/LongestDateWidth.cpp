/*
 * Measures a whole year of dates in the picker's own font, locale and format.
 */
#include "LongestDateWidth.h"

#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>

#include <algorithm>

void FitLongestDate(QDateEdit& picker) {
    const QFontMetrics metrics = picker.fontMetrics();
    const auto width = [&](const QDate& date) {
        return metrics.horizontalAdvance(picker.locale().toString(date, picker.displayFormat()));
    };
    const int measured = std::max(width(picker.minimumDate()), width(picker.maximumDate()));
    int widest = 0;
    // 2000 is a leap year, so 29 February is measured too.
    for (QDate day(2000, 1, 1); day.year() == 2000; day = day.addDays(1))
        widest = std::max(widest, width(day));
    // The clamp keeps the minimum from falling below the size hint.
    picker.setMinimumWidth(picker.sizeHint().width() + std::max(0, widest - measured));
}
