#include "VTRow.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using VTUtils::TIconList;
using VTUtils::VTColumn;

namespace {

// What a cell's icons and secondary texts should read as.
struct TPlainMarks {
    std::vector<std::uint32_t> icons;
    std::u16string upper;
    std::u16string lower;
};

void ExpectSame(const VTColumn& cell, const TPlainMarks& plain, int step, std::size_t at) {
    SCOPED_TRACE(testing::Message() << "step " << step << " cell " << at);
    ASSERT_EQ(cell.Icons, plain.icons);
    ASSERT_EQ(cell.Icons.size(), plain.icons.size());
    ASSERT_EQ(cell.Icons.empty(), plain.icons.empty());
    if (!plain.icons.empty()) {
        ASSERT_EQ(cell.Icons.front(), plain.icons.front());
        ASSERT_EQ(cell.Icons.back(), plain.icons.back());
    }
    ASSERT_EQ(cell.SubTexts().Upper(), plain.upper);
    ASSERT_EQ(cell.SubTexts().Lower(), plain.lower);
}

} // namespace

// A cell keeps up to two icons in place and moves them into one block with its secondary texts
// once it has more or has texts. Cells put through every way of writing, copying and moving the
// two read as plain fields put through the same steps: neither ever loses or takes the other's.
TEST(CellMarks, IconsAndSubTextsAgreeWithPlainFieldsOverRandomSteps) {
    std::mt19937 random(56);
    const std::u16string texts[] = {u"", u"-12.50", u"+1,234,567.89 / -20.00", u"lower"};
    std::vector<VTColumn> cells(4);
    std::vector<TPlainMarks> plain(4);
    for (int step = 0; step < 30'000; ++step) {
        const std::size_t at = random() % cells.size();
        const std::size_t other = random() % cells.size();
        VTColumn& cell = cells[at];
        TPlainMarks& model = plain[at];
        switch (random() % 10) {
        case 0:
        case 1: {
            const auto icon = static_cast<std::uint32_t>(random() % 40);
            cell.Icons.push_back(icon);
            model.icons.push_back(icon);
            break;
        }
        case 2: {
            std::vector<std::uint32_t> given(random() % 6);
            for (std::uint32_t& icon : given)
                icon = static_cast<std::uint32_t>(random() % 40);
            if (random() % 2 == 0)
                cell.Icons = given;
            else
                cell.Icons = TIconList(given);
            model.icons = given;
            break;
        }
        case 3: {
            const auto icon = static_cast<std::uint32_t>(random() % 40);
            cell.Icons = {icon};
            model.icons = {icon};
            break;
        }
        case 4: {
            const std::u16string& upper = texts[random() % 4];
            const std::u16string& lower = texts[random() % 4];
            cell.SetSubTexts(upper, lower);
            model.upper = upper;
            model.lower = lower;
            break;
        }
        case 5:
            cell.ClearSubTexts();
            model.upper.clear();
            model.lower.clear();
            break;
        case 6:
            cell.Icons.clear();
            model.icons.clear();
            break;
        case 7:
            cell = cells[other];
            model = plain[other];
            break;
        case 8:
            if (at != other) {
                cell = std::move(cells[other]);
                model = std::move(plain[other]);
                plain[other] = {};
            }
            break;
        default: {
            // A cell made as a copy, or taken whole, reads as the one it came from.
            VTColumn copy(cells[other]);
            VTColumn taken(std::move(copy));
            cell = taken;
            model = plain[other];
            break;
        }
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            ExpectSame(cells[i], plain[i], step, i);
        if (model.icons.size() > 100) {
            cell.Icons.clear();
            model.icons.clear();
        }
    }
}

// The icons' count lies in two bytes: a cell refuses more, one by one or all at once, and keeps
// its icons and texts as they were, whether its icons lay in place or in the block.
TEST(CellMarks, RefusesMoreIconsThanItCanCountKeepingItsTexts) {
    const std::vector<std::uint32_t> tooMany(TIconList::kMost + 1, 7);
    VTColumn inPlace;
    inPlace.Icons = {1, 2};
    EXPECT_THROW(inPlace.Icons = tooMany, std::length_error);
    EXPECT_EQ(inPlace.Icons, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(inPlace.SubTexts().Upper().empty());

    VTColumn full;
    full.SetSubTexts(u"upper", u"lower");
    for (std::size_t i = 0; i < TIconList::kMost; ++i)
        full.Icons.push_back(static_cast<std::uint32_t>(i));
    EXPECT_THROW(full.Icons.push_back(1), std::length_error);
    EXPECT_THROW(full.Icons = tooMany, std::length_error);
    ASSERT_EQ(full.Icons.size(), TIconList::kMost);
    EXPECT_EQ(full.Icons[1000], 1000u);
    EXPECT_EQ(full.SubTexts().Upper(), u"upper");
    EXPECT_EQ(full.SubTexts().Lower(), u"lower");
}
