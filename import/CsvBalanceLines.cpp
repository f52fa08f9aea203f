#include "CsvBalanceLines.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "StatementValues.h"

namespace ExportUtils {

namespace {

// Letters of the Latin scripts and of the others banks write their texts in (Greek, Cyrillic,
// Hebrew, Arabic, the Indian scripts, kana, Han, Hangul): a booking text in any of them is words.
// Punctuation, currency signs and blanks of the general blocks from U+2000 on are none.
bool IsWordLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x1FFF && c != 0x37E) ||
           (c >= 0x3040 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Letters in lower case as the word lists hold them: ASCII, Latin-1, Greek and Cyrillic. Greek
// loses its accents and final sigma and Cyrillic "ё" reads "е", as banks write capitals without
// them. Others as they stand.
char16_t Folded(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    if (c < 0x386) return c;
    if (c >= 0x391 && c <= 0x3A9) return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return c == 0x401 ? char16_t{0x435} : static_cast<char16_t>(c + 80);
    // Accented Greek letters, both cases, to their plain small letter.
    constexpr std::pair<char16_t, char16_t> kPlain[] = {
        {0x386, 0x3B1}, {0x3AC, 0x3B1}, {0x388, 0x3B5}, {0x3AD, 0x3B5}, {0x389, 0x3B7}, {0x3AE, 0x3B7},
        {0x38A, 0x3B9}, {0x3AA, 0x3B9}, {0x3AF, 0x3B9}, {0x3CA, 0x3B9}, {0x390, 0x3B9}, {0x38C, 0x3BF},
        {0x3CC, 0x3BF}, {0x38E, 0x3C5}, {0x3AB, 0x3C5}, {0x3CD, 0x3C5}, {0x3CB, 0x3C5}, {0x3B0, 0x3C5},
        {0x38F, 0x3C9}, {0x3CE, 0x3C9}, {0x3C2, 0x3C3}, {0x451, 0x435}};
    for (const auto& [from, to] : kPlain)
        if (c == from) return to;
    return c;
}

// The words that name a balance itself.
constexpr std::u16string_view kBalanceWords[] = {
    u"saldo", u"kontostand", u"solde", u"balance", u"saldovortrag", u"anfangssaldo", u"endsaldo",
    u"schlusssaldo", u"startsaldo", u"kontosaldo", u"buchungssaldo", u"tagessaldo", u"vortrag", u"übertrag",
    u"beginsaldo", u"eindsaldo", u"anfangsbestand", u"endbestand",
    // Greek, Russian, Ukrainian, Bulgarian and Serbian, as folded
    u"υπολοιπο", u"υπολοιπου", u"остаток", u"сальдо", u"залишок", u"салдо", u"наличност", u"стање",
    // Hebrew and Arabic
    u"יתרה", u"יתרת", u"الرصيد", u"رصيد",
    // Japanese, Chinese and Korean write the phrase as one word
    u"残高", u"期首残高", u"期末残高", u"前月繰越", u"繰越残高", u"余额", u"餘額", u"期初余额", u"期末余额",
    u"上期余额", u"本期余额", u"可用余额", u"期初餘額", u"期末餘額", u"可用餘額", u"잔액", u"기초잔액",
    u"기말잔액", u"이월잔액"};

// The words that stand beside them in a balance line's text.
constexpr std::u16string_view kBesideWords[] = {
    // German
    u"alter", u"alte", u"alten", u"neuer", u"neue", u"neuen", u"am", u"per", u"zum", u"vom", u"von", u"bis",
    u"stand", u"der", u"des", u"dem", u"den", u"aktueller", u"vorläufiger", u"gebuchter", u"verfügbarer",
    // English
    u"opening", u"closing", u"beginning", u"ending", u"starting", u"final", u"initial", u"brought",
    u"carried", u"forward", u"available", u"ledger", u"current", u"new", u"old", u"previous", u"as", u"of",
    u"on", u"at", u"the", u"b", u"f", u"bf", u"cf",
    // French
    u"au", u"du", u"le", u"la", u"ancien", u"nouveau", u"créditeur", u"crediteur", u"débiteur", u"debiteur",
    u"comptable", u"disponible", u"en", u"date", u"fin", u"début", u"debut", u"de", u"période", u"periode",
    // Dutch
    u"begin", u"eind", u"oud", u"nieuw", u"op", u"van", u"beschikbaar",
    // Spanish and Italian
    u"inicial", u"anterior", u"actual", u"al", u"del", u"a", u"iniziale", u"finale", u"contabile",
    u"disponibile", u"precedente", u"il",
    // Greek
    u"αρχικο", u"τελικο", u"προηγουμενο", u"νεο", u"διαθεσιμο", u"λογιστικο", u"τρεχον", u"εκ", u"απο",
    u"μεταφορα", u"μεταφορασ", u"σε", u"την", u"τησ", u"στισ", u"στην", u"περιοδου", u"κατα", u"εναρξησ",
    u"ληξησ", u"λογαριασμου",
    // Russian, Ukrainian, Bulgarian and Serbian
    u"входящий", u"входящее", u"исходящий", u"исходящее", u"начальный", u"начальное", u"конечный",
    u"конечное", u"на", u"начало", u"конец", u"периода", u"дня", u"дату", u"за", u"по", u"счету",
    u"доступный", u"текущий", u"итоговый", u"вх", u"исх", u"вхідний", u"вихідний", u"початок", u"кінець",
    u"періоду", u"доступний", u"поточний", u"початковий", u"кінцевий", u"рахунку", u"начално", u"крайно",
    u"към", u"разполагаема", u"почетно", u"претходно", u"ново", u"завршно", u"крајње", u"дан",
    // Hebrew and Arabic
    u"פתיחה", u"סגירה", u"קודמת", u"חדשה", u"סופית", u"נוכחית", u"זמינה", u"ליום", u"לתאריך", u"الافتتاحي",
    u"الختامي", u"السابق", u"الحالي", u"المتاح", u"الجديد", u"في", u"بتاريخ", u"أول", u"آخر", u"المدة",
    u"افتتاحي", u"ختامي",
    // Japanese, Chinese and Korean written apart from the word for the balance
    u"期首", u"期末", u"前期", u"繰越", u"期初", u"上期", u"本期", u"可用", u"기초", u"기말", u"이월",
    u"가용"};

// The words that say the balance is the one before the bookings.
constexpr std::u16string_view kOpeningWords[] = {u"saldovortrag",
                                                 u"anfangssaldo",
                                                 u"startsaldo",
                                                 u"vortrag",
                                                 u"anfangsbestand",
                                                 u"beginsaldo",
                                                 u"alter",
                                                 u"alte",
                                                 u"alten",
                                                 u"opening",
                                                 u"beginning",
                                                 u"starting",
                                                 u"initial",
                                                 u"brought",
                                                 u"previous",
                                                 u"old",
                                                 u"b",
                                                 u"bf",
                                                 u"ancien",
                                                 u"début",
                                                 u"debut",
                                                 u"oud",
                                                 u"begin",
                                                 u"inicial",
                                                 u"anterior",
                                                 u"iniziale",
                                                 u"precedente",
                                                 u"αρχικο",
                                                 u"προηγουμενο",
                                                 u"εναρξησ",
                                                 u"εκ",
                                                 u"απο",
                                                 u"входящий",
                                                 u"входящее",
                                                 u"начальный",
                                                 u"начальное",
                                                 u"начало",
                                                 u"вх",
                                                 u"вхідний",
                                                 u"початок",
                                                 u"початковий",
                                                 u"начално",
                                                 u"почетно",
                                                 u"претходно",
                                                 u"פתיחה",
                                                 u"קודמת",
                                                 u"الافتتاحي",
                                                 u"افتتاحي",
                                                 u"السابق",
                                                 u"أول",
                                                 u"期首残高",
                                                 u"前月繰越",
                                                 u"繰越残高",
                                                 u"期首",
                                                 u"前期",
                                                 u"繰越",
                                                 u"期初余额",
                                                 u"期初餘額",
                                                 u"上期余额",
                                                 u"期初",
                                                 u"上期",
                                                 u"기초잔액",
                                                 u"이월잔액",
                                                 u"기초",
                                                 u"이월"};

// The words that say the balance is the one after the bookings.
constexpr std::u16string_view kClosingWords[] = {
    u"endsaldo", u"schlusssaldo", u"eindsaldo", u"endbestand", u"neuer",     u"neue",     u"neuen",
    u"closing",  u"ending",       u"final",     u"carried",    u"new",       u"nouveau",  u"nieuw",
    u"eind",     u"finale",       u"actual",    u"aktueller",  u"gebuchter", u"cf",       u"τελικο",
    u"νεο",      u"ληξησ",        u"τρεχον",    u"исходящий",  u"исходящее", u"конечный", u"конечное",
    u"конец",    u"итоговый",     u"текущий",   u"исх",        u"вихідний",  u"кінець",   u"кінцевий",
    u"поточний", u"крайно",       u"ново",      u"завршно",    u"крајње",    u"סגירה",    u"חדשה",
    u"סופית",    u"נוכחית",       u"الختامي",   u"ختامي",      u"الجديد",    u"الحالي",   u"آخر",
    u"期末残高", u"期末",         u"期末余额",  u"本期余额",   u"期末餘額",  u"本期",     u"기말잔액",
    u"기말"};

// The words that say the balance is what may be drawn, not what is booked.
constexpr std::u16string_view kAvailableWords[] = {
    u"verfügbarer", u"available", u"disponible", u"beschikbaar",  u"disponibile",
    u"διαθεσιμο",   u"доступный", u"доступний",  u"разполагаема", u"זמינה",
    u"المتاح",      u"可用余额",  u"可用餘額",   u"可用",         u"가용"};

constexpr std::size_t kLongestWord = 16;

// Hebrew and Arabic join the article, "and", "in", "to" and "for" to the word that follows
// ("היתרה", "והיתרה", "والرصيد", "بالرصيد", "للرصيد"). Calls test with the word as written and
// with each such prefix taken off, two at most, while a word of two letters remains; true at the
// first form test takes. The lists hold the bare words, so a prefix never stands for a word of its
// own and the strict rule of a balance line still asks every word.
template <typename F> bool AnyBareForm(std::u16string_view word, F&& test, int prefixes = 2) {
    if (test(word)) return true;
    if (prefixes == 0 || word.size() < 3) return false;
    const char16_t first = word.front();
    // Hebrew ה (the), ו (and), ב (in), ל (to)
    if (first == 0x5D4 || first == 0x5D5 || first == 0x5D1 || first == 0x5DC)
        return AnyBareForm(word.substr(1), test, prefixes - 1);
    // Arabic و (and), ف (so), ب (in), ل (for); "لل" is ل joined to the article.
    if (first == 0x648 || first == 0x641 || first == 0x628 || first == 0x644) {
        if (first == 0x644 && word[1] == 0x644 && word.size() >= 4) {
            std::u16string withArticle = u"\u0627";
            withArticle.append(word.substr(1));
            if (AnyBareForm(withArticle, test, prefixes - 1)) return true;
        }
        return AnyBareForm(word.substr(1), test, prefixes - 1);
    }
    return false;
}

bool IsOneOf(std::u16string_view word, const auto& list) {
    return AnyBareForm(word, [&](std::u16string_view form) {
        return std::find(std::begin(list), std::end(list), form) != std::end(list);
    });
}

// The two long lists in order, searched by halves: every word of every booking text between the
// bookings meets the first.
std::vector<std::u16string_view> SortedWords(const auto& list) {
    std::vector<std::u16string_view> sorted(std::begin(list), std::end(list));
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool IsBalanceWord(std::u16string_view word) {
    static const std::vector<std::u16string_view> sorted = SortedWords(kBalanceWords);
    return AnyBareForm(word, [](std::u16string_view form) {
        return std::binary_search(sorted.begin(), sorted.end(), form);
    });
}

bool IsBesideWord(std::u16string_view word) {
    static const std::vector<std::u16string_view> sorted = SortedWords(kBesideWords);
    return AnyBareForm(word, [](std::u16string_view form) {
        return std::binary_search(sorted.begin(), sorted.end(), form);
    });
}

// The letters of a word that says nothing of what a line is: a currency code in capitals, the
// credit and debit marks (a German bank's balance line carries its "S" or "H" as its bookings do).
bool IsCodeWord(std::u16string_view word) {
    if (word.size() == 3 &&
        std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; }))
        return true;
    std::u16string folded;
    for (const char16_t c : word)
        folded.push_back(Folded(c));
    return folded == u"cr" || folded == u"dr" || folded == u"s" || folded == u"h" || folded == u"soll" ||
           folded == u"haben";
}

// Calls f(word) for each run of letters of the cell that is not part of a code written with
// digits; false from f stops the walk, and the result is then false.
template <typename F> bool ForEachWord(std::u16string_view cell, F&& f) {
    std::size_t i = 0;
    while (i < cell.size()) {
        if (!IsWordLetter(cell[i]) && !IsDigit(cell[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool digits = false;
        while (end < cell.size() && (IsWordLetter(cell[end]) || IsDigit(cell[end]))) {
            digits = digits || IsDigit(cell[end]);
            ++end;
        }
        const std::u16string_view token = cell.substr(i, end - i);
        i = end;
        if (digits || IsCodeWord(token)) continue;
        if (!f(token)) return false;
    }
    return true;
}

// The words that name a sum of the bookings itself.
constexpr std::u16string_view kTotalWords[] = {
    u"summe",    u"summen",        u"gesamtsumme", u"gesamtbetrag", u"gesamtumsatz", u"umsatzsumme",
    u"endsumme", u"zwischensumme", u"gesamt",      u"total",        u"totals",       u"subtotal",
    u"totaal",   u"subtotaal",     u"totale",      u"totali",       u"somme",        u"suma",
    u"summa",    u"итого",         u"всего",       u"всього",       u"разом",        u"συνολο",
    u"合計",     u"合计",          u"총계",        u"합계"};

// The words that stand beside them in a total line's text: what was summed, and of when.
constexpr std::u16string_view kTotalBesideWords[] = {
    // German
    u"der", u"aller", u"alle", u"umsätze", u"umsatz", u"buchungen", u"lastschriften", u"gutschriften",
    u"belastungen", u"einnahmen", u"ausgaben", u"eingänge", u"ausgänge", u"zahlungseingänge",
    u"zahlungsausgänge", u"im", u"zeitraum", u"monat", u"auszug", u"betrag", u"beträge",
    // English
    u"of", u"all", u"the", u"debits", u"credits", u"debit", u"credit", u"transactions", u"deposits",
    u"withdrawals", u"payments", u"money", u"in", u"out", u"paid", u"received", u"amount", u"amounts", u"for",
    u"period", u"statement", u"month", u"grand", u"net",
    // French, Dutch, Spanish and Italian
    u"des", u"débits", u"crédits", u"débit", u"crédit", u"opérations", u"operations", u"mouvements", u"du",
    u"de", u"la", u"période", u"periode", u"mois", u"bij", u"af", u"van", u"alle", u"transacties",
    u"mutaties", u"movimientos", u"cargos", u"abonos", u"movimenti", u"dare", u"avere", u"addebiti",
    u"accrediti",
    // Russian, Ukrainian and Greek, as folded
    u"по", u"за", u"период", u"оборотов", u"обороты", u"період", u"оборотів", u"κινησεων", u"περιοδου"};

bool IsTotalWord(std::u16string_view word) {
    static const std::vector<std::u16string_view> sorted = SortedWords(kTotalWords);
    return std::binary_search(sorted.begin(), sorted.end(), word);
}

bool IsTotalBesideWord(std::u16string_view word) {
    return std::find(std::begin(kTotalBesideWords), std::end(kTotalBesideWords), word) !=
           std::end(kTotalBesideWords);
}

// Every word of the cell is one that names the thing or stands beside it, and one names it.
bool NamesAlone(std::u16string_view cell, bool (*names)(std::u16string_view),
                bool (*beside)(std::u16string_view)) {
    bool named = false;
    const bool onlyItsWords = ForEachWord(cell, [&](std::u16string_view token) {
        // Every row of a statement is asked, so its words are folded without allocating; none of
        // the lists holds a word that long.
        if (token.size() > kLongestWord) return false;
        std::array<char16_t, kLongestWord> folded{};
        for (std::size_t k = 0; k < token.size(); ++k)
            folded[k] = Folded(token[k]);
        const std::u16string_view word(folded.data(), token.size());
        if (names(word)) {
            named = true;
            return true;
        }
        return beside(word);
    });
    return named && onlyItsWords;
}

} // namespace

bool HoldsBalanceWord(std::u16string_view cell) {
    return !ForEachWord(cell, [](std::u16string_view token) {
        if (token.size() > kLongestWord) return true;
        std::array<char16_t, kLongestWord> folded{};
        for (std::size_t k = 0; k < token.size(); ++k)
            folded[k] = Folded(token[k]);
        return !IsBalanceWord(std::u16string_view(folded.data(), token.size()));
    });
}

bool HoldsBalanceOrTotalWord(std::u16string_view cell) {
    return !ForEachWord(cell, [](std::u16string_view token) {
        if (token.size() > kLongestWord) return true;
        std::array<char16_t, kLongestWord> folded{};
        for (std::size_t k = 0; k < token.size(); ++k)
            folded[k] = Folded(token[k]);
        const std::u16string_view word(folded.data(), token.size());
        return !IsBalanceWord(word) && !IsTotalWord(word);
    });
}

bool IsBareTotal(std::u16string_view cell) {
    std::size_t words = 0;
    bool total = false;
    ForEachWord(cell, [&](std::u16string_view token) {
        ++words;
        total = token.size() == 5 && std::equal(token.begin(), token.end(), u"total",
                                                [](char16_t c, char16_t t) { return Folded(c) == t; });
        return words == 1;
    });
    return words == 1 && total;
}

bool NamesBalance(std::u16string_view cell) {
    return NamesAlone(cell, IsBalanceWord, IsBesideWord);
}

bool NamesTotal(std::u16string_view cell) {
    return NamesAlone(cell, IsTotalWord, IsTotalBesideWord);
}

BalanceKind KindOfBalance(std::u16string_view cell) {
    if (!NamesBalance(cell)) return BalanceKind::None;
    BalanceKind kind = BalanceKind::Closing;
    ForEachWord(cell, [&](std::u16string_view token) {
        std::u16string word;
        for (const char16_t c : token)
            word.push_back(Folded(c));
        if (IsOneOf(word, kAvailableWords))
            kind = BalanceKind::Available;
        else if (IsOneOf(word, kOpeningWords) && kind != BalanceKind::Available)
            kind = BalanceKind::Opening;
        return true;
    });
    return kind;
}

bool SaysWhichBalance(std::u16string_view cell) {
    if (!NamesBalance(cell)) return false;
    if (KindOfBalance(cell) != BalanceKind::Closing) return true;
    if (std::any_of(cell.begin(), cell.end(), IsDigit)) return true;
    return !ForEachWord(cell, [](std::u16string_view token) {
        std::u16string word;
        for (const char16_t c : token)
            word.push_back(Folded(c));
        return !IsOneOf(word, kClosingWords);
    });
}

std::optional<DayCount> DateInText(std::u16string_view cell, std::u16string_view pattern,
                                   const Settings::TFormatSettings& formats, DayCount today) {
    // Runs of digits and the marks dates are written with; a run ends at a blank or a letter.
    const auto inDate = [](char16_t c) { return IsDigit(c) || c == u'.' || c == u'/' || c == u'-'; };
    std::size_t i = 0;
    while (i < cell.size()) {
        if (!IsDigit(cell[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < cell.size() && inDate(cell[end]))
            ++end;
        std::u16string_view run = cell.substr(i, end - i);
        while (!run.empty() && !IsDigit(run.back())) // "16.12.2026." at the end of a sentence
            run.remove_suffix(1);
        i = end;
        // A date has two marks at least: a lone figure is no day.
        if (std::count_if(run.begin(), run.end(), [](char16_t c) { return !IsDigit(c); }) < 2) continue;
        if (const auto day = ReadStatementDate(run, pattern, formats, today)) return day;
    }
    return std::nullopt;
}

bool HoldsWords(std::u16string_view cell) {
    return !ForEachWord(cell, [](std::u16string_view) { return false; });
}

} // namespace ExportUtils
