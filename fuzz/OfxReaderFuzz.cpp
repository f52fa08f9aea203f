// OFX replies are scanned, not parsed: broken tags, comments, CDATA and entities in any order
// must never crash, and every record must have a finite date and a kind that fits its amount.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "OfxReader.h"
#include "StatementText.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ExportUtils;
    StatementOptions options;
    options.today = 20000;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    if (DecodeStatement(bytes, kEncodingAuto, options.ansiCodePage, text) != StatementResult::Ok) return 0;
    OfxContent content;
    ParseOfxText(text, options, content);
    for (const ImportTransactionInfo& r : content.records) {
        Check(std::isfinite(r.Date));
        Check(r.Kind == (r.Amount >= 0 ? 1 : 0) || (r.Kind == 0 && r.Amount == 0));
        Check(r.SplitGroup == 0 && r.Category.empty());
    }
    return 0;
}
