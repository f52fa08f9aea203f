/*
 * Turns the bytes of a statement file into UTF-16 text, either whole or line by line. Both ways
 * load the file under a size limit and settle the encoding through DetectStatementEncoding: an
 * explicit choice wins, then a byte-order mark, the pattern of zero bytes, and the reading as
 * UTF-8, with the ANSI code page as the last resort. DecodeStatement then converts everything at
 * once, while TStatementLines keeps the raw bytes and decodes one line per Next, unless its code
 * page needs the whole text decoded first. A TStatementLines must be opened before it is read, and
 * opening it again starts afresh.
 */
#include "StatementText.h"

#include <algorithm>
#include <cctype>

#include "FileAccess.h"
#include "TextEncoding.h"

namespace ExportUtils {

StatementResult LoadStatementBytes(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    FileContent content = ReadFileBounded(path, static_cast<std::size_t>(kMaxStatementBytes));
    switch (content.outcome) {
    case ReadOutcome::Read:
        bytes = std::move(content.bytes);
        return StatementResult::Ok;
    case ReadOutcome::Missing:
        return StatementResult::FileNotFound;
    case ReadOutcome::TooLarge:
        return StatementResult::TooLarge;
    case ReadOutcome::Failed:
        break;
    }
    return StatementResult::Unreadable;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string_view WithoutMark(std::string_view bytes, std::string_view mark) {
    return bytes.starts_with(mark) ? bytes.substr(mark.size()) : bytes;
}

} // namespace

namespace {

// How far into a file its encoding is looked for: headers and the first lines are enough.
constexpr std::size_t kEncodingLook = 4096;

// ASCII text in UTF-16 has a zero byte in nearly every pair, on the same side; other text in a
// code page or UTF-8 has none.
int32_t Utf16ByZeroBytes(std::string_view bytes) {
    // "Date" in little-endian UTF-16 is 44 00 61 00 74 00 65 00: four pairs, four odd zeros, no
    // even ones, so 16 >= 4 and 0 <= 4 give kEncodingUtf16Le. A quarter of the pairs is enough,
    // which leaves room for letters beyond ASCII.
    const std::size_t pairs = std::min(bytes.size(), kEncodingLook) / 2;
    if (pairs == 0) return kEncodingAuto;
    std::size_t evenZeros = 0, oddZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == 0;
        oddZeros += bytes[2 * i + 1] == 0;
    }
    if (oddZeros * 4 >= pairs && evenZeros * 8 <= oddZeros) return kEncodingUtf16Le;
    if (evenZeros * 4 >= pairs && oddZeros * 8 <= evenZeros) return kEncodingUtf16Be;
    return kEncodingAuto;
}

// "encoding=\"UTF-8\"", "ENCODING:UTF-8", "CHARSET:UTF-8" and the like among the first bytes.
bool DeclaresUtf8(std::string_view bytes) {
    const std::string head = AsciiUpper(bytes.substr(0, kEncodingLook));
    for (const std::string_view key : {std::string_view("ENCODING"), std::string_view("CHARSET")}) {
        // The search goes on after a key with another value, so "ENCODING:USASCII" followed by
        // "CHARSET:UTF-8" still counts as a declaration.
        for (std::size_t at = head.find(key); at != std::string::npos; at = head.find(key, at + 1)) {
            std::size_t value = at + key.size();
            while (value < head.size() && (head[value] == ' ' || head[value] == '=' || head[value] == ':' ||
                                           head[value] == '"' || head[value] == '\''))
                ++value;
            const std::string_view rest = std::string_view(head).substr(value);
            if (rest.starts_with("UTF-8") || rest.starts_with("UTF8")) return true;
        }
    }
    return false;
}

// The characters beyond ASCII that read as UTF-8, and the bytes beyond ASCII that do not. A
// character cut by the end of the bytes (a file's head) counts as neither.
struct Utf8Reading {
    std::size_t letters = 0;
    std::size_t broken = 0;
};

Utf8Reading ReadAsUtf8(std::string_view bytes) {
    Utf8Reading reading;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Bytes that cannot begin a character (80 to C1, F5 to FF) keep length 0 and count as
        // broken.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        std::size_t k = 1;
        while (length != 0 && k < length && i + k < size && (p[i + k] & 0xC0) == 0x80)
            ++k;
        if (length != 0 && k == length) {
            ++reading.letters;
            i += length;
        } else if (length != 0 && i + k == size) {
            break;
        } else {
            // Only one byte is skipped, so that the next one is judged by itself. In windows-1252
            // "ät" is E4 74: E4 asks for three bytes, 74 does not continue it, so E4 is broken and
            // 74 is then read as ASCII.
            ++reading.broken;
            ++i;
        }
    }
    return reading;
}

} // namespace

