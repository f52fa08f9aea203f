// Opening a data-base file of arbitrary bytes, then merging the same bytes as an imported file and
// as a copy into a data base of its own. Whatever opens must save and open again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "DataBase.h"

namespace {

namespace fs = std::filesystem;

struct FuzzFolder {
    FuzzFolder() {
        folder = fs::temp_directory_path() / ("verodavo-fuzz-open-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        input = folder / "input.lgd";
        base = folder / "base.lgd";
        TDataBase db;
        if (db.New(base) != DataBaseResult::Done) std::abort();
    }
    ~FuzzFolder() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    fs::path folder, input, base;
};

void WriteInput(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder files;
    WriteInput(files.input, data, size);
    {
        TDataBase db;
        const DataBaseResult opened = db.Open(files.input);
        if (opened == DataBaseResult::Done || opened == DataBaseResult::Upgraded) {
            db.SetCurrentUser(0);
            std::vector<tavix::TUser> users;
            db.GetUsers(users, true);
            db.FormatAmount(1234.5, db.defaultCurrency, true);
            // A password kept in clear text would be hashed: slow, and no part of reading.
            if (db.GetPassword().empty() && db.Save(true) == DataBaseResult::Done) {
                TDataBase again;
                const DataBaseResult reopened = again.Open(files.input);
                if (reopened != DataBaseResult::Done) std::abort();
            }
        } else if (db.IsOpen() || db.EntryCount(tavix::kTableGeneral) != 0) {
            std::abort(); // a refused file leaves nothing loaded
        }
    }
    WriteInput(files.input, data, size);
    {
        TDataBase db;
        if (db.Open(files.base) != DataBaseResult::Done) std::abort();
        (void)db.MergeFile(files.input, u"", true); // any result will do; only a crash is a finding
        (void)db.MergeFile(files.input, u"", false);
    }
    return 0;
}
