// The register's amounts are written from integer digits; they must read exactly as the settings'
// number formatter writes them, under every separator choice, and the rebuilt register must show
// those texts in its amount, balance and total cells.

#include "NumberFormatting.h"
#include "RegisterFixture.h"
#include "TransactionRowParts.h"
#include "TransactionRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace VTUtils;

namespace {

// The formats of a locale named in LC_ALL, as the settings read them at start.
Settings::TFormatSettings LocaleFormats(const char* name) {
    const char* kept = std::getenv("LC_ALL");
    const std::string keptValue = kept != nullptr ? kept : "";
    setenv("LC_ALL", name, 1);
    Settings::TFormatSettings formats = Settings::ReadLocaleFormatSettings();
    if (kept != nullptr)
        setenv("LC_ALL", keptValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    return formats;
}

Settings::TFormatSettings Separators(char16_t decimal, char16_t grouping) {
    Settings::TFormatSettings formats;
    formats.DecimalSeparator = decimal;
    formats.ThousandSeparator = grouping;
    return formats;
}

std::vector<Settings::TFormatSettings> AllFormats() {
    return {LocaleFormats("C"),      LocaleFormats("de_DE.UTF-8"), Separators(u'.', 0),
            Separators(u',', u'.'),  Separators(u'.', u','),       Separators(u',', u'\u00A0'),
            Separators(u'.', u'\''), Separators(u',', u' ')};
}

// Values whose rounding or digits are easy to get wrong: halves as typed and as stored, binary
// neighbours of halves, sums that carry a rounding error, both signs of zero, the edges of the
// integer range the digits are taken from, and values that are not numbers.
std::vector<double> HardValues() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.005,
                                  1.005,
                                  2.5,
                                  0.125,
                                  0.375,
                                  999.995,
                                  -0.004,
                                  -0.005,
                                  0.015,
                                  1234567.891,
                                  -1234.5,
                                  0.1 + 0.2,
                                  1e-300,
                                  5e-324,
                                  1e15,
                                  123456789012.345,
                                  0x1p51 / 100,
                                  0x1p51,
                                  0x1p53 + 2,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    for (double half : {0.5, 1.5, 2.5, 10.25, 1000.125, 0.0005, 12345.00005}) {
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e9));
        values.push_back(-half);
    }
    for (double power = 1; power < 1e17; power *= 10) {
        values.push_back(power);
        values.push_back(power - 0.005);
        values.push_back(-(power - 1));
    }
    return values;
}

// Amounts as a register shows them: cents, running sums of cents, a quantity's unit price, and
// plain random doubles of every size.
std::vector<double> RandomValues() {
    std::mt19937_64 random(20240615);
    std::uniform_int_distribution<std::int64_t> cents(-100'000'000, 100'000'000);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 16);
    std::vector<double> values;
    double balance = 0;
    for (int i = 0; i < 4000; ++i) {
        const double amount = static_cast<double>(cents(random)) / 100;
        balance += amount;
        values.push_back(amount);
        values.push_back(balance);
        values.push_back(amount / 3);
        values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    }
    return values;
}

TEST(RegisterAmountTexts, ReadAsTheSettingsFormatterWritesThem) {
    std::vector<double> values = HardValues();
    const std::vector<double> random = RandomValues();
    values.insert(values.end(), random.begin(), random.end());
    std::u16string text;
    for (const Settings::TFormatSettings& formats : AllFormats()) {
        for (int decimals : {-1, 0, 1, 2, 3, 4, 5, 6, 9, 12}) {
            for (double value : values) {
                // Starts with a stale text, as the register's one reused text does.
                text = u"stale";
                transactionrows::AmountInto(text, value, decimals, formats);
                ASSERT_EQ(text, Settings::FormatNumberWith(value, decimals, formats))
                    << "value " << value << " (" << std::hexfloat << value << std::defaultfloat
                    << "), decimals " << decimals << ", separators "
                    << static_cast<int>(formats.DecimalSeparator) << " and "
                    << static_cast<int>(formats.ThousandSeparator);
            }
        }
    }
}

