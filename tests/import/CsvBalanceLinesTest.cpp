#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CsvBalanceLines.h"
#include "ImportTestSupport.h"

using namespace ExportUtils;
using importtest::Ymd;

// A balance line's text says nothing but that it is a balance; a booking's text that mentions a
// balance says more, and stays a booking's.
TEST(CsvBalanceLinesTest, WhatNamesABalanceAndWhatHoldsWords) {
    struct Case {
        const char16_t* cell;
        bool namesBalance;
        bool holdsWords;
    };
    const Case cases[] = {
        {u"Kontostand", true, true},
        {u"Saldo per 31.12.2026", true, true},
        {u"Alter Kontostand", true, true},
        {u"Neuer Kontostand am 31.12.2026 EUR", true, true},
        {u"Schlusssaldo", true, true},
        {u"Saldovortrag", true, true},
        {u"Closing balance", true, true},
        {u"Opening Balance b/f", true, true},
        {u"BALANCE CARRIED FORWARD", true, true},
        {u"Solde au 31/12/2026", true, true},
        {u"Nouveau solde créditeur", true, true},
        {u"ANCIEN SOLDE DÉBITEUR", true, true},
        {u"Eindsaldo", true, true},
        {u"Beginsaldo op 01-12-2026", true, true},
        {u"Saldo iniziale", true, true},
        {u"Saldo final", true, true},
        {u"Balance transfer", false, true},
        {u"Saldo Ausgleich Kreditkarte", false, true},
        {u"Übertrag auf Sparkonto", false, true},
        {u"Kontostand-Abfrage Gebühr", false, true},
        {u"Solde de tout compte", false, true},
        {u"TOTAL 12345 PARIS", false, true},
        {u"REWE SAGT DANKE", false, true},
        {u"Ref 123456", false, true},
        {u"", false, false},
        {u"31.12.2026", false, false},
        {u"EUR", false, false},
        {u"1.234,56 CR", false, false},
        {u"H", false, false},
        {u"Зарплата", false, true},
        {u"€ – 1.234,56", false, false},
        {u"Soll", false, false},
        {u"Endsaldo H", true, true},
        {u"DE89370400440532013000", false, false},
        {u"-", false, false},
        {u"1234", false, false},
        // Other scripts: capitals without accents as banks print them, and booking texts that
        // mention a balance but say more
        {u"Υπόλοιπο", true, true},
        {u"ΝΕΟ ΥΠΟΛΟΙΠΟ", true, true},
        {u"Λογιστικό υπόλοιπο στις 31/12/2026", true, true},
        {u"Πληρωμή υπολοίπου κάρτας", false, true},
        {u"Исходящий остаток", true, true},
        {u"ОСТАТОК НА НАЧАЛО ПЕРИОДА", true, true},
        {u"Входящее сальдо на 01.12.2026", true, true},
        {u"Остаток по счёту", true, true},
        {u"Перевод остатка на вклад", false, true},
        {u"Вихідний залишок", true, true},
        {u"Крайно салдо", true, true},
        {u"Почетно стање", true, true},
        {u"יתרת סגירה", true, true},
        {u"الرصيد الختامي", true, true},
        {u"期末残高", true, true},
        {u"期末余额", true, true},
        {u"기말 잔액", true, true},
        {u"残高照会手数料", false, true},
        {u"Υπόλοιπο 1234", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.cell)));
        EXPECT_EQ(NamesBalance(c.cell), c.namesBalance);
        // The quick test passes every cell that names a balance.
        if (c.namesBalance) {
            EXPECT_TRUE(HoldsBalanceWord(c.cell));
        }
        EXPECT_EQ(HoldsWords(c.cell), c.holdsWords);
    }
}

