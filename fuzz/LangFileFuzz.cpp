// Language files come from anywhere the user copies them from: decoding and reading their lines
// must never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the code page used when the file has no byte-order mark.
    const std::string codePage = !bytes.empty() && (bytes.front() & 1) ? "windows-1251" : "windows-1252";
    const auto text = DecodeLanguageFile(bytes, codePage);
    if (!text) return 0;
    std::map<std::uint32_t, std::u16string> table;
    ForEachLanguageLine(*text, [&table](std::size_t, LanguageLine line) {
        if (line.id > 0x7FFFFFFF) __builtin_trap(); // ids are signed 32-bit numbers in the file
        table[line.id] = std::move(line.text);
    });
    return 0;
}
