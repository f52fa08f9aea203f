/*
 * Decodes the bytes of a language file and splits the text into entries of id and text.
 * DecodeLanguageFile comes first and yields UTF-16, which ForEachLanguageLine cuts into lines;
 * ParseLanguageLine then reads each one, and the visitor receives those that hold an entry.
 */
#include "LanguageFile.h"

#include "TextEncoding.h"

namespace {

// The zero of every block of ten decimal digits in the Basic Multilingual Plane.
constexpr char16_t kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
    0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

std::optional<int> DigitValue(char16_t c) {
    // The value is the distance from the block's zero, so U+0663 gives 3 from the block at U+0660.
    for (char16_t zero : kDigitZeros)
        if (c >= zero && c < zero + 10) return c - zero;
    return std::nullopt;
}

// Blanks and control characters, as the trimming of language lines counts them.
bool IsTrimmed(char16_t c) {
    return c <= u' ';
}

std::u16string_view TrimLeft(std::u16string_view text) {
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    return text;
}

std::u16string_view Trim(std::u16string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool IsUnicodeDecimalDigit(char16_t c) {
    return DigitValue(c).has_value();
}

std::optional<LanguageLine> ParseLanguageLine(std::u16string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == u';') return std::nullopt;
    std::size_t runLength = 0;
    std::int64_t value = 0;
    bool valid = true;
    while (runLength < line.size()) {
        const auto digit = DigitValue(line[runLength]);
        if (!digit) break;
        // Ids are signed 32-bit numbers in the file; a longer run is no valid id.
        if (valid) {
            value = value * 10 + *digit;
            // The check after each digit keeps value far from the 64-bit limit. An overlong run is
            // still consumed to its end, so its digits do not become part of the text.
            valid = value <= 0x7FFFFFFF;
        }
        ++runLength;
    }
    LanguageLine entry;
    entry.id = runLength > 0 && valid ? static_cast<std::uint32_t>(value) : 0;
    std::u16string_view text = TrimLeft(line.substr(runLength));
    if (!text.empty() && text.front() == u'=') text = TrimLeft(text.substr(1));
    // The two quotes are removed independently, and blanks inside them stay: 12 = " Open " gives
    // id 12 and the text with both its blanks.
    if (!text.empty() && text.front() == u'"') text.remove_prefix(1);
    if (!text.empty() && text.back() == u'"') text.remove_suffix(1);
    entry.text = std::u16string(text);
    return entry;
}

std::optional<std::u16string> DecodeLanguageFile(std::string_view bytes, const std::string& ansiCodePage) {
    // The mark is cut off before decoding; left in, it would become the first character of the
    // first line and hide that line's id.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToUtf16(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16LeBytesToText(bytes.substr(2));
    if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16BeBytesToText(bytes.substr(2));
    return DecodeCodePage(bytes, ansiCodePage);
}

void ForEachLanguageLine(std::u16string_view text,
                         const std::function<void(std::size_t lineIndex, LanguageLine line)>& visit) {
    std::size_t index = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (auto entry = ParseLanguageLine(text.substr(start, end - start))) visit(index, std::move(*entry));
        // Blank and comment lines advance the index too, so it matches the line's position in the
        // file.
        ++index;
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
}
