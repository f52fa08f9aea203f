#include "IniFile.h"

#include <charconv>

#include "FileAccess.h"

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<IniDocument> IniFile::Load() const {
    if (path_.empty()) return memory_;
    const FileContent content = ReadFileBounded(path_, kMaxFileBytes);
    switch (content.outcome) {
    case ReadOutcome::Read:
        return IniDocument::Parse(content.bytes);
    case ReadOutcome::Missing:
        return IniDocument{};
    case ReadOutcome::TooLarge:
    case ReadOutcome::Failed:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const {
    const auto document = Load();
    if (!document) return std::nullopt;
    return document->Find(section, key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto value = ReadValue(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const auto value = ReadValue(section, key);
    if (!value) return fallback;
    return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Read first: the file may have changed since our last write, and a file that cannot be read
    // must not be overwritten with only this one key.
    auto document = Load();
    if (!document) return false;
    // Windows store what they just read back when they attach; rewriting an unchanged file would
    // cost a flush to disk each time.
    if (document->Find(section, key) == value) return true;
    if (!document->Set(section, key, value)) return false;
    if (path_.empty()) {
        memory_ = std::move(*document);
        return true;
    }
    return ReplaceFileAtomically(path_, document->Serialize());
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
