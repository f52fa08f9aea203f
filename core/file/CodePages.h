#pragma once
// Single-byte code pages of older files, read through the C library's iconv.
#include <optional>
#include <string>
#include <string_view>

// nullopt when the code page is unknown to the system. Bytes the code page does not define become
// U+FFFD.
std::optional<std::u16string> DecodeCodePage(std::string_view bytes, const std::string& codePage);
