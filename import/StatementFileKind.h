#pragma once
// Which importer a file goes to: by what its first bytes hold, then by its extension, and only
// then by the filter the user chose in the file dialog, which says nothing about the file.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ExportUtils {

enum class StatementFileKind : uint8_t {
    DataBase, // a data-base file: merged, never read as text
    Qif,
    Ofx,
    Csv,
    Text,
    Binary, // neither a data base nor text: no importer reads it
};

// How many first bytes the kind is told by.
inline constexpr std::size_t kFileKindHead = 4096;

// By content: the data-base signature; an OFX header or element; a QIF header line ("!Type:",
// "!Account", "!Option", "!Clear"); binary bytes (a zero byte or other control characters outside
// UTF-16 text). Then by the extension, lower-case without its dot (lgd, qif, ofx or qfx, csv,
// txt). A text file named for neither goes by the chosen kind, the text import standing for the
// data-base filter.
StatementFileKind StatementFileKindOf(std::string_view head, std::string_view extension,
                                      StatementFileKind chosen);

// The same for a file on disk; a file that cannot be read goes by its extension and the choice,
// and its importer then says why it cannot be read.
StatementFileKind StatementFileKindOf(const std::filesystem::path& file, StatementFileKind chosen);

} // namespace ExportUtils
