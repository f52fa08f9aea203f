// Which copy each part of an entry changed on both copies comes from, given the version both
// last shared.
#include <gtest/gtest.h>

#include "MergeBase.h"

namespace tavix {
namespace {

// Checks the merge choice with a table of version pairs, each set against no base or one shared
// base, and then checks the base's own lookup by id. The two helpers build the versions, so a row
// spells out only the fields that matter to it.
TBaseVersion Version(uint64_t stamp, uint64_t body, uint8_t hidden, int32_t typeCode = kTypeTransaction) {
    TBaseVersion version;
    version.stamp = stamp;
    version.bodyHash = body;
    version.hidden = hidden;
    version.typeCode = typeCode;
    return version;
}

// Works on its own copy, so it can wrap a Version call inside a row and change nothing but the
// owner.
TBaseVersion OwnedBy(TBaseVersion version, uint64_t owner) {
    version.owner = owner;
    return version;
}

TEST(MergeBaseTest, EachPartComesFromTheCopyThatChangedIt) {
    constexpr TMergeSide ours = TMergeSide::Ours, theirs = TMergeSide::Theirs;
    // Rows with a base share this one: body 1 or hidden 0 in a copy means that part is unchanged,
    // and stamp 5 is older than it.
    const TBaseVersion base = Version(10, 1, 0);
    const struct {
        const char* name;
        const TBaseVersion* base;
        TBaseVersion ours, theirs;
        // Passed in rather than worked out from the stamps; in each row it names the copy with the
        // larger stamp.
        TMergeSide later;
        // Expected body side, then access side. With bodies 2 and 3 against 1, the later copy
        // gives the body; with hidden 1 and 0 against 0, ours gives the access.
        TMergeParts parts;
    } cases[] = {
        {"no base: the later version whole",
         nullptr,
         Version(20, 2, 0),
         Version(30, 1, 1),
         theirs,
         {theirs, theirs}},
        {"body here, marks there", &base, Version(20, 2, 0), Version(30, 1, 1), theirs, {ours, theirs}},
        {"marks here, body there", &base, Version(30, 1, 1), Version(20, 2, 0), ours, {theirs, ours}},
        {"both bodies changed: the later one",
         &base,
         Version(20, 2, 1),
         Version(30, 3, 0),
         theirs,
         {theirs, ours}},
        {"nothing but texts changed there",
         &base,
         Version(20, 2, 1),
         Version(30, 1, 0),
         theirs,
         {ours, ours}},
        {"a base newer than one version is no common one",
         &base,
         Version(5, 2, 0),
         Version(30, 1, 1),
         theirs,
         {theirs, theirs}},
        {"another owner given here, the former owner's marks changed there later: this owner's marks",
         &base,
         OwnedBy(Version(20, 1, 1), 7),
         Version(30, 2, 1),
         theirs,
         {theirs, ours}},
        {"another owner given on both: the later one's",
         &base,
         OwnedBy(Version(20, 1, 1), 7),
         OwnedBy(Version(30, 1, 0), 8),
         theirs,
         {theirs, theirs}},
        {"a base of another kind tells nothing",
         &base,
         Version(20, 2, 0, kTypeScheduledTransaction),
         Version(30, 1, 1, kTypeScheduledTransaction),
         theirs,
         {theirs, theirs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMergeParts parts = ChooseMergeParts(c.base, c.ours, c.theirs, c.later);
        EXPECT_EQ(parts.body, c.parts.body);
        EXPECT_EQ(parts.access, c.parts.access);
    }
}

TEST(MergeBaseTest, FindsWhatWasAddedInAnyOrderAndKeepsTheFirstOfOneId) {
    TMergeBase base;
    // Id 30 comes twice with stamps 3 and 4, so the stamp found tells which one was kept.
    base.Add(30, Version(3, 0, 0));
    base.Add(10, Version(1, 0, 0));
    base.Add(30, Version(4, 0, 0));
    base.Finish();
    // Stops the test on null before the next line dereferences the result.
    ASSERT_NE(base.Find(10), nullptr);
    EXPECT_EQ(base.Find(10)->stamp, 1u);
    ASSERT_NE(base.Find(30), nullptr);
    EXPECT_EQ(base.Find(30)->stamp, 3u);
    // 20 lies between the stored ids, so returning a neighbour would fail here.
    EXPECT_EQ(base.Find(20), nullptr);
}

} // namespace
} // namespace tavix
