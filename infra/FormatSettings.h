#pragma once
// The number and date conventions that texts are formatted in: the user's locale, with the date
// pattern and separators the user chose in the settings laid over it.
#include <array>
#include <string>

namespace Settings {

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = 0; // 0: no grouping
    char16_t DateSeparator = u'/';
    std::u16string ShortDatePattern = u"MM/dd/yy";
    std::u16string CurrencyString;
    bool CurrencyAfterAmount = false;
    std::array<std::u16string, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<std::u16string, 12> LongMonthNames{u"January",   u"February", u"March",    u"April",
                                                  u"May",       u"June",     u"July",     u"August",
                                                  u"September", u"October",  u"November", u"December"};
    // Monday first, as the week is counted everywhere in the program.
    std::array<std::u16string, 7> ShortDayNames{u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
    std::array<std::u16string, 7> LongDayNames{u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                               u"Friday", u"Saturday", u"Sunday"};
    int FirstDayOfWeek = 0; // 0 Monday .. 6 Sunday
};

// The conventions of the locale named by the environment (LC_ALL, LC_NUMERIC, LC_TIME, LANG);
// those of the C locale when it names none or one that is not installed.
TFormatSettings ReadLocaleFormatSettings();

// A date pattern of the program ("dd.MM.yyyy") from a strftime pattern ("%d.%m.%Y").
std::u16string DatePatternFromStrftime(std::u16string_view format);

// Letters of a date pattern; the first other character of a pattern is its date separator.
bool IsPatternLetter(char16_t c);
// The first character of the pattern that is neither a letter nor white space; 0 when none.
char16_t FirstSeparatorIn(std::u16string_view pattern);
// The first character of the pattern that is not a letter; 0 when none.
char16_t FirstNonLetterIn(std::u16string_view pattern);

} // namespace Settings
