#pragma once
// The built-in currency table: 169 rows of an ISO 4217 code and an English name. Every new data
// base takes its currencies from it, and older files are brought up to it. Row r has the fixed
// currency id 100000 + r.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Currency.h"

namespace tavix {

struct TBuiltInCurrency {
    std::u16string_view code;
    std::u16string_view name;
};

constexpr int kMainCurrencyCount = 65;     // rows 0 to 64
constexpr int kFurtherCurrencyCount = 104; // rows 65 to 168
constexpr int kBuiltInCurrencyCount = kMainCurrencyCount + kFurtherCurrencyCount;
constexpr uint64_t kBuiltInCurrencyIdBase = 100000;
constexpr uint64_t kUsDollarId = kBuiltInCurrencyIdBase;

// The row, 0 to 168; an empty row outside.
TBuiltInCurrency BuiltInCurrency(int row);
constexpr uint64_t BuiltInCurrencyId(int row) {
    return kBuiltInCurrencyIdBase + static_cast<uint64_t>(row);
}

// A new currency of the row: its name, its code as symbol and ISO code, marked built-in.
std::unique_ptr<TCurrency> MakeBuiltInCurrency(int row, bool shown, bool updateRate);

} // namespace tavix
