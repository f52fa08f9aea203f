#pragma once
// Texts of the user interface in the user's language. Every visible text is fetched as
// Translate(id, English text); the texts of other languages come from a language file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Localization {

class CLocalizationKit {
public:
    // Language files are a few hundred kilobytes; a larger one is refused rather than loaded.
    inline static constexpr std::size_t kMaxFileBytes = 8u << 20;

    // A missing file gives an empty table; a file that cannot be read is reported to the user.
    CLocalizationKit(const std::filesystem::path& path, const std::string& ansiCodePage);
    ~CLocalizationKit();
    CLocalizationKit(const CLocalizationKit&) = delete;
    CLocalizationKit& operator=(const CLocalizationKit&) = delete;

    // The loaded text; otherwise the fallback, which is remembered as missing when not empty.
    std::u16string GetString(std::uint32_t id, std::u16string_view fallback);
    // One "id = text" line a missing text, UTF-16 LE with a byte-order mark.
    bool SaveMissingStrings(const std::filesystem::path& path) const;

    const std::map<std::uint32_t, std::u16string>& Texts() const { return texts_; }
    const std::map<std::uint32_t, std::u16string>& MissingTexts() const { return missingTexts_; }

private:
    void Load(const std::filesystem::path& path, const std::string& ansiCodePage);

    std::map<std::uint32_t, std::u16string> texts_;
    std::map<std::uint32_t, std::u16string> missingTexts_;
};

} // namespace Localization

// Replaces the current language by the file's (the code page comes from the settings).
void LoadLanguage(const std::filesystem::path& path);
// Without a loaded language: the fallback.
std::u16string Translate(std::uint32_t id, std::u16string_view fallback);
// With a non-empty path the missing texts are written there first.
void UnloadLanguage(const std::filesystem::path& path);
Localization::CLocalizationKit* GetLocalizationKit();
