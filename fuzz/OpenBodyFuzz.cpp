// Opening a data-base file whose body is the fuzzed bytes, deflated into a valid zlib stream: the
// mutations reach the record reader instead of dying in zlib's check sum. The prefix is that of a
// new data base. Whatever opens must save and open again; whatever is refused leaves nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "CompressedBody.h"
#include "DataBase.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPrefixSize = 1024;

struct FuzzFolder {
    FuzzFolder() {
        folder = fs::temp_directory_path() / ("verodavo-fuzz-openbody-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        input = folder / "input.lgd";
        const fs::path base = folder / "base.lgd";
        TDataBase db;
        if (db.New(base) != DataBaseResult::Done) std::abort();
        std::ifstream file(base, std::ios::binary);
        prefix.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (prefix.size() < kPrefixSize) std::abort();
        prefix.resize(kPrefixSize);
    }
    ~FuzzFolder() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    fs::path folder, input;
    std::vector<uint8_t> prefix;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder files;
    {
        tavix::OutputStream out;
        if (!out.Create(files.input)) std::abort();
        if (out.Write(files.prefix.data(), static_cast<int32_t>(files.prefix.size())) !=
            static_cast<int32_t>(files.prefix.size()))
            std::abort();
        if (!tavix::DeflateBody(data, size, out)) std::abort();
    }
    TDataBase db;
    const DataBaseResult opened = db.Open(files.input);
    if (opened == DataBaseResult::Done || opened == DataBaseResult::Upgraded) {
        db.SetCurrentUser(0);
        if (db.Save(true) != DataBaseResult::Done) std::abort();
        TDataBase again;
        if (again.Open(files.input) != DataBaseResult::Done) std::abort();
    } else if (db.IsOpen() || db.EntryCount(tavix::kTableGeneral) != 0) {
        std::abort(); // a refused file leaves nothing loaded
    }
    return 0;
}
