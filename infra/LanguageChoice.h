#pragma once
// Which language file fits the system's language. Language ids are the 16-bit ids the language
// table is keyed by (primary language in the low ten bits, sub-language above).
#include <cstdint>
#include <filesystem>
#include <string_view>

// The id of a POSIX locale name such as "de_AT.UTF-8" or "sr_RS@latin"; 0 for "C", "POSIX" and
// languages that have no language file.
std::uint16_t LanguageIdFromLocaleName(std::string_view localeName);

// The user-interface language from the locale environment (LC_ALL, LC_MESSAGES, LANG).
std::uint16_t GetUILanguageId();

// The language file for a language id, relative to the program folder ("Lang/English.txt" for
// every id without a file of its own).
std::filesystem::path LanguageFileForId(std::uint16_t languageId);
