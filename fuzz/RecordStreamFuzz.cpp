// The record-stream reader over arbitrary bytes: loading, then merging the same bytes into the
// loaded store and undoing the merge. Whatever was read must write out as a stream that reads back
// complete and writes out to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteOrder.h"
#include "ByteStreams.h"
#include "CoreDB.h"
#include "TaggedEntry.h"

namespace {

using namespace tavix;

// A kind with a text, a value and older and newer layouts, like the real kinds.
class TFuzzNote : public TEntryClone<TFuzzNote, TBaseEntry> {
public:
    explicit TFuzzNote(int32_t typeCode, uint8_t table) : TEntryClone(typeCode, 1, 24), table_(table) {}
    void PutStrings(IEntryStore& store) override { textId = store.PutString(textId, text); }
    void Release(IEntryStore& store) override {
        store.DeleteString(textId, true);
        std::vector<std::unique_ptr<TBaseEntry>> none;
        store.ReplaceChildren(header.id, kTypeTag, none);
    }
    void ClearStrings() override { text.clear(); }
    void WriteBody(IOutputStream& out) const override {
        TBlock body(24);
        body.Put<uint64_t>(0, textId);
        body.Put<uint64_t>(8, value);
        body.Put<uint64_t>(16, reference);
        out.Write(body.data(), 24);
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
    void GetStrings(IEntryStore& store) override { text = store.GetString(textId); }

    uint64_t textId = 0, value = 0, reference = 0;
    std::u16string text;

private:
    uint8_t table_;
};

class TFuzzDB : public TCoreDB {
public:
    ~TFuzzDB() override = default;
    std::unique_ptr<TBaseEntry> CreateEntry(int32_t typeCode) override {
        switch (typeCode) {
        case 150:
            return std::make_unique<TFuzzNote>(typeCode, kTableGeneral);
        case 151:
            return std::make_unique<TFuzzNote>(typeCode, kTableTransactions);
        case kTypeTag:
            return std::make_unique<TTag>();
        default:
            return nullptr;
        }
    }
    void GetSortOrder(uint64_t, uint32_t&, bool&) override {}
};

std::vector<uint8_t> Written(const TCoreDB& db) {
    OutputStream out;
    out.CreateInMemory();
    if (!db.WriteRecords(out)) __builtin_trap();
    return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
}

TCoreDB::TReadResult Read(TCoreDB& db, std::vector<uint8_t> bytes, bool load) {
    TMemoryStream memory(std::move(bytes));
    InputStream in;
    in.Attach(memory);
    return db.ReadRecords(in, load);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    TFuzzDB db;
    const TCoreDB::TReadResult loaded = Read(db, input, true);
    if (loaded.stoppedAt < 0 || static_cast<size_t>(loaded.stoppedAt) > size) __builtin_trap();

    const std::vector<uint8_t> first = Written(db);
    TFuzzDB again;
    if (!Read(again, first, true)) __builtin_trap();
    if (Written(again) != first) __builtin_trap();

    db.BeginUndoStep(1);
    Read(db, input, false);
    db.Undo();
    db.Redo();
    Written(db);
    return 0;
}
