#pragma once
// Quicken Interchange Format statements: lines that start with a one-character code, records
// closed by "^", sections chosen by "!" headers.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "StatementRecord.h"
#include "StatementText.h"
#include "StatementValues.h"

namespace ExportUtils {

// The value of a QIF payee line that marks an opening balance, carried in the record's Name.
inline constexpr std::u16string_view kOpeningBalanceMarker = u"<OPENING_BALANCE>";

// Records of a section that holds no bank transactions: how many the file had there.
struct QifLeftOut {
    std::u16string section; // as the header names it: "Invst", "Oth A", ...
    std::size_t records = 0;
};

struct QifContent {
    ImportRecords records;
    // The paths named by the file's category list, in file order; the import creates the missing
    // ones only when the user confirms it.
    std::vector<std::u16string> categoryPaths;
    // Investment and other-asset or liability sections: their records are no bank transactions
    // (buys, sells, share counts) and are only counted, per section in file order.
    std::vector<QifLeftOut> leftOut;
    // When set, each record is handed here as it is read instead of being kept in the list.
    std::function<void(ImportTransactionInfo&)> onRecord;
    // Amounts (T, $) that read only with the decimal point, and only with the decimal comma: what
    // the file suggests for the decimal mark.
    std::size_t pointAmounts = 0;
    std::size_t commaAmounts = 0;
    // What the dates (D) say of the order of day and month: the file's suggestion for the date
    // pattern, or the first date the pattern alone decides.
    TDateOrder dateOrder;

    std::size_t LeftOutCount() const {
        std::size_t count = 0;
        for (const QifLeftOut& section : leftOut)
            count += section.records;
        return count;
    }
};

// One record per whole transaction and one per split line, in file order. Transactions are read
// in the bank, cash and card sections and before the first header; the account list names the
// account of the records after it; investment and other-asset sections are counted, every other
// section is skipped.
void ParseQifText(std::u16string_view text, const StatementOptions& options, QifContent& content);
void ParseQifLines(TLineSource& lines, const StatementOptions& options, QifContent& content);

StatementResult ParseQifFile(const std::filesystem::path& path, const StatementOptions& options,
                             QifContent& content);

} // namespace ExportUtils
