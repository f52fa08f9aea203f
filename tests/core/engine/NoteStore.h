#pragma once
// A small entry kind with one text, a value, tags and older and newer layouts, like the real
// kinds, and a store that knows it: for the engine's tests and for reading arbitrary bytes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "ByteStreams.h"
#include "CoreDB.h"
#include "EntryIds.h"
#include "TaggedEntry.h"

namespace tavix::testing {

constexpr int32_t kTypeNote = 150;     // a test kind in the general table
constexpr int32_t kTypeLineNote = 151; // the same kind kept in the transactions' table

// A test entry: one text, a value, tags kept as tag-link children. Layout 1 (24 bytes): text id,
// value, reference; layout 0 (16 bytes) lacks the reference.
class TNote : public TEntryClone<TNote, TBaseEntry> {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 24;
    explicit TNote(int32_t typeCode = kTypeNote, uint8_t table = kTableGeneral)
        : TEntryClone(typeCode, kLayoutVersion, kBodySize), table_(table) {}

    void PutStrings(IEntryStore& store) override {
        textId = store.PutString(textId, text);
        tagged.SaveTags(header.id, store);
    }
    void Release(IEntryStore& store) override {
        ClearStrings();
        store.DeleteString(textId, true);
        std::vector<std::unique_ptr<TBaseEntry>> none;
        store.ReplaceChildren(header.id, kTypeTag, none);
    }
    void ClearStrings() override {
        text.clear();
        tagged.tags.clear();
    }
    void WriteBody(IOutputStream& out) const override {
        TBlock body(kBodySize);
        body.Put<uint64_t>(0, textId);
        body.Put<uint64_t>(8, value);
        body.Put<uint64_t>(16, reference);
        out.Write(body.data(), kBodySize);
    }
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override {
        if (layoutVersion != 0 && layoutVersion != 1) return false;
        TBlock body(layoutVersion == 1 ? 24 : 16);
        if (!ReadExactly(in, body.data(), static_cast<int32_t>(body.size()))) return false;
        textId = body.Get<uint64_t>(0);
        value = body.Get<uint64_t>(8);
        reference = layoutVersion == 1 ? body.Get<uint64_t>(16) : 0;
        return true;
    }
    uint8_t GetTable() const override { return table_; }
    void GetStrings(IEntryStore& store) override {
        text = store.GetString(textId);
        tagged.tags.clear();
        std::vector<TBaseEntry*> links;
        store.ListChildren(header.id, kTypeTag, links);
        for (const TBaseEntry* link : links)
            tagged.tags.push_back(static_cast<const TTag*>(link)->tagId);
    }

    uint64_t textId = 0;
    uint64_t value = 0;
    uint64_t reference = 0;
    std::u16string text;
    TTaggedEntry tagged;

private:
    uint8_t table_;
};

// Knows notes (150 in table 0, 151 in table 1, and the general kinds that a reset keeps or
// deletes) and tag links; no per-user sort orders.
class TestDB : public TCoreDB {
public:
    ~TestDB() override = default;
    std::unique_ptr<TBaseEntry> CreateEntry(int32_t typeCode) override {
        switch (typeCode) {
        case kTypeNote:
        case kTypeCurrency:
        case kTypeAccount:
        case kTypeAccGroup:
        case kTypeCategory:
        case kTypeUser:
            return std::make_unique<TNote>(typeCode, kTableGeneral);
        case kTypeLineNote:
            return std::make_unique<TNote>(typeCode, kTableTransactions);
        case kTypeExRate:
            return std::make_unique<TNote>(typeCode, kTableExRates);
        case kTypeTag:
            return std::make_unique<TTag>();
        default:
            return nullptr;
        }
    }
    void GetSortOrder(uint64_t, uint32_t&, bool&) override {}

    // Adds a note with a fresh id; returns the id.
    uint64_t AddNote(const std::u16string& text, uint64_t value = 0, std::vector<uint64_t> tags = {},
                     int32_t typeCode = kTypeNote) {
        auto note = CreateEntry(typeCode);
        auto* typed = static_cast<TNote*>(note.get());
        typed->text = text;
        typed->value = value;
        typed->tagged.tags = std::move(tags);
        return AddEntry(note, NewEntryId());
    }
    const TNote* Note(uint64_t id, int table = kTableGeneral) const {
        return dynamic_cast<const TNote*>(FindEntry(id, table));
    }
    // A copy of a stored note with its text and tags, ready to change and store back.
    std::unique_ptr<TNote> CopyNote(uint64_t id, int table = kTableGeneral) {
        const TNote* stored = Note(id, table);
        if (!stored) return nullptr;
        auto copy = std::make_unique<TNote>(*stored);
        copy->GetStrings(*this);
        return copy;
    }
};

inline TCoreDB::TReadResult ReadRecordsFrom(TCoreDB& db, std::vector<uint8_t> bytes, bool load) {
    TMemoryStream memory(std::move(bytes));
    InputStream in;
    in.Attach(memory);
    return db.ReadRecords(in, load);
}

} // namespace tavix::testing
