#pragma once
// Open Financial Exchange statements, in the SGML form (closing tags of values left out) and the
// XML form alike: a scanner of tags and the values that follow them, not a full parser.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "StatementRecord.h"
#include "StatementText.h"

namespace ExportUtils {

struct OfxContent {
    ImportRecords records;
    // The last status aggregate whose severity is ERROR (sign-on or statement reply).
    bool errorStatus = false;
    int64_t statusCode = 0;
    std::u16string statusMessage;
    // An <OFX> element was found; without one the file is no statement at all.
    bool isOfx = false;
    // Transactions delivered, kept in the list or handed on.
    std::size_t recordCount = 0;
    // When set, each record is handed here as it is read instead of being kept in the list.
    std::function<void(ImportTransactionInfo&)> onRecord;
};

// Tags are recognised in upper case only. Transactions are read from the first transaction list
// of every bank statement and from every list of a credit-card statement, each record tagged with
// its statement's own account (BANKACCTFROM or CCACCTFROM; the account a transfer goes to names
// no statement); those of investment statements are left out. A value runs from its tag to the
// next tag or the end of its line, trimmed, with the five standard character entities decoded and
// CDATA taken as it stands. An amount's decimal mark is its last point or comma, as OFX allows
// both; the chosen decimal character decides nothing there.
void ParseOfxText(std::u16string_view text, const StatementOptions& options, OfxContent& content);
void ParseOfxLines(TLineSource& lines, const StatementOptions& options, OfxContent& content);

// An OFX amount: digits, a sign, and the last "." or "," as the decimal mark.
double ParseOfxAmount(std::u16string_view text);

// FileNotFound, Unreadable, TooLarge or BadEncoding as the file gives; NotStatement for a file
// without an OFX element; ErrorResponse for a reply whose status is an error and that holds no
// transaction.
StatementResult ParseOfxFile(const std::filesystem::path& path, const StatementOptions& options,
                             OfxContent& content);

} // namespace ExportUtils