// Ordinary amounts take the quick way, and what it declines is left untouched.
TEST(RegisterAmountTexts, OrdinaryAmountsNeedNoFallback) {
    const Settings::TFormatSettings formats = LocaleFormats("de_DE.UTF-8");
    std::u16string text;
    for (double value : {0.0, 12.34, -1234567.89, 0.1 + 0.2, 99999.99}) {
        EXPECT_TRUE(transactionrows::QuickAmountInto(text, value, 2, formats)) << value;
    }
    EXPECT_TRUE(transactionrows::QuickAmountInto(text, -1234567.89, 2, formats));
    EXPECT_EQ(text, u"-1.234.567,89");
    text = u"kept";
    for (double value : {0.125, 1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(transactionrows::QuickAmountInto(text, value, 2, formats)) << value;
    EXPECT_EQ(text, u"kept");
}

// A rebuilt register over varied amounts, under the C and the German number formats: every amount,
// balance and Total cell shows the settings' text of its figure.
class RegisterAmountCells : public ::testing::Test, protected registertest::RegisterData {
protected:
    RegisterAmountCells() {
        std::vector<Settings::TColumn> columns;
        for (std::uint32_t tag = 0; tag < 15; ++tag) {
            Settings::TColumn column;
            column.Tag = tag;
            column.Visible = tag == 0 || (tag >= 2 && tag <= 5) || tag >= 11;
            column.Width = 100;
            column.RightAligned = tag == 3 || tag >= 11;
            columns.push_back(column);
        }
        SetupHeaderColumns(tree, columns, 2);
        rows.Content = {false, true, true, false, true, false};
        rows.DisplayCurrencyId = eur;
        rows.DateFrom = Day(-40);
        rows.DateTo = Day(5);
        db->GetAccountIds(rows.AccountIds);
        const double amounts[] = {0.01, 0.005, 1.005,  2.5,    999.995, 1234567.89,
                                  0.1,  0.2,   12.345, 100000, 7.77};
        int day = -40;
        for (double amount : amounts) {
            Add(day++, cash, 0, amount, u"Out", groceries);
            Add(day++, 0, bank, amount * 3, u"In", salary);
            Add(day++, bank, cash, amount / 7, u"Move");
        }
    }
    ~RegisterAmountCells() override { GetSettings()->FormatSettings = kept_; }

    TVTNodeTree tree;
    TTransactionRows rows;

private:
    Settings::TFormatSettings kept_ = GetSettings()->FormatSettings;
};

TEST_F(RegisterAmountCells, ShowTheSettingsTextOfEveryFigure) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        GetSettings()->FormatSettings = LocaleFormats(locale);
        const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
        const std::vector<tavix::TTransaction> entries = Query(rows.DateFrom, rows.DateTo);
        ASSERT_EQ(entries.size(), 33u);
        TVTNodeTree fresh;
        fresh.Columns() = tree.Columns();
        rows.RebuildTree(fresh, *db, entries);
        std::size_t checked = 0;
        std::vector<const TVTNode*> pending{fresh.Root()};
        while (!pending.empty()) {
            const TVTNode* node = pending.back();
            pending.pop_back();
            for (const auto& child : node->Children)
                pending.push_back(child.get());
            if (node == fresh.Root() || node->Row.Kind != kRowEntry) continue;
            const tavix::TTransaction* entry = nullptr;
            for (const tavix::TTransaction& candidate : entries)
                if (candidate.header.id == node->Row.Key) entry = &candidate;
            ASSERT_NE(entry, nullptr);
            // Rounded as written first: 3 x 1.005 reads 3.02, as the sums add it.
            EXPECT_EQ(node->Row.CellOf(kColAmount)->Text,
                      Settings::FormatNumberWith(Settings::RoundAsWritten(entry->netAmount, 2), 2, formats));
            EXPECT_EQ(node->Row.CellOf(kColBalance)->Text,
                      Settings::FormatNumberWith(entry->runningBalance, 2, formats));
            ++checked;
        }
        EXPECT_EQ(checked, entries.size());
        ASSERT_NE(rows.TotalNode, nullptr);
        // The euro's symbol goes before the figure.
        EXPECT_EQ(rows.TotalNode->Row.CellOf(kColAmount)->Text,
                  u"\u20AC" +
                      Settings::FormatNumberWith(rows.TotalNode->Row.CellOf(kColAmount)->Value, 2, formats));
    }
}

} // namespace
