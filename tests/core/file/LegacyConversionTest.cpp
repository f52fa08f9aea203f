// The conversion as a whole: the new header record and text slots, the id bases, the matching of
// built-in currencies, and the old password.
#include <algorithm>
#include <cmath>

#include "LegacyTransactionFixtures.h"
#include "Passwords.h"

namespace tavix::testing {
namespace {

// These tests build old files with LegacyFileBuilder, convert them in memory or open them through
// a TDataBase, and compare raw bytes, record order or stored entries. The two helpers look for a
// password in the raw bytes of a converted file.
class LegacyConversionTest : public LegacyTest {
protected:
    // std::search answers the haystack's end when nothing matches, so an empty needle counts as
    // found in any file that has bytes.
    static bool Contains(const Bytes& haystack, const Bytes& needle) {
        return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
    }
    // Low byte first, as UTF-16 text stands in these files: 's' (0x73) gives the bytes 73 00.
    static Bytes Utf16Bytes(std::u16string_view text) {
        Bytes bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        return bytes;
    }
};

TEST_F(LegacyConversionTest, HeaderRecordAndTextSlots) {
    const auto converted = ConvertInMemory(EveryKindFile().Build());
    ASSERT_TRUE(converted);
    const Bytes& file = *converted;
    EXPECT_EQ(le::Get<int32_t>(file.data()), 1024);
    EXPECT_EQ(le::Get<int32_t>(file.data() + 4), 410);
    // Nine characters without a closing zero fill bytes 8 to 16, so the rest of the 32-byte
    // prefix, 17 to 31, must be zero.
    EXPECT_EQ(std::memcmp(file.data() + 8, "Tavix DBE", 9), 0);
    EXPECT_EQ(Slice(file, 17, 32), Bytes(15, 0));

    TDataBaseHeader header;
    header.AssignBytes(file.data() + 32);
    EXPECT_NE(header.dataBaseId, 0u);
    EXPECT_EQ(header.stamp, 0u);
    EXPECT_EQ(header.reserved, 100000);
    EXPECT_EQ(header.firstDayOfWeek, kSettingsFirstDay);
    EXPECT_EQ(header.reservedFlags, (std::array<uint8_t, 3>{}));
    EXPECT_EQ(header.defaultCurrencyId, kEuroId);
    EXPECT_EQ(header.defaultAccountId, EntryIdOf(400));
    EXPECT_EQ(header.periodStart, Day(2015, 1, 1));
    EXPECT_EQ(header.periodEnd, Day(2015, 12, 31));
    EXPECT_EQ(header.passwordLength, 0);
    EXPECT_EQ(header.password, (std::array<char16_t, 60>{}));
    EXPECT_EQ(header.passwordStamp, 0u);

    // The old slots were 32-bit ids; the new ones take 8 bytes each, so slot 3 ends at 544, slot 4
    // at 552, and the rest up to the body at 1024 stays zero.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(le::Get<uint64_t>(file.data() + 512 + 8 * slot), TextIdOf(static_cast<uint32_t>(slot + 1)));
    EXPECT_EQ(le::Get<uint64_t>(file.data() + 512 + 32), 0u) << "slot 4, the password hint, is new";
    EXPECT_EQ(Slice(file, 552, 1024), Bytes(472, 0));
}

TEST_F(LegacyConversionTest, IdBasesComeFromTheGenerator) {
    struct Case {
        uint32_t entryRandom, textRandom;
        uint64_t entryBase, textBase;
    };
    // The first random number is added to 1,000,000 for entries, the second to 3,000,000 for
    // texts. The pair 7 and 9 differs, so swapped draws would show.
    const Case cases[] = {
        {0, 0, 1'000'000, 3'000'000}, {32767, 32767, 1'032'767, 3'032'767}, {7, 9, 1'000'007, 3'000'009}};
    LegacyFileBuilder builder;
    builder.AnsiText(10, "Food").Record(102, 100, LegacyBody(16).U32(0, 10));
    builder.Record(212, 2000, OldTransaction88(0, 0, 0, 1, 0).U32(60, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryBase);
        clock.randoms = {c.entryRandom, c.textRandom};
        const auto converted = ConvertInMemory(builder.Build());
        ASSERT_TRUE(converted);
        // New ids are the base plus the old id: with 7 drawn, category 100 becomes 1,000,107. The
        // file has no tag record; the conversion adds one last, under half the entry base
        // (1,000,007 / 2 = 500,003), below every renumbered id.
        const std::vector<std::pair<int32_t, uint64_t>> expected = {
            {kTypeText, c.textBase + 10},
            {kTypeCategory, c.entryBase + 100},
            {kTypeTransaction, c.entryBase + 2000},
            {kTypeTag, c.entryBase / 2},
        };
        EXPECT_EQ(RecordOrder(*converted), expected);
    }
}

TEST_F(LegacyConversionTest, OldCopiesOfBuiltInCurrenciesTakeTheBuiltInIds) {
    const std::u16string_view furtherCode = BuiltInCurrency(kMainCurrencyCount).code;
    // Each 16-bit unit is narrowed to one char, which keeps the code intact only because currency
    // codes are ASCII.
    const std::string further(furtherCode.begin(), furtherCode.end());
    struct Case {
        const char* name;
        uint8_t kind;
        uint32_t id;
        uint8_t builtIn;
        std::string code;
        uint64_t newId; // 0: renumbered as any entry
    };
    // A match needs kind 110, the flag at 15 and the exact code of a main currency; each of the
    // other rows breaks one of these. 0xC5 is 'E' (0x45) with the top bit set, so a comparison
    // that dropped that bit would wrongly find EUR.
    const Case cases[] = {
        {"flagged EUR", 110, 202, 1, "EUR", kEuroId},
        {"a second flagged EUR", 110, 204, 1, "EUR", kEuroId},
        {"flagged USD, the first row", 110, 205, 1, "USD", kUsDollarId},
        {"lower case matches nothing", 110, 206, 1, "eur", 0},
        {"without the flag", 110, 207, 0, "GBP", 0},
        {"a code of the further rows", 110, 208, 1, further, 0},
        {"a byte above 127", 110, 209, 1, "\xC5UR", 0},
        {"the short layout has no code", 105, 210, 1, "EUR", 0},
        {"a fixed id, unmatched", 110, 3, 0, "XYZ", 4},
    };
    LegacyFileBuilder builder;
    // The default names the second copy of the euro, so the header's reference must follow the
    // merge as well.
    builder.DefaultCurrency(204);
    uint32_t account = 400;
    for (const Case& c : cases) {
        // The code takes bytes 17 to 19, which only the 20-byte body has; writing it into the
        // 16-byte one would throw.
        LegacyBody body(c.kind == 110 ? 20 : 16);
        if (c.kind == 110)
            body.U8(15, c.builtIn).Chars(17, c.code);
        else
            body.U8(15, c.builtIn);
        builder.Record(c.kind, c.id, body);
        // Every currency gets an account that refers to it, numbered from 400 in case order, to
        // show that references move together with the record.
        builder.Record(115, account++, LegacyBody(64).U32(8, c.id));
    }
    TDataBase db;
    OpenConverted(db, builder);
    EXPECT_EQ(db.dataBaseHeader.defaultCurrencyId, kEuroId);
    // The numbering starts over and relies on the same case order as above to pair each account
    // with its currency.
    account = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t expected = c.newId ? c.newId : EntryIdOf(c.id);
        EXPECT_NE(Stored<TCurrency>(db, expected), nullptr);
        EXPECT_EQ(Stored<TAccount>(db, EntryIdOf(account++))->currencyId, expected);
    }
    // The upgrade after the conversion brings the further currencies, that code's among them.
    std::vector<TCurrency> currencies;
    db.GetCurrencies(currencies, false);
    const auto sameCode = std::count_if(currencies.begin(), currencies.end(),
                                        [&](const TCurrency& c) { return c.GetCode() == furtherCode; });
    // One is old currency 208, which kept an id of its own; the other is the built-in row added by
    // the upgrade.
    EXPECT_EQ(sameCode, 2);
}

TEST_F(LegacyConversionTest, EachConversionMatchesCurrenciesOfItsOwnFile) {
    // Both files use the same old ids and differ only in the flag and the code, so a match
    // remembered from the first file would show in the second.
    auto fileWith = [](uint8_t builtIn, const char* code) {
        LegacyFileBuilder b;
        b.Record(110, 500, LegacyBody(20).U8(15, builtIn).Chars(17, code));
        b.Record(115, 400, LegacyBody(64).U32(8, 500));
        b.Record(104, 300, LegacyBody(16).U32(0, 500).U32(4, 1).F64(8, 2.0));
        return b.Build();
    };
    const auto first = ConvertInMemory(fileWith(1, "EUR"));
    ASSERT_TRUE(first);
    TTavixDB euro;
    LoadConverted(*first, euro);
    EXPECT_EQ(Stored<TAccount>(euro, EntryIdOf(400))->currencyId, kEuroId);

    // A conversion draws its bases anew, so they are set again for EntryIdOf to hold for the
    // second file.
    DrawKnownBases();
    const auto second = ConvertInMemory(fileWith(0, "ABC"));
    ASSERT_TRUE(second);
    TTavixDB other;
    LoadConverted(*second, other);
    EXPECT_NE(Stored<TCurrency>(other, EntryIdOf(500)), nullptr);
    EXPECT_EQ(Stored<TAccount>(other, EntryIdOf(400))->currencyId, EntryIdOf(500))
        << "the same old id in another file is another currency";
    EXPECT_EQ(Stored<TExRate>(other, EntryIdOf(300))->firstCurrencyId, EntryIdOf(500));
}

TEST_F(LegacyConversionTest, DatesOfAnyValueBecomeDays) {
    struct Case {
        const char* name;
        double dateTime;
        int32_t day;
    };
    // Days count from 1 January 1970, which is 25569 in date-times counted from 30 December 1899.
    // Huge values are limited to 2,000,000,000 either way before 25569 is taken off, so even the
    // lowest result, -2,000,025,569, fits in 32 bits.
    const Case cases[] = {
        {"1 January 1970", 25569.0, 0},
        {"the time of day is dropped", 25569.99, 0},
        {"the blank date-time", 0.0, -25569},
        {"not a number: the blank date-time", std::nan(""), -25569},
        {"far beyond any calendar", 1e300, 2'000'000'000 - 25569},
        {"far before", -1e300, -2'000'000'000 - 25569},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(legacy::DayOfDateTime(c.dateTime).count, c.day);
    }
}

TEST_F(LegacyConversionTest, TheOldPasswordOpensTheConvertedFileAndIsKeptOnlyAsAHash) {
    LegacyFileBuilder builder;
    // Text 5 is the password only because the header's slot names it; text 6 is an ordinary text
    // that must survive.
    builder.PasswordText(5)
        .AnsiText(5, "s3cret")
        .AnsiText(6, "Food")
        .Record(102, 100, LegacyBody(16).U32(0, 6));
    TDataBase db;
    OpenConverted(db, builder);
    const std::u16string stored = db.GetPassword();
    EXPECT_TRUE(IsHashedPassword(stored));
    EXPECT_EQ(stored.size(), kHashedPasswordUnits);
    EXPECT_TRUE(db.CheckPassword(0, u"s3cret"));
    struct Wrong {
        const char* name;
        std::u16string typed;
    };
    // The last entry adds the length, 6, to each unit of the password: 's' becomes 'y' and '3'
    // becomes '9'. Such a shifted form must not open the file either.
    const Wrong wrong[] = {
        {"nothing", u""}, {"another", u"s3cres"}, {"each unit raised by the length", u"y9ixkz"}};
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(db.CheckPassword(0, w.typed));
    }
    EXPECT_EQ(db.FindText(TextIdOf(5)), nullptr) << "the password's text record stays behind";
    EXPECT_EQ(db.GetText(TextIdOf(6)), u"Food");
    const Bytes converted = ReadFileBytes(file);
    // Both spellings are searched, since the password could remain as the old 8-bit text or as
    // converted UTF-16.
    EXPECT_FALSE(Contains(converted, Bytes{'s', '3', 'c', 'r', 'e', 't'}));
    EXPECT_FALSE(Contains(converted, Utf16Bytes(u"s3cret")));
}

TEST_F(LegacyConversionTest, PasswordTextsOfEveryLengthAndSource) {
    const std::u16string longPassword =
        u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ#$%&*+-/";
    // The header's password field has 60 units, so this length shows whether the text was cut
    // before it was hashed; its first 60 units must be refused.
    ASSERT_EQ(longPassword.size(), 70u);
    struct Case {
        const char* name;
        void (*add)(LegacyFileBuilder&);
        std::u16string opens;
        std::u16string refused;
    };
    const Case cases[] = {
        {"70 units: the whole text, not 60 of it",
         [](LegacyFileBuilder& b) {
             // The literal is repeated because a lambda that captured longPassword would not
             // convert to the plain function pointer in Case.
             b.PasswordText(7).WideText(
                 7, u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ#$%&*+-/");
         },
         longPassword, longPassword.substr(0, 60)},
        {"a later text of the same id replaces the first",
         [](LegacyFileBuilder& b) { b.PasswordText(7).AnsiText(7, "first").AnsiText(7, "second"); },
         u"second", u"first"},
        {"an 8-bit password in the code page",
         [](LegacyFileBuilder& b) { b.PasswordText(7).AnsiText(7, "p\xE4ss"); }, u"p\u00E4ss", u"pass"},
        {"a deleted text is no password",
         [](LegacyFileBuilder& b) {
             // The deleted record comes last and has the same id, so if its state were ignored it
             // would replace "kept", as the later text does in the case above. Size field 0 makes
             // kind 1 mean 16 bytes.
             b.PasswordText(7).AnsiText(7, "kept").Record(1, 7, LegacyBytes(16, 'x'), 0u,
                                                          LegacyFileBuilder::kDeleted);
         },
         u"kept", u"xxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataBase db;
        OpenConvertedFile(db, c.add);
        EXPECT_TRUE(db.CheckPassword(0, c.opens));
        EXPECT_FALSE(db.CheckPassword(0, c.refused));
    }
}

TEST_F(LegacyConversionTest, WithoutThePasswordTextThereIsNoPassword) {
    LegacyFileBuilder builder;
    // The slot names text 9 while the file holds only text 8. The result is an empty password,
    // with which any typed text passes the check.
    builder.PasswordText(9).AnsiText(8, "not it");
    TDataBase db;
    OpenConverted(db, builder);
    EXPECT_EQ(db.GetPassword(), u"");
    EXPECT_TRUE(db.CheckPassword(0, u"anything"));
    EXPECT_EQ(db.GetText(TextIdOf(8)), u"not it");
}

} // namespace
} // namespace tavix::testing