// The result is always one of the four concrete encodings, never kEncodingAuto. A value outside
// their range, kEncodingAuto included, starts the detection.
int32_t DetectStatementEncoding(std::string_view bytes, int32_t encoding) {
    if (encoding >= kEncodingAnsi && encoding <= kEncodingUtf8) return encoding;
    if (bytes.starts_with(kUtf8Mark)) return kEncodingUtf8;
    if (bytes.starts_with(kUtf16LeMark)) return kEncodingUtf16Le;
    if (bytes.starts_with(kUtf16BeMark)) return kEncodingUtf16Be;
    if (const int32_t utf16 = Utf16ByZeroBytes(bytes); utf16 != kEncodingAuto) return utf16;
    const Utf8Reading utf8 = ReadAsUtf8(bytes);
    // Valid UTF-8 with letters beyond ASCII: no code page gives such byte runs by chance in a
    // statement. A declaration of UTF-8 stands unless no letter of the file reads so while some do
    // not: then the bank wrote its code page under the declaration.
    if (utf8.letters > 0 && utf8.broken == 0) return kEncodingUtf8;
    // A declared file in pure ASCII has 0 letters and 0 broken bytes and stays UTF-8. With 0
    // letters and 3 broken bytes it goes to the code page, but with 5 letters and 1 broken byte
    // the declaration holds.
    if (DeclaresUtf8(bytes) && (utf8.broken == 0 || utf8.letters > 0)) return kEncodingUtf8;
    return kEncodingAnsi;
}

