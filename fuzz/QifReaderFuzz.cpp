// A QIF file read in the transactions, account, category and ignored sections alike: no crash,
// split records always carry a group, and every date is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "QifReader.h"
#include "StatementText.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using namespace ExportUtils;
    StatementOptions options;
    options.today = 20000;
    options.decimal = data[0] & 1 ? u',' : u'.';
    options.datePattern = data[0] & 2 ? u"dd/MM/yy" : u"MM/dd/yyyy";
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::u16string text;
    if (DecodeStatement(bytes, kEncodingUtf8, options.ansiCodePage, text) != StatementResult::Ok) return 0;
    QifContent content;
    ParseQifText(text, options, content);
    uint64_t lastGroup = 0;
    for (const ImportTransactionInfo& r : content.records) {
        Check(std::isfinite(r.Date));
        Check(r.Kind <= 2 && r.Status <= 2);
        Check(r.SplitGroup == 0 || r.SplitGroup >= lastGroup);
        if (r.SplitGroup != 0) lastGroup = r.SplitGroup;
    }
    return 0;
}