// Only the balance on the books after the bookings is held against the account: the opening one
// is before them, and the available one counts a credit line or what is still pending.
TEST(CsvBalanceLinesTest, WhichBalanceALineNamesAndTheDateItsTextNames) {
    const Settings::TFormatSettings formats;
    const DayCount today = 20000;
    struct Case {
        const char16_t* cell;
        BalanceKind kind;
        std::optional<DayCount> day;
    };
    const Case cases[] = {
        {u"Kontostand am 16.12.2026", BalanceKind::Closing, Ymd(2026, 12, 16)},
        {u"Neuer Kontostand vom 16.12.2026.", BalanceKind::Closing, Ymd(2026, 12, 16)},
        {u"Endsaldo", BalanceKind::Closing, std::nullopt},
        {u"Closing balance", BalanceKind::Closing, std::nullopt},
        {u"Solde au 31.12.2026", BalanceKind::Closing, Ymd(2026, 12, 31)},
        {u"Saldo per 31.12.2026 EUR 1", BalanceKind::Closing, Ymd(2026, 12, 31)},
        {u"Alter Kontostand", BalanceKind::Opening, std::nullopt},
        {u"Saldovortrag 01.12.2026", BalanceKind::Opening, Ymd(2026, 12, 1)},
        {u"Opening Balance b/f", BalanceKind::Opening, std::nullopt},
        {u"ANCIEN SOLDE DÉBITEUR", BalanceKind::Opening, std::nullopt},
        {u"Verfügbarer Saldo", BalanceKind::Available, std::nullopt},
        {u"Available balance", BalanceKind::Available, std::nullopt},
        {u"Balance transfer 16.12.2026", BalanceKind::None, Ymd(2026, 12, 16)},
        {u"Saldo 1234", BalanceKind::Closing, std::nullopt},
        {u"Αρχικό υπόλοιπο", BalanceKind::Opening, std::nullopt},
        {u"ΥΠΟΛΟΙΠΟ ΕΚ ΜΕΤΑΦΟΡΑΣ", BalanceKind::Opening, std::nullopt},
        {u"Τελικό υπόλοιπο 31.12.2026", BalanceKind::Closing, Ymd(2026, 12, 31)},
        {u"Διαθέσιμο υπόλοιπο", BalanceKind::Available, std::nullopt},
        {u"Входящий остаток", BalanceKind::Opening, std::nullopt},
        {u"Остаток на конец периода", BalanceKind::Closing, std::nullopt},
        {u"Доступный остаток", BalanceKind::Available, std::nullopt},
        {u"Вхідний залишок", BalanceKind::Opening, std::nullopt},
        {u"Начално салдо", BalanceKind::Opening, std::nullopt},
        {u"Претходно стање", BalanceKind::Opening, std::nullopt},
        {u"יתרת פתיחה", BalanceKind::Opening, std::nullopt},
        {u"الرصيد الافتتاحي", BalanceKind::Opening, std::nullopt},
        {u"期初余额", BalanceKind::Opening, std::nullopt},
        {u"前月繰越", BalanceKind::Opening, std::nullopt},
        {u"기초 잔액", BalanceKind::Opening, std::nullopt},
        {u"期末残高", BalanceKind::Closing, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.cell)));
        EXPECT_EQ(KindOfBalance(c.cell), c.kind);
        EXPECT_EQ(DateInText(c.cell, u"dd.MM.yyyy", formats, today), c.day);
    }
}

// Between the bookings of a statement of several blocks, only a line that says which balance it is
// can be told from a booking whose text is a bare balance word.
TEST(CsvBalanceLinesTest, WhetherALineSaysWhichBalanceItIs) {
    struct Case {
        const char16_t* cell;
        bool says;
    };
    const Case cases[] = {
        {u"Anfangssaldo", true},
        {u"Endsaldo", true},
        {u"Alter Kontostand", true},
        {u"Neuer Kontostand", true},
        {u"Closing balance", true},
        {u"Opening balance", true},
        {u"Available balance", true},
        {u"Saldo per 31.12.2026", true},
        {u"Kontostand am 16.12.2026", true},
        {u"Nouveau solde", true},
        {u"Saldo", false},
        {u"Kontostand", false},
        {u"Balance", false},
        {u"Übertrag", false},
        {u"Kontostand am", false},
        {u"Balance transfer", false},
        {u"Τελικό υπόλοιπο", true},
        {u"Исходящий остаток", true},
        {u"期末余额", true},
        {u"Υπόλοιπο", false},
        {u"Остаток", false},
        {u"残高", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.cell)));
        EXPECT_EQ(SaysWhichBalance(c.cell), c.says);
    }
}

