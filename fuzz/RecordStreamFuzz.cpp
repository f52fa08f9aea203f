// The record-stream reader over arbitrary bytes: loading, then merging the same bytes into the
// loaded store and undoing the merge. Whatever was read must write out as a stream that reads back
// complete and writes out to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteStreams.h"
#include "CoreDB.h"
#include "NoteStore.h"

namespace {

using namespace tavix;
using testing::ReadRecordsFrom;
using testing::TestDB;

std::vector<uint8_t> Written(const TCoreDB& db) {
    OutputStream out;
    out.CreateInMemory();
    if (!db.WriteRecords(out)) __builtin_trap();
    return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    TestDB db;
    const TCoreDB::TReadResult loaded = ReadRecordsFrom(db, input, true);
    if (loaded.stoppedAt < 0 || static_cast<size_t>(loaded.stoppedAt) > size) __builtin_trap();

    const std::vector<uint8_t> first = Written(db);
    TestDB again;
    if (!ReadRecordsFrom(again, first, true)) __builtin_trap();
    if (Written(again) != first) __builtin_trap();

    db.BeginUndoStep(1);
    ReadRecordsFrom(db, input, false);
    db.Undo();
    db.Redo();
    Written(db);
    return 0;
}
