/*
 * Reads the number, date, name and currency formats of the user's locale into a TFormatSettings,
 * and supplies the character tests that pattern readers share. The locale is opened as an object
 * of its own, so the locale of the process is not changed. Texts are converted to UTF-16 from the
 * locale's own character set, and the date format is translated from strftime fields into the
 * program's pattern letters. Where the locale gives no text for a name or the date pattern, the
 * default from TFormatSettings stays.
 */
#include "FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>

#include "CivilDate.h"
#include "TextEncoding.h"

namespace Settings {

namespace {

// The character set is asked of the same locale as the text, since its bytes mean nothing without
// it. A text that cannot be decoded comes back empty, which callers treat as not given.
std::u16string LocaleText(locale_t locale, nl_item item) {
    const char* text = nl_langinfo_l(item, locale);
    if (text == nullptr) return {};
    const std::string codeSet = nl_langinfo_l(CODESET, locale);
    if (codeSet == "UTF-8") return Utf8ToUtf16(text);
    return DecodeCodePage(text, codeSet).value_or(std::u16string{});
}

int LocaleFirstDayOfWeek([[maybe_unused]] locale_t locale) {
#ifdef __GLIBC__
    // glibc names a reference day (YYYYMMDD) and the first weekday counted from it (1 = that day).
    union {
        // For this item glibc returns a number in place of a pointer. The union reads it back as a
        // number; the pointer must not be followed.
        unsigned int word;
        char* string;
    } reference{};
    reference.string = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale);
    const unsigned int date = reference.word;
    const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale);
    // An unusable date or weekday gives 0, Monday.
    if (date < 10000101 || first == nullptr || first[0] < 1 || first[0] > 7) return 0;
    const std::int64_t days =
        DaysFromCivil(date / 10000, static_cast<int>(date / 100 % 100), static_cast<int>(date % 100));
    // Counted from Monday = 0. If the reference day is 19971130, a Sunday, and the first weekday
    // is 2, this gives (6 + 2 - 1) % 7 = 0, Monday.
    return (WeekdayOfDays(days) + first[0] - 1) % 7;
#else
    return 0;
#endif
}

} // namespace

bool IsPatternLetter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    // Without a character database, count non-ASCII as letters except common punctuation blocks.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F))
        return false;
    return true;
}

// Blanks are passed over, so "d MMM, yyyy" gives the comma, where FirstNonLetterIn gives the
// blank. Zero means that there is none.
char16_t FirstSeparatorIn(std::u16string_view pattern) {
    for (char16_t c : pattern)
        if (!IsPatternLetter(c) && c != u' ' && c != u'\t') return c;
    return 0;
}

char16_t FirstNonLetterIn(std::u16string_view pattern) {
    for (char16_t c : pattern)
        if (!IsPatternLetter(c)) return c;
    return 0;
}

namespace {

// The strftime fields a date pattern can show, as written with and without the '-' flag.
struct TDateField {
    char16_t code;
    std::u16string_view padded;
    std::u16string_view unpadded;
};
constexpr TDateField kDateFields[] = {
    {u'd', u"dd", u"d"},
    {u'e', u"d", u"d"},
    {u'm', u"MM", u"M"},
    {u'y', u"yy", u"yy"},
    {u'Y', u"yyyy", u"yyyy"},
    {u'G', u"yyyy", u"yyyy"},
    {u'b', u"MMM", u"MMM"},
    {u'h', u"MMM", u"MMM"},
    {u'B', u"MMMM", u"MMMM"},
    {u'a', u"ddd", u"ddd"},
    {u'A', u"dddd", u"dddd"},
    {u'D', u"MM/dd/yy", u"MM/dd/yy"},
    {u'F', u"yyyy-MM-dd", u"yyyy-MM-dd"},
    {u'%', u"%", u"%"},
};

} // namespace

// Turns "%d.%m.%Y" into "dd.MM.yyyy" and "%-d/%-m/%y" into "d/M/yy". Characters outside the fields
// are copied, and so is a lone "%" at the end.
std::u16string DatePatternFromStrftime(std::u16string_view format) {
    std::u16string pattern;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            pattern.push_back(format[i]);
            continue;
        }
        char16_t code = format[++i];
        bool unpadded = false;
        // glibc flags and the E/O modifiers change nothing we can express, except '-' (no padding).
        while ((code == u'-' || code == u'_' || code == u'0' || code == u'^' || code == u'#' ||
                code == u'E' || code == u'O') &&
               i + 1 < format.size()) {
            unpadded = unpadded || code == u'-';
            code = format[++i];
        }
        // Times and other fields have no place in a date pattern.
        for (const TDateField& field : kDateFields) {
            if (field.code != code) continue;
            pattern += unpadded ? field.unpadded : field.padded;
            break;
        }
    }
    return pattern;
}

TFormatSettings ReadLocaleFormatSettings() {
    TFormatSettings settings;
    // The empty name takes the locale from the environment. LC_CTYPE is included because the
    // character set asked for in LocaleText belongs to it.
    locale_t locale =
        newlocale(LC_NUMERIC_MASK | LC_TIME_MASK | LC_MONETARY_MASK | LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr) locale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (locale == nullptr) return settings;

    const std::u16string radix = LocaleText(locale, RADIXCHAR);
    settings.DecimalSeparator = radix.empty() ? u'.' : radix.front();
    const std::u16string grouping = LocaleText(locale, THOUSEP);
    // The C and POSIX locales group nothing, and "14016690.86" is hard to read: they get the
    // separator that goes with their decimal mark.
    settings.ThousandSeparator =
        !grouping.empty() ? grouping.front() : (settings.DecimalSeparator == u',' ? u'.' : u',');

    const std::u16string pattern = DatePatternFromStrftime(LocaleText(locale, D_FMT));
    if (!pattern.empty()) settings.ShortDatePattern = pattern;
    // Taken after the pattern is set, so that the separator matches it; a pattern without one
    // keeps the default separator.
    if (const char16_t separator = FirstSeparatorIn(settings.ShortDatePattern))
        settings.DateSeparator = separator;

    for (int i = 0; i < 12; ++i) {
        auto shortName = LocaleText(locale, static_cast<nl_item>(ABMON_1 + i));
        auto longName = LocaleText(locale, static_cast<nl_item>(MON_1 + i));
        if (!shortName.empty()) settings.ShortMonthNames[i] = std::move(shortName);
        if (!longName.empty()) settings.LongMonthNames[i] = std::move(longName);
    }
    for (int i = 0; i < 7; ++i) {
        // The C library counts from Sunday; the program from Monday.
        const int sundayBased = (i + 1) % 7;
        auto shortName = LocaleText(locale, static_cast<nl_item>(ABDAY_1 + sundayBased));
        auto longName = LocaleText(locale, static_cast<nl_item>(DAY_1 + sundayBased));
        if (!shortName.empty()) settings.ShortDayNames[i] = std::move(shortName);
        if (!longName.empty()) settings.LongDayNames[i] = std::move(longName);
    }

    std::u16string currency = LocaleText(locale, CRNCYSTR);
    if (!currency.empty()) {
        // The first character of CRNCYSTR is a position mark, not part of the symbol: "+€" means
        // "€" after the amount.
        settings.CurrencyAfterAmount = currency.front() == u'+';
        settings.CurrencyString = currency.substr(1);
    }
    settings.FirstDayOfWeek = LocaleFirstDayOfWeek(locale);
    // Freed only after the last query; the settings hold converted copies of the texts.
    freelocale(locale);
    return settings;
}

} // namespace Settings
