#include "CellText.h"

#include <gtest/gtest.h>

#include <string>

using VTUtils::TCellText;
using VTUtils::TIconList;

// Texts on both sides of the length kept in place, and the empty text.
TEST(CellText, KeepsEveryLengthAsGiven) {
    for (const std::u16string& text :
         {std::u16string(), std::u16string(u"12/14/2026"), std::u16string(11, u'x'), std::u16string(12, u'y'),
          std::u16string(u"Groceries and household"), std::u16string(5000, u'\u00E9')}) {
        TCellText cell(text);
        EXPECT_EQ(cell.size(), text.size());
        EXPECT_EQ(cell.view(), text);
        EXPECT_EQ(cell.empty(), text.empty());
        TCellText copy = cell;
        TCellText moved = std::move(cell);
        EXPECT_EQ(copy, text);
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(cell.empty());
    }
}

TEST(CellText, CopiesShareALongTextThatOutlivesTheFirst) {
    auto first = std::make_unique<TCellText>(std::u16string_view(u"Salary of December, second half"));
    TCellText second = *first;
    EXPECT_EQ(first->data(), second.data()) << "one block for both";
    first.reset();
    EXPECT_EQ(second, u"Salary of December, second half");

    // A cell given its own text, or a part of its own block, keeps it.
    second = second;
    EXPECT_EQ(second, u"Salary of December, second half");
    second = second.view().substr(10, 8);
    EXPECT_EQ(second, u"December");

    TCellText other(std::u16string_view(u"Rent for the flat on Main Street"));
    TCellText shared = other;
    shared = u"short";
    EXPECT_EQ(other, u"Rent for the flat on Main Street") << "a new text leaves the other copy alone";
    shared.clear();
    EXPECT_TRUE(shared.empty());
}

TEST(IconList, HoldsTwoInPlaceAndGrowsBeyond) {
    TIconList icons;
    EXPECT_TRUE(icons.empty());
    for (std::uint32_t i = 0; i < 7; ++i)
        icons.push_back(i * 3);
    ASSERT_EQ(icons.size(), 7u);
    for (std::uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(icons[i], i * 3);
    TIconList copy = icons;
    EXPECT_EQ(copy, icons);
    icons.clear();
    EXPECT_TRUE(icons.empty());
    icons = {4, 5};
    EXPECT_EQ(icons, (std::vector<std::uint32_t>{4, 5}));
    TIconList moved = std::move(copy);
    EXPECT_EQ(moved.size(), 7u);
    EXPECT_EQ(moved.back(), 18u);
    copy = moved;
    EXPECT_EQ(copy, moved);
}
