/*
 * Checks that TEntryText can be used wherever a UTF-16 string is wanted and that a copy owns its
 * characters. The first test passes empty, short and long texts through both helpers, the
 * comparison and c_str, then clears them. The second changes one side after a copy or assignment
 * and looks at the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "EntryText.h"

using namespace tavix;

namespace {

// The conversion at the call is what counts: the argument must turn into a string without a cast.
std::u16string ViaReference(const std::u16string& text) {
    return text;
}
std::u16string ViaView(std::u16string_view text) {
    return std::u16string(text);
}

// A stored transaction carries five of these; empty they are one pointer each.
static_assert(sizeof(TEntryText) == sizeof(void*));

TEST(EntryText, ReadsAsAStringWhereverOneIsAskedFor) {
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {{"empty", u""}, {"short", u"Tea"}, {"long", u"Groceries at the corner shop, weekly"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEntryText text;
        text = c.text;
        EXPECT_EQ(text.empty(), c.text.empty());
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_EQ(ViaReference(text), c.text);
        EXPECT_EQ(ViaView(text), c.text);
        EXPECT_TRUE(text == c.text);
        EXPECT_EQ(std::u16string(text.c_str()), c.text);
        text.clear();
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(ViaReference(text), u"");
    }
}

TEST(EntryText, CopiesOwnTheirCharacters) {
    TEntryText original;
    original = u"Rent";
    TEntryText copy(original);
    copy = u"Rent for May";
    EXPECT_TRUE(original == u"Rent");
    TEntryText assigned;
    assigned = original;
    // Emptied only after the assignment, so shared characters would be lost to assigned as well.
    original = std::u16string();
    EXPECT_TRUE(original.empty());
    EXPECT_TRUE(assigned == u"Rent");
    const TEntryText& same = assigned;
    assigned = same; // assigning a text to itself keeps it
    EXPECT_TRUE(assigned == u"Rent");
    TEntryText moved(std::move(assigned));
    EXPECT_TRUE(moved == u"Rent");
    // A text assigned from its own characters.
    moved = moved.Str().substr(1);
    EXPECT_TRUE(moved == u"ent");
    // Unlike substr on a string, substr on a view copies nothing.
    moved = std::u16string_view(moved.Str()).substr(1);
    EXPECT_TRUE(moved == u"nt");
}

} // namespace
