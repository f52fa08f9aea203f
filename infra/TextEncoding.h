#pragma once
// Conversions between the UTF-16 texts of the program, UTF-8 files and paths, and the legacy
// single-byte code pages that old language files use.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "CodePages.h"

// Malformed sequences become U+FFFD rather than being dropped, so a damaged file stays visible.
std::u16string Utf8ToUtf16(std::string_view text);
// A code point, as one unit or a surrogate pair; the caller gives a valid one (not a surrogate,
// not above U+10FFFF).
void AppendUtf16(std::u16string& out, char32_t c);
std::string Utf16ToUtf8(std::u16string_view text);

// Odd trailing bytes are ignored.
std::u16string Utf16LeBytesToText(std::string_view bytes);
std::u16string Utf16BeBytesToText(std::string_view bytes);
std::string TextToUtf16LeBytes(std::u16string_view text);

std::filesystem::path PathFromText(std::u16string_view text);
std::u16string TextFromPath(const std::filesystem::path& path);

// ASCII letters only: keys, sections and language words of the program are ASCII.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
