#include <gtest/gtest.h>

#include <string>

#include "CsvBalanceLines.h"

using namespace ExportUtils;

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
        {u"DE89370400440532013000", false, false},
        {u"-", false, false},
        {u"1234", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.cell)));
        EXPECT_EQ(NamesBalance(c.cell), c.namesBalance);
        EXPECT_EQ(HoldsWords(c.cell), c.holdsWords);
    }
}
