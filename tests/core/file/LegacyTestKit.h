#pragma once
// What the conversion tests share: known id bases, conversion in memory, opening a converted file,
// and typed access to the entries that came out.
#include <optional>
#include <vector>

#include "DataBaseTestKit.h"
#include "LegacyConversion.h"
#include "LegacyFileBuilder.h"
#include "TaggedEntry.h"

namespace tavix::testing {

// The id bases that every conversion test draws: the generator gives 1234, then 567.
constexpr uint64_t kEntryBase = 1'001'234;
constexpr uint64_t kTextBase = 3'000'567;
constexpr uint64_t kFirstTagId = kEntryBase / 2;

// Where an old entry id at or above 100 goes, and where an old text id goes.
constexpr uint64_t EntryIdOf(uint32_t oldId) {
    return oldId + kEntryBase;
}
constexpr uint64_t TextIdOf(uint32_t oldId) {
    return oldId + kTextBase;
}

// The converted file in memory, its eight-bit texts read in the code page; nullopt when the
// conversion failed.
inline std::optional<Bytes> ConvertInMemory(const Bytes& legacy,
                                            const std::string& codePage = "windows-1252") {
    TMemoryStream memory(legacy);
    InputStream in;
    in.Attach(memory);
    OutputStream out;
    out.CreateInMemory();
    if (!ConvertOldDataBase(in, out, codePage, kSettingsFirstDay)) return std::nullopt;
    return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
}

// The records of a converted file read into a store as they stand, without the upgrade of Open.
inline void LoadConverted(const Bytes& converted, TTavixDB& db) {
    TMemoryStream memory(converted);
    InputStream in;
    in.Attach(memory);
    uint32_t version = 0;
    ASSERT_EQ(db.ReadFileHeader(in, db.dataBaseHeader, version), TCoreDB::kPrefixUpgrade);
    ASSERT_EQ(version, 410u);
    ASSERT_TRUE(db.ReadRecords(in, true));
}

// The stored entry of that kind and id; null when there is none of that kind.
template <typename T> const T* Stored(const TCoreDB& db, uint64_t id) {
    const T probe;
    return dynamic_cast<const T*>(db.FindEntry(id, probe.GetTable()));
}

inline std::vector<uint64_t> TagsOf(const TCoreDB& db, uint64_t parentId) {
    std::vector<TBaseEntry*> links;
    db.ListChildren(parentId, kTypeTag, links);
    std::vector<uint64_t> tags;
    for (const TBaseEntry* link : links)
        tags.push_back(static_cast<const TTag*>(link)->tagId);
    return tags;
}

// The records of a converted body in their order: type code and id.
inline std::vector<std::pair<int32_t, uint64_t>> RecordOrder(const Bytes& converted) {
    std::vector<std::pair<int32_t, uint64_t>> order;
    size_t at = 1024;
    while (at + sizeof(THeader) <= converted.size()) {
        THeader header;
        std::memcpy(&header, converted.data() + at, sizeof header);
        order.emplace_back(header.typeCode, header.id);
        at += sizeof header + static_cast<size_t>(header.bodySize);
    }
    return order;
}

class LegacyTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        DrawKnownBases();
    }
    // Before every conversion: its first two random numbers become the id bases.
    void DrawKnownBases() { clock.randoms = {1234, 567}; }

    // Writes the legacy file under the test's file name and opens it: a conversion gives 2.
    void OpenConverted(TDataBase& db, const LegacyFileBuilder& builder) {
        legacy = builder.Build();
        WriteFileBytes(file, legacy);
        db.SetSettings(TestSettings());
        ASSERT_EQ(db.Open(file), DataBaseResult::Upgraded);
        ASSERT_TRUE(db.SetCurrentUser(0));
    }
    // The same for a file of what `add` writes, with the id bases drawn afresh.
    template <typename Add> void OpenConvertedFile(TDataBase& db, Add add) {
        DrawKnownBases();
        LegacyFileBuilder builder;
        add(builder);
        OpenConverted(db, builder);
    }

    Bytes legacy;
};

} // namespace tavix::testing
