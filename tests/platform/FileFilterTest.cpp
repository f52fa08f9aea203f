/*
 * Checks how a filter string, descriptions and patterns alternating between "|" signs, is split
 * into entries, and how those entries become Qt name filters. Entry order is part of the result,
 * because a file dialog reports the chosen filter by its position.
 */
#include "FileFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilterTest, PairsKeepTheirPositionsAndPatterns) {
    const QList<FileFilterEntry> entries = ParseFileFilter(
        QStringLiteral("Verodavo database (*.lgd)|*.lgd|Quicken Interchange Format (*.qif)|*.qif|"
                       "Open Financial Exchange (*.ofx)|*.ofx|CSV files (*.csv)|*.csv|Text files "
                       "(*.txt)|*.txt|All files (*.*)|*.*"));
    // Twelve fields make six pairs. The assertion ends the test here on a wrong count, before
    // entries[5] is read.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0].description, QStringLiteral("Verodavo database (*.lgd)"));
    EXPECT_EQ(entries[0].patterns, QStringList{QStringLiteral("*.lgd")});
    EXPECT_EQ(entries[5].patterns, QStringList{QStringLiteral("*.*")});
    // The description already shows its pattern, so it is not appended a second time.
    EXPECT_EQ(ToQtNameFilters(entries)[3], QStringLiteral("CSV files (*.csv)"));
}

TEST(FileFilterTest, UnusualFiltersStillGiveOneEntryPerDescription) {
    struct Case {
        const char* name;
        QString filter;
        QStringList qtFilters;
    };
    // Semicolons become spaces, so "*.qif;*.ofx" is shown as "(*.qif *.ofx)". "(*.png)" is
    // replaced because it leaves out *.jpg, a last description without patterns gets "(*)", and
    // the blank between semicolons is dropped.
    const Case cases[] = {
        {"empty", QString(), {}},
        {"several patterns",
         QStringLiteral("Statements|*.qif;*.ofx"),
         {QStringLiteral("Statements (*.qif *.ofx)")}},
        {"patterns shown differently in the description",
         QStringLiteral("Pictures (*.png)|*.png;*.jpg"),
         {QStringLiteral("Pictures (*.png *.jpg)")}},
        {"description without patterns",
         QStringLiteral("Text files (*.txt)|*.txt|Anything"),
         {QStringLiteral("Text files (*.txt)"), QStringLiteral("Anything (*)")}},
        {"patterns without description", QStringLiteral("|*.csv"), {QStringLiteral("(*.csv)")}},
        {"blank patterns between separators",
         QStringLiteral("Data|*.lgd; ;"),
         {QStringLiteral("Data (*.lgd)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToQtNameFilters(ParseFileFilter(c.filter)), c.qtFilters);
    }
}

} // namespace
