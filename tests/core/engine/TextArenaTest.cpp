#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoredText.h"

using namespace tavix;

namespace {

void TextsKeepTheirCharacters(bool large) {
    TTextArena arena;
    if (large) arena.TakeHugePages();
    const struct {
        const char* name;
        size_t length;
        size_t count;
    } runs[] = {
        {"short texts past the first block", 37, 20000},
        {"a text longer than a chunk", TBlockPool::kChunkBytes, 1},
        {"texts after it", 2048, 2000},
    };
    std::vector<std::u16string> expected;
    std::vector<TStoredText> texts;
    for (const auto& run : runs) {
        for (size_t i = 0; i < run.count; ++i) {
            std::u16string text(run.length, static_cast<char16_t>(u'a' + expected.size() % 26));
            text.back() = static_cast<char16_t>(expected.size() % 60000 + 1);
            char16_t* room = arena.Room(text.size());
            std::copy(text.begin(), text.end(), room);
            arena.Take(text.size());
            texts.push_back(TStoredText::InArena(room, static_cast<uint32_t>(text.size())));
            expected.push_back(std::move(text));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(texts[i] == expected[i]) << i;
    texts.clear(); // nothing may point into the arena once it is cleared
    arena.Clear();
    char16_t* room = arena.Room(3);
    std::copy_n(u"new", 3, room);
    arena.Take(3);
    EXPECT_TRUE(TStoredText::InArena(room, 3) == u"new");
}

// Texts of a small first block (or, for a large data base, a first chunk), of later chunks, and one
// longer than a chunk, read into the arena one after another: each keeps its characters, whatever
// was put in after it.
TEST(TextArena, TextsKeepTheirCharactersAcrossBlocks) {
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        TextsKeepTheirCharacters(large);
    }
}

} // namespace
