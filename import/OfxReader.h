#pragma once
// Open Financial Exchange statements, in the SGML form (closing tags of values left out) and the
// XML form alike: a scanner of tags and the values that follow them, not a full parser.
#include <filesystem>
#include <string>
#include <string_view>

#include "StatementRecord.h"

namespace ExportUtils {

struct OfxContent {
    ImportRecords records;
    // The last status aggregate whose severity is ERROR (sign-on or statement reply).
    bool errorStatus = false;
    int64_t statusCode = 0;
    std::u16string statusMessage;
    // An <OFX> element was found; without one the file is no statement at all.
    bool isOfx = false;
};

// Tags are recognised in upper case only. Transactions are read from the first transaction list
// of a bank statement and from every list of a credit-card statement; those of investment
// statements are left out. A value runs from its tag to the next tag or the end of its line,
// trimmed, with the five standard character entities decoded and CDATA taken as it stands.
void ParseOfxText(std::u16string_view text, const StatementOptions& options, OfxContent& content);

// FileNotFound, Unreadable, TooLarge or BadEncoding as the file gives; NotStatement for a file
// without an OFX element; ErrorResponse for a reply whose status is an error and that holds no
// transaction.
StatementResult ParseOfxFile(const std::filesystem::path& path, const StatementOptions& options,
                             OfxContent& content);

} // namespace ExportUtils
