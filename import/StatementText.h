#pragma once
// Reading a statement file into text: the size bound, the encoding by code or byte-order mark, and
// the cutting into lines (CR LF, LF or CR).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "StatementRecord.h"

namespace ExportUtils {

// The whole file's bytes; FileNotFound, Unreadable or TooLarge leave the bytes empty.
StatementResult LoadStatementBytes(const std::filesystem::path& path, std::string& bytes);

// Decodes by the encoding code; a byte-order mark of the chosen (or detected) encoding is skipped.
StatementResult DecodeStatement(std::string_view bytes, int32_t encoding, const std::string& ansiCodePage,
                                std::u16string& text);

// Cuts at CR LF, LF or CR; a final line ending gives no empty line after it.
std::vector<std::u16string_view> SplitStatementLines(std::u16string_view text);

// Blanks and control characters (code 32 or below) removed at both ends.
std::u16string_view TrimControls(std::u16string_view text);

// Decimal field of the options when the user gives none.
inline char16_t DecimalOrPoint(char16_t decimal) {
    return decimal ? decimal : u'.';
}

} // namespace ExportUtils
