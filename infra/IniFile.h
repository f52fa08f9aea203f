#pragma once
// An INI file that is read afresh on every read and rewritten on every write, so that what one
// part of the program writes is in the file at once and visible to every later read. UTF-8.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "IniDocument.h"

class IniFile {
public:
    // A settings file is small; anything larger is treated as damaged rather than loaded.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    // An empty path gives a file that lives in memory only.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The fallback also when the value is not a whole decimal number within 32 bits.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;

    // False when the text cannot be stored as one line, or when the file cannot be read or written;
    // the file is then left as it was.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

private:
    std::optional<IniDocument> Load() const;

    std::filesystem::path path_;
    IniDocument memory_; // the content when there is no path
};

std::optional<std::int32_t> ParseIniInteger(std::string_view text);
