#pragma once
// Language files: one entry a line, the numeric id, an optional "=", and the text, optionally in
// double quotes; lines starting with ";" are comments. The byte-order mark names the encoding
// (UTF-8, UTF-16 LE or BE); without one the file is in the legacy code page.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct LanguageLine {
    std::uint32_t id = 0;
    std::u16string text;
};

// Nullopt for empty and comment lines. A line without a valid leading number gives id 0.
std::optional<LanguageLine> ParseLanguageLine(std::u16string_view line);

// Nullopt when the file has no byte-order mark and the code page is unknown to the system.
std::optional<std::u16string> DecodeLanguageFile(std::string_view bytes, const std::string& ansiCodePage);

// Each entry line in order, with its index among all lines counted from 0.
void ForEachLanguageLine(std::u16string_view text,
                         const std::function<void(std::size_t lineIndex, LanguageLine line)>& visit);

bool IsUnicodeDecimalDigit(char16_t c);
