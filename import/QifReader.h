#pragma once
// Quicken Interchange Format statements: lines that start with a one-character code, records
// closed by "^", sections chosen by "!" headers.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "StatementRecord.h"

namespace ExportUtils {

// The value of a QIF payee line that marks an opening balance, carried in the record's Name.
inline constexpr std::u16string_view kOpeningBalanceMarker = u"<OPENING_BALANCE>";

struct QifContent {
    ImportRecords records;
    // The paths named by the file's category list, in file order; the import creates the missing
    // ones only when the user confirms it.
    std::vector<std::u16string> categoryPaths;
};

// One record per whole transaction and one per split line, in file order. Transactions are read
// in the bank, cash, card, investment and other-asset sections and before the first header; the
// account list names the account of the records after it, every other section is skipped.
void ParseQifText(std::u16string_view text, const StatementOptions& options, QifContent& content);

StatementResult ParseQifFile(const std::filesystem::path& path, const StatementOptions& options,
                             QifContent& content);

} // namespace ExportUtils