// Hebrew and Arabic join the article and "and", "in", "to" to the word; a balance line written so
// is still a balance line, and a booking that only mentions the balance stays a booking.
TEST(CsvBalanceLinesTest, HebrewAndArabicWordsWithAJoinedPrefix) {
    struct Case {
        const char16_t* cell;
        bool namesBalance;
        BalanceKind kind;
        bool says;
    };
    const Case cases[] = {
        {u"היתרה", true, BalanceKind::Closing, false},
        {u"והיתרה", true, BalanceKind::Closing, false},
        {u"היתרה הקודמת", true, BalanceKind::Opening, true},
        {u"יתרת הפתיחה", true, BalanceKind::Opening, true},
        {u"היתרה הסופית ליום 31.12.2026", true, BalanceKind::Closing, true},
        {u"היתרה הזמינה", true, BalanceKind::Available, true},
        {u"والرصيد", true, BalanceKind::Closing, false},
        {u"بالرصيد", true, BalanceKind::Closing, false},
        {u"للرصيد", true, BalanceKind::Closing, false},
        {u"ورصيد", true, BalanceKind::Closing, false},
        {u"والرصيد الختامي", true, BalanceKind::Closing, true},
        {u"الرصيد والافتتاحي", true, BalanceKind::Opening, true},
        // Bookings that name the balance but say more
        {u"העברה מהיתרה לחיסכון", false, BalanceKind::None, false},
        {u"החזר יתרה", false, BalanceKind::None, false},
        {u"תשלום היתרה בכרטיס", false, BalanceKind::None, false},
        {u"تحويل الرصيد إلى حساب التوفير", false, BalanceKind::None, false},
        {u"سداد رصيد البطاقة", false, BalanceKind::None, false},
        {u"وديعة", false, BalanceKind::None, false},
        {u"ב", false, BalanceKind::None, false},
        {u"وال", false, BalanceKind::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.cell)));
        EXPECT_EQ(NamesBalance(c.cell), c.namesBalance);
        EXPECT_EQ(KindOfBalance(c.cell), c.kind);
        EXPECT_EQ(SaysWhichBalance(c.cell), c.says);
        if (c.namesBalance) {
            EXPECT_TRUE(HoldsBalanceWord(c.cell));
        }
    }
}

// A sum line's text says nothing but that it sums the bookings; a booking's text that holds the
// word says more. "Total" alone is both.
TEST(CsvBalanceLinesTest, WhatNamesASumOfTheBookings) {
    struct Case {
        const char16_t* cell;
        bool namesTotal;
        bool bare;
    };
    const Case cases[] = {
        {u"Summe", true, false},
        {u"Summe Soll/Haben", true, false},
        {u"SUMME DER UMSÄTZE", true, false},
        {u"Gesamtbetrag EUR", true, false},
        {u"Total des débits", true, false},
        {u"TOTAL DEBITS", true, false},
        {u"Grand Total:", true, false},
        {u"Totaal bij", true, false},
        {u"Итого за период", true, false},
        {u"Σύνολο κινήσεων", true, false},
        {u"Total", true, true},
        {u"TOTAL:", true, true},
        {u"TOTAL 12345 PARIS", false, false},
        {u"Total Tankstelle Hamburg", false, false},
        {u"Summe Rechnung 4711", false, false},
        {u"Kontostand", false, false},
        {u"", false, false},
        {u"1.234,56", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.cell)));
        EXPECT_EQ(NamesTotal(c.cell), c.namesTotal);
        EXPECT_EQ(IsBareTotal(c.cell), c.bare);
    }
}
