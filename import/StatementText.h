#pragma once
// Reading a statement file into text: the size bound, the encoding by code or byte-order mark, and
// the cutting into lines (CR LF, LF or CR).
#include <filesystem>
#include <memory>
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

// The encoding a statement is read in. A chosen encoding (1 to 4) stands. Otherwise, in this
// order: a byte-order mark; UTF-16 without one, told by its zero bytes (ASCII text in UTF-16 has
// one in every pair); bytes that are valid UTF-8 and hold non-ASCII letters; a header that
// declares UTF-8 (an XML declaration, OFX 1's ENCODING or CHARSET line), unless bytes beyond
// ASCII are there and none of them reads as UTF-8; else the code page.
int32_t DetectStatementEncoding(std::string_view bytes, int32_t encoding);

// The single-byte code page a statement's header declares for itself: OFX 1's "CHARSET:1252"
// ("CP1252"), "CHARSET:ISO-8859-1", or an XML declaration's encoding other than UTF-8 and UTF-16.
// Empty when the header declares none (or "NONE").
std::string DeclaredCodePage(std::string_view bytes);

// Cuts at CR LF, LF or CR; a final line ending gives no empty line after it.
std::vector<std::u16string_view> SplitStatementLines(std::u16string_view text);

// Lines handed out one at a time; the readers take them from decoded text or straight from a
// file's bytes.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    // The view stays valid until the next call.
    virtual bool Next(std::u16string_view& line) = 0;
    // Where the next line starts, to come back to it with Rewind; and the whole, in the same unit.
    virtual std::size_t Position() const = 0;
    virtual void Rewind(std::size_t position) = 0;
    virtual std::size_t Extent() const = 0;
};

// The lines of a decoded text, so that a large statement needs no list of its lines.
class TLineCursor final : public TLineSource {
public:
    explicit TLineCursor(std::u16string_view text) : text_(text) {}
    bool Next(std::u16string_view& line) override;
    std::size_t Position() const override { return at_; }
    void Rewind(std::size_t position) override { at_ = position; }
    std::size_t Extent() const override { return text_.size(); }
    bool AtEnd() const { return at_ >= text_.size(); }

private:
    std::u16string_view text_;
    std::size_t at_ = 0;
};

// The lines of a file's bytes, each decoded when it is asked for: a statement then takes the
// memory of its bytes and of one line, not of its whole text in UTF-16 beside them. Code pages of
// more than one byte a character are decoded whole first.
class TStatementLines final : public TLineSource {
public:
    // Takes the bytes; BadEncoding when the code page is unknown to the system.
    StatementResult Open(std::string bytes, int32_t encoding, const std::string& ansiCodePage);
    // Reads bytes that the caller keeps alive while the lines are read.
    StatementResult OpenView(std::string_view bytes, int32_t encoding, const std::string& ansiCodePage);
    bool Next(std::u16string_view& line) override;
    std::size_t Position() const override { return wholeLines_ ? wholeLines_->Position() : at_; }
    void Rewind(std::size_t position) override {
        if (wholeLines_)
            wholeLines_->Rewind(position);
        else
            at_ = position;
    }
    std::size_t Extent() const override { return Size(); }
    int32_t Encoding() const { return encoding_; }
    // How often the text holds an ASCII needle, for the room a reader reserves; 0 when the encoding
    // is not one byte a character for ASCII.
    std::size_t CountAscii(std::string_view needle) const;
    std::size_t Size() const { return wholeLines_ ? whole_.size() : bytes_.size(); }

private:
    std::string owned_;
    std::string_view bytes_;
    std::size_t at_ = 0;
    int32_t encoding_ = kEncodingAnsi;
    bool byTable_ = false;
    char16_t table_[256] = {};
    std::u16string whole_; // a multi-byte code page, decoded at once
    std::unique_ptr<TLineCursor> wholeLines_;
    std::u16string line_;
};

// Opens a statement file for reading line by line.
StatementResult OpenStatementLines(const std::filesystem::path& path, int32_t encoding,
                                   const std::string& ansiCodePage, TStatementLines& lines);

// The text with its ASCII letters upper-cased: codes, tags and headers of statement files.
std::u16string UpperAscii(std::u16string_view text);

// Blanks and control characters (code 32 or below) removed at both ends.
std::u16string_view TrimControls(std::u16string_view text);

// Room to reserve for records counted by a quick look at the text: the count, but never more than
// a record per 32 characters, so text that looks like many records and holds none cannot claim
// much memory; a statement of unusually short records grows the list as it goes.
inline std::size_t RecordsToReserve(std::size_t counted, std::size_t textSize) {
    return counted < textSize / 32 ? counted : textSize / 32;
}

// How often a mark (a record's closing tag or line) stands in a text.
std::size_t CountMarks(std::u16string_view text, std::u16string_view mark);

// Empties the records and takes room for the count a quick look at the text gave, at once: growing
// a list of large records moves it and takes half as much memory again.
inline void ReserveRecords(ImportRecords& records, std::size_t counted, std::size_t textSize) {
    records.clear();
    records.reserve(RecordsToReserve(counted, textSize));
}

// Decimal field of the options when the user gives none.
inline char16_t DecimalOrPoint(char16_t decimal) {
    return decimal ? decimal : u'.';
}

} // namespace ExportUtils
