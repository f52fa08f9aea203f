// The reader of data-base files of versions 280 to 399 over arbitrary bytes: the conversion either
// fails or writes a version-410 file whose record stream reads back whole.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "ByteStreams.h"
#include "DataBase.h"
#include "TavixDB.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavix::TMemoryStream memory(std::vector<uint8_t>(data, data + size));
    tavix::InputStream in;
    in.Attach(memory);
    tavix::OutputStream out;
    out.CreateInMemory();
    if (!ConvertOldDataBase(in, out, "windows-1252", 0)) return 0;

    tavix::TMemoryStream converted(static_cast<tavix::TMemoryStream*>(out.GetStream())->Bytes());
    Check(converted.Size() >= 1024);
    tavix::InputStream reread;
    reread.Attach(converted);
    tavix::TTavixDB db;
    uint32_t version = 0;
    Check(db.ReadFileHeader(reread, db.dataBaseHeader, version) == tavix::TCoreDB::kPrefixUpgrade);
    Check(version == 410);
    Check(static_cast<bool>(db.ReadRecords(reread, true)));
    return 0;
}
