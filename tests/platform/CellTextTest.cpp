#include "CellText.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using VTUtils::TCellText;
using VTUtils::TIconList;

// Texts on both sides of the length kept in place, and the empty text. A text of the full length
// in place ends in a character that could be read as a mark of what the text holds: a small
// control character or a lone leading surrogate; such texts take a block and read back the same.
TEST(CellText, KeepsEveryLengthAsGiven) {
    const std::u16string balance = u"-1,234,567.89";
    ASSERT_EQ(balance.size(), TCellText::kInline);
    std::u16string endsInControl = balance, endsInZero = balance, endsInSurrogate = balance;
    endsInControl.back() = u'\t';
    endsInZero.back() = u'\0';
    endsInSurrogate.back() = u'\xDBFF';
    for (const std::u16string& text :
         {std::u16string(), std::u16string(u"12/14/2026"), std::u16string(11, u'x'), std::u16string(12, u'y'),
          balance, endsInControl, endsInZero, endsInSurrogate, std::u16string(u"-12,345,678.90"),
          std::u16string(1, u'\0'), std::u16string(u"Groceries and household"),
          std::u16string(5000, u'\u00E9')}) {
        SCOPED_TRACE(text.size());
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

// Blocks taken out of texts and given back together: a block goes back with its last reference,
// whichever copy held it, and not before; short texts give no block; one of the heap goes too.
TEST(CellText, BlocksTakenOutGoBackWithTheirLastReference) {
    const std::size_t sharedBefore = blockpool::TArena::SharedBytesInUse();
    TCellText first(std::u16string_view(u"Groceries at the market on the square"));
    TCellText second = first;
    TCellText third = first;
    TCellText own(std::u16string_view(u"Insurance of the car, first quarter"));
    TCellText huge{std::u16string(5000, u'q')};
    TCellText shortText(std::u16string_view(u"Rent"));
    EXPECT_EQ(shortText.TakeBlock(), nullptr);
    EXPECT_EQ(shortText, u"Rent") << "a short text stays as it is";

    std::vector<void*> taken{first.TakeBlock(), second.TakeBlock(), own.TakeBlock(), huge.TakeBlock()};
    for (const TCellText* text : {&first, &second, &own, &huge})
        EXPECT_TRUE(text->empty());
    TCellText::ReleaseBlocks(taken);
    EXPECT_EQ(third, u"Groceries at the market on the square") << "a copy still holds the block";
    std::vector<void*> last{third.TakeBlock()};
    TCellText::ReleaseBlocks(last);
    EXPECT_EQ(blockpool::TArena::SharedBytesInUse(), sharedBefore);

    // Many references to a few blocks in one call, more than are counted at a time.
    const TCellText kept(std::u16string_view(u"Transfer to the savings account"));
    const TCellText other(std::u16string_view(u"Electricity for the last quarter"));
    std::vector<TCellText> copies;
    for (int i = 0; i < 700; ++i)
        copies.push_back(i % 3 == 0 ? other : kept);
    std::vector<void*> many;
    for (TCellText& copy : copies)
        many.push_back(copy.TakeBlock());
    TCellText::ReleaseBlocks(many);
    EXPECT_EQ(kept, u"Transfer to the savings account");
    EXPECT_EQ(other, u"Electricity for the last quarter");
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

// The count lies in two bytes: the list takes icons up to that many and refuses more without
// writing past its block, whether they come one by one or all at once.
TEST(IconList, RefusesMoreIconsThanItCanCount) {
    TIconList icons;
    for (std::size_t i = 0; i < TIconList::kMost; ++i)
        icons.push_back(static_cast<std::uint32_t>(i));
    ASSERT_EQ(icons.size(), TIconList::kMost);
    EXPECT_EQ(icons.back(), TIconList::kMost - 1);
    EXPECT_THROW(icons.push_back(1), std::length_error);
    EXPECT_EQ(icons.size(), TIconList::kMost);
    EXPECT_EQ(icons[1000], 1000u);

    const std::vector<std::uint32_t> tooMany(TIconList::kMost + 1, 7);
    TIconList small = {1, 2};
    EXPECT_THROW(small = tooMany, std::length_error);
    EXPECT_EQ(small, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_THROW(TIconList{tooMany}, std::length_error);

    TIconList copy = icons;
    EXPECT_EQ(copy, icons);
    TIconList moved = std::move(icons);
    EXPECT_EQ(moved.size(), TIconList::kMost);
    EXPECT_TRUE(icons.empty());
}

// Icon lists that grow, shrink, are copied, moved and given lists of every length agree with a
// plain vector put through the same steps.
TEST(IconList, AgreesWithAVectorOverRandomSteps) {
    std::mt19937 random(64);
    std::vector<TIconList> lists(4);
    std::vector<std::vector<std::uint32_t>> plain(4);
    for (int step = 0; step < 20'000; ++step) {
        const std::size_t at = random() % 4;
        const std::size_t other = random() % 4;
        switch (random() % 6) {
        case 0:
        case 1: {
            const auto icon = static_cast<std::uint32_t>(random());
            lists[at].push_back(icon);
            plain[at].push_back(icon);
            break;
        }
        case 2: {
            std::vector<std::uint32_t> given(random() % 9);
            for (std::uint32_t& icon : given)
                icon = static_cast<std::uint32_t>(random() % 30);
            lists[at] = given;
            plain[at] = given;
            break;
        }
        case 3:
            lists[at] = lists[other];
            plain[at] = plain[other];
            break;
        case 4:
            if (at != other) {
                lists[at] = std::move(lists[other]);
                plain[at] = std::move(plain[other]);
                plain[other].clear();
            }
            break;
        default:
            lists[at].clear();
            plain[at].clear();
            break;
        }
        for (std::size_t i = 0; i < lists.size(); ++i) {
            ASSERT_EQ(lists[i], plain[i]) << "step " << step << " list " << i;
            ASSERT_EQ(lists[i].empty(), plain[i].empty());
        }
        if (plain[at].size() > 200) {
            lists[at].clear();
            plain[at].clear();
        }
    }
}
