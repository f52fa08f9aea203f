#include <gtest/gtest.h>

#include <string>

#include "FileAccess.h"
#include "InfraTestSupport.h"

namespace {

// Bytes of every value, zeros among them, in an order that shows a piece read twice or left out.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(ReadFileBoundedTest, ReadsWholeFilesUpToTheLimit) {
    TemporaryFolder folder;
    // Sizes around the pieces a large file is read in, and one of several pieces and a bit.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65535},
                                   std::size_t{65536}, std::size_t{65537}, std::size_t{200003}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        WriteBytes(folder / "f.bin", bytes);

        const FileContent atLimit = ReadFileBounded(folder / "f.bin", size);
        EXPECT_EQ(atLimit.outcome, ReadOutcome::Read);
        EXPECT_TRUE(atLimit.bytes == bytes);

        const FileContent generous = ReadFileBounded(folder / "f.bin", size * 2 + 10);
        EXPECT_EQ(generous.outcome, ReadOutcome::Read);
        EXPECT_TRUE(generous.bytes == bytes);

        if (size > 0) {
            const FileContent over = ReadFileBounded(folder / "f.bin", size - 1);
            EXPECT_EQ(over.outcome, ReadOutcome::TooLarge);
            EXPECT_TRUE(over.bytes.empty());
        }
    }
}

TEST(ReadFileBoundedTest, TellsWhatKeptAFileFromBeingRead) {
    TemporaryFolder folder;
    WriteBytes(folder / "plain.txt", "x");
    struct Case {
        const char* name;
        std::filesystem::path path;
        ReadOutcome outcome;
    };
    const Case cases[] = {
        {"no such file", folder / "missing.txt", ReadOutcome::Missing},
        {"a file where a folder should be", folder / "plain.txt" / "inside.txt", ReadOutcome::Missing},
        {"a folder", folder.Path(), ReadOutcome::Failed},
        // A file whose size says nothing of its bytes, as one that grows while it is read: never
        // taken as empty or cut short.
        {"more bytes than its size", "/proc/self/status", ReadOutcome::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileContent content = ReadFileBounded(c.path, 1 << 20);
        EXPECT_EQ(content.outcome, c.outcome);
        EXPECT_TRUE(content.bytes.empty());
    }
}

} // namespace
