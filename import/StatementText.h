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

// The file read and decoded at once; the raw bytes are let go before the caller parses.
StatementResult LoadStatementText(const std::filesystem::path& path, int32_t encoding,
                                  const std::string& ansiCodePage, std::u16string& text);

// Cuts at CR LF, LF or CR; a final line ending gives no empty line after it.
std::vector<std::u16string_view> SplitStatementLines(std::u16string_view text);

// The same lines one at a time, so that a large statement needs no list of its lines.
class TLineCursor {
public:
    explicit TLineCursor(std::u16string_view text) : text_(text) {}
    bool Next(std::u16string_view& line);
    bool AtEnd() const { return at_ >= text_.size(); }

private:
    std::u16string_view text_;
    std::size_t at_ = 0;
};

// Blanks and control characters (code 32 or below) removed at both ends.
std::u16string_view TrimControls(std::u16string_view text);

// Room to reserve for records counted by a quick look at the text: the count, but never more than
// a record per 32 characters, so text that looks like many records and holds none cannot claim
// much memory; a statement of unusually short records grows the list as it goes.
inline std::size_t RecordsToReserve(std::size_t counted, std::size_t textSize) {
    return counted < textSize / 32 ? counted : textSize / 32;
}

// Decimal field of the options when the user gives none.
inline char16_t DecimalOrPoint(char16_t decimal) {
    return decimal ? decimal : u'.';
}

} // namespace ExportUtils
