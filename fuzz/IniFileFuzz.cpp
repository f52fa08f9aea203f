// The settings file may be edited by hand or damaged: parsing it must never crash, reading it
// back must be stable, and a write must read back as written without touching other keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "IniDocument.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument document = IniDocument::Parse(bytes);
    const std::string once = document.Serialize();
    Check(IniDocument::Parse(once).Serialize() == once);

    const auto mainFont = document.Find("Main", "FontSize");
    const std::string value(bytes.substr(0, 16));
    if (document.Set("Fuzz", "Key", value)) {
        Check(IniDocument::IsWritableValue(value));
        const IniDocument reread = IniDocument::Parse(document.Serialize());
        Check(reread.Find("fuzz", "KEY") == value);
        Check(reread.Find("Main", "FontSize") == mainFont);
    } else {
        Check(!IniDocument::IsWritableValue(value));
    }
    return 0;
}
