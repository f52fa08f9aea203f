// A quote service's reply is outside input: whatever it holds, reading it must not crash, and
// every rate read out of it must be one that may be stored.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RateQuotes.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckRate(double value) {
    Check(value == 0 || (std::isfinite(value) && value > 0 && value <= RateQuotes::kMaximumRate));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const RateQuotes::QuoteLine& line : RateQuotes::ParseQuoteLines(bytes)) {
        CheckRate(line.value);
        Check(line.symbol.find_first_of("\r\n") == std::string::npos);
    }
    CheckRate(RateQuotes::ConverterValue(bytes, "USD", "EUR"));
    const double number = RateQuotes::ReadDownloadedNumber(bytes);
    Check(!std::isnan(number) && number >= 0);
    // Whatever the bytes, an encoded query value holds no delimiter of its own.
    Check(RateQuotes::PercentEncode(bytes).find_first_of("&=#?+ ") == std::string::npos);
    return 0;
}