// Gives the code page named in the file's head, in upper case, or an empty string where none is
// named or the name is NONE or a UTF form. "CHARSET:1252" gives "CP1252" and "CHARSET:8859-1"
// gives "ISO-8859-1". The XML attribute is consulted only when no CHARSET value was found.
std::string DeclaredCodePage(std::string_view bytes) {
    const std::string head = AsciiUpper(bytes.substr(0, kEncodingLook));
    const auto valueAfter = [&head](std::string_view key) -> std::string {
        const std::size_t at = head.find(key);
        if (at == std::string::npos) return {};
        std::size_t from = at + key.size();
        while (from < head.size() && (head[from] == ' ' || head[from] == '"' || head[from] == '\''))
            ++from;
        std::size_t to = from;
        while (to < head.size() &&
               (std::isalnum(static_cast<unsigned char>(head[to])) || head[to] == '-' || head[to] == '_'))
            ++to;
        return head.substr(from, to - from);
    };
    // OFX 1 names a Windows code page by its number.
    std::string value = valueAfter("CHARSET:");
    if (!value.empty() &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "CP" + value;
    if (value.starts_with("8859-")) return "ISO-" + value;
    if (value.empty() && head.starts_with("<?XML")) value = valueAfter("ENCODING=");
    if (value.empty() || value == "NONE" || value.starts_with("UTF")) return {};
    return value;
}

StatementResult DecodeStatement(std::string_view bytes, int32_t encoding, const std::string& ansiCodePage,
                                std::u16string& text) {
    text.clear();
    encoding = DetectStatementEncoding(bytes, encoding);
    switch (encoding) {
    case kEncodingUtf8:
        text = Utf8ToUtf16(WithoutMark(bytes, kUtf8Mark));
        break;
    case kEncodingUtf16Le:
        text = Utf16LeBytesToText(WithoutMark(bytes, kUtf16LeMark));
        break;
    case kEncodingUtf16Be:
        text = Utf16BeBytesToText(WithoutMark(bytes, kUtf16BeMark));
        break;
    default: {
        auto decoded = DecodeCodePage(bytes, ansiCodePage);
        if (!decoded) return StatementResult::BadEncoding;
        text = std::move(*decoded);
    }
    }
    return StatementResult::Ok;
}

// The line is a view into the text, without its line end. CR, LF and CR LF each end one line, so
// "a\r\n\nb\n" gives "a", an empty line and "b"; the line end at the very end adds no further
// line.
bool TLineCursor::Next(std::u16string_view& line) {
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    std::size_t end = start;
    while (end < text_.size() && text_[end] != u'\r' && text_[end] != u'\n')
        ++end;
    line = text_.substr(start, end - start);
    at_ = end;
    if (at_ < text_.size()) {
        if (text_[at_] == u'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == u'\n') ++at_;
        ++at_;
    }
    return true;
}

std::vector<std::u16string_view> SplitStatementLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    TLineCursor cursor(text);
    for (std::u16string_view line; cursor.Next(line);)
        lines.push_back(line);
    return lines;
}

// Counts marks that do not overlap: "aa" is found once in "aaa". The mark must not be empty,
// because the search moves on by its length.
std::size_t CountMarks(std::u16string_view text, std::u16string_view mark) {
    std::size_t count = 0;
    for (std::size_t at = text.find(mark); at != std::u16string_view::npos;
         at = text.find(mark, at + mark.size()))
        ++count;
    return count;
}

std::u16string UpperAscii(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    return upper;
}

// Strips blanks and all control characters from both ends by narrowing the view. A no-break space
// (U+00A0) lies above the blank and stays.
std::u16string_view TrimControls(std::u16string_view text) {
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

StatementResult LoadStatementText(const std::filesystem::path& path, int32_t encoding,
                                  const std::string& ansiCodePage, std::u16string& text) {
    std::string bytes;
    if (const auto loaded = LoadStatementBytes(path, bytes); loaded != StatementResult::Ok) return loaded;
    return DecodeStatement(bytes, encoding, ansiCodePage, text);
}

namespace {

// A code page of one byte a character decodes every byte alone: each byte followed by a letter,
// and each followed by a byte that would trail a lead byte, gives two characters.
bool SingleByteTable(const std::string& codePage, char16_t (&table)[256]) {
    for (const char follower : {'A', '\xA1'}) {
        std::string probe;
        probe.reserve(512);
        for (int b = 0; b < 256; ++b) {
            probe.push_back(static_cast<char>(b));
            probe.push_back(follower);
        }
        const auto decoded = DecodeCodePage(probe, codePage);
        // The probe holds 256 pairs, so any other count than 512 means that some bytes were joined
        // or dropped. The table may be partly filled by then, which is why the caller uses it only
        // on true.
        if (!decoded || decoded->size() != 512) return false;
        for (std::size_t b = 0; b < 256; ++b)
            table[b] = (*decoded)[2 * b];
    }
    return true;
}

} // namespace

StatementResult TStatementLines::Open(std::string bytes, int32_t encoding, const std::string& ansiCodePage) {
    // The bytes move into the member first, so that the view OpenView keeps points at storage that
    // outlasts this call.
    owned_ = std::move(bytes);
    return OpenView(owned_, encoding, ansiCodePage);
}

// Searches all the raw bytes, wherever Next has got to, and counts overlapping finds as well. A
// result of 0 can also mean that the bytes cannot be searched: in UTF-16, or once the whole text
// has been decoded.
std::size_t TStatementLines::CountAscii(std::string_view needle) const {
    if (wholeLines_ || needle.empty() || (encoding_ != kEncodingUtf8 && encoding_ != kEncodingAnsi)) return 0;
    std::size_t count = 0;
    for (std::size_t at = bytes_.find(needle); at != std::string_view::npos; at = bytes_.find(needle, at + 1))
        ++count;
    return count;
}

StatementResult TStatementLines::OpenView(std::string_view bytes, int32_t encoding,
                                          const std::string& ansiCodePage) {
    bytes_ = bytes;
    at_ = 0;
    whole_.clear();
    wholeLines_.reset();
    byTable_ = false;
    encoding_ = DetectStatementEncoding(bytes_, encoding);
    std::string_view mark;
    switch (encoding_) {
    case kEncodingUtf8:
        mark = kUtf8Mark;
        break;
    case kEncodingUtf16Le:
        mark = kUtf16LeMark;
        break;
    case kEncodingUtf16Be:
        mark = kUtf16BeMark;
        break;
    default:
        if (SingleByteTable(ansiCodePage, table_)) {
            byTable_ = true;
        } else {
            auto decoded = DecodeCodePage(bytes_, ansiCodePage);
            if (!decoded) return StatementResult::BadEncoding;
            whole_ = std::move(*decoded);
            // The view is dropped before the storage it may point to. The swap gives the raw
            // bytes' memory back, which clear need not do, so a large file is not held twice.
            bytes_ = {};
            std::string().swap(owned_);
            wholeLines_ = std::make_unique<TLineCursor>(whole_);
        }
    }
    if (!mark.empty() && bytes_.starts_with(mark)) at_ = mark.size();
    return StatementResult::Ok;
}

// Except for text decoded whole, the line is a view of line_, which the next call overwrites: a
// caller that keeps a line must copy it.
bool TStatementLines::Next(std::u16string_view& line) {
    if (wholeLines_) return wholeLines_->Next(line);
    const std::size_t size = bytes_.size();
    if (at_ >= size) return false;
    const char* data = bytes_.data();
    line_.clear();
    if (encoding_ == kEncodingUtf16Le || encoding_ == kEncodingUtf16Be) {
        if (at_ + 1 >= size) { // an odd last byte is no character, and no line
            at_ = size;
            return false;
        }
        const bool little = encoding_ == kEncodingUtf16Le;
        std::size_t i = at_;
        // Line ends are looked for in whole units, not in bytes: U+010A is stored as 0A 01 in
        // little-endian order, and its 0A must not end the line.
        for (; i + 1 < size; i += 2) {
            const auto a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
            const auto unit = static_cast<char16_t>(little ? (a | b << 8) : (a << 8 | b));
            if (unit == u'\r' || unit == u'\n') break;
            line_.push_back(unit);
        }
        if (i + 1 >= size) {
            at_ = size; // an odd last byte is no character
        } else {
            const auto unitAt = [&](std::size_t k) {
                const auto a = static_cast<unsigned char>(data[k]),
                           b = static_cast<unsigned char>(data[k + 1]);
                return static_cast<char16_t>(little ? (a | b << 8) : (a << 8 | b));
            };
            const bool cr = unitAt(i) == u'\r';
            i += 2;
            if (cr && i + 1 < size && unitAt(i) == u'\n') i += 2;
            at_ = i;
        }
        line = line_;
        return true;
    }
    std::size_t end = at_;
    bool ascii = true;
    for (; end < size; ++end) {
        const char c = data[end];
        // Raw bytes can be tested here, as a character beyond ASCII has no byte below 80 in UTF-8,
        // and in a table code page each byte is a character.
        if (c == '\r' || c == '\n') break;
        ascii &= static_cast<unsigned char>(c) < 0x80;
    }
    const std::string_view bytes(data + at_, end - at_);
    if (byTable_) {
        line_.resize(bytes.size());
        // The unsigned cast keeps bytes from 80 up from becoming negative indexes where char is
        // signed.
        for (std::size_t k = 0; k < bytes.size(); ++k)
            line_[k] = table_[static_cast<unsigned char>(bytes[k])];
    } else if (ascii) {
        line_.assign(bytes.begin(), bytes.end());
    } else {
        line_ = Utf8ToUtf16(bytes);
    }
    at_ = end;
    if (at_ < size) {
        if (data[at_] == '\r' && at_ + 1 < size && data[at_ + 1] == '\n') ++at_;
        ++at_;
    }
    line = line_;
    return true;
}

StatementResult OpenStatementLines(const std::filesystem::path& path, int32_t encoding,
                                   const std::string& ansiCodePage, TStatementLines& lines) {
    std::string bytes;
    if (const auto loaded = LoadStatementBytes(path, bytes); loaded != StatementResult::Ok) return loaded;
    return lines.Open(std::move(bytes), encoding, ansiCodePage);
}

} // namespace ExportUtils
