#pragma once
// Helpers of the statement import tests: dates by year, month and day, and UTF-16 text from the
// UTF-8 literals of the tests.
#include <string>
#include <string_view>

#include "CivilDate.h"
#include "StatementRecord.h"
#include "StatementValues.h"
#include "TextEncoding.h"

namespace importtest {

inline DayCount Ymd(int year, int month, int day) {
    return static_cast<DayCount>(DaysFromCivil(year, month, day));
}
inline double DateTime(int year, int month, int day) {
    return ExportUtils::DateTimeOfDay(Ymd(year, month, day));
}
inline std::u16string U(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}
inline std::string S(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

// The fixed today of the reader tests: 2026-03-10.
inline DayCount Today() {
    return Ymd(2026, 3, 10);
}

inline ExportUtils::StatementOptions Options(std::u16string pattern = u"MM/dd/yy", char16_t decimal = u'.') {
    ExportUtils::StatementOptions options;
    options.datePattern = std::move(pattern);
    options.decimal = decimal;
    options.today = Today();
    return options;
}

} // namespace importtest
