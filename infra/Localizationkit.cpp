/*
 * Keeps one language table for the whole program and looks texts up in it. LoadLanguage drops the
 * current kit and builds a new one, whose constructor reads, decodes and stores the file's lines;
 * Translate then asks that kit. When loading fails the kit still exists with no texts, so lookups
 * return their fallbacks and record them as missing until UnloadLanguage writes or discards them.
 */
#include "Localizationkit.h"

#include <memory>
#include <string>

#include "FileAccess.h"
#include "LanguageFile.h"
#include "Logger.h"
#include "Settingsstorage.h"
#include "ShellHooks.h"
#include "TextEncoding.h"

namespace Localization {

namespace {

std::u16string Decimal(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    // The digits are plain ASCII, so widening each char gives the right UTF-16 unit.
    return std::u16string(digits.begin(), digits.end());
}

void ReportReadFailure(const std::u16string& message) {
    LogError(u"[LocalizationKit] " + message);
    ShowPlainMessage(message);
}

} // namespace

CLocalizationKit::CLocalizationKit(const std::filesystem::path& path, const std::string& ansiCodePage) {
    LogInfo(u"LocalizationKit v1.0 initialized");
    Load(path, ansiCodePage);
}

CLocalizationKit::~CLocalizationKit() {
    LogInfo(u"LocalizationKit uninitialized");
}

void CLocalizationKit::Load(const std::filesystem::path& path, const std::string& ansiCodePage) {
    const FileContent content = ReadFileBounded(path, kMaxFileBytes);
    switch (content.outcome) {
    case ReadOutcome::Missing:
        return;
    case ReadOutcome::TooLarge:
        ReportReadFailure(u"The language file is too large: " + TextFromPath(path));
        return;
    case ReadOutcome::Failed:
        ReportReadFailure(u"The language file cannot be read: " + TextFromPath(path));
        return;
    case ReadOutcome::Read:
        break;
    }
    const auto text = DecodeLanguageFile(content.bytes, ansiCodePage);
    if (!text) {
        ReportReadFailure(u"The code page of the language file is unknown: " + Utf8ToUtf16(ansiCodePage));
        return;
    }
    ForEachLanguageLine(*text, [this](std::size_t lineIndex, LanguageLine line) {
        auto [slot, added] = texts_.try_emplace(line.id);
        if (!added)
            LogError(u"[LocKit] Duplicate ID = " + Decimal(line.id) + u" in string " + Decimal(lineIndex));
        // The assignment runs for duplicates as well, so the last line with an id wins. Lines
        // without a valid number share id 0 and are logged as duplicates from the second one on.
        slot->second = std::move(line.text);
    });
}

std::u16string CLocalizationKit::GetString(std::uint32_t id, std::u16string_view fallback) {
    // An entry whose text is empty still counts as found, and the fallback is not used.
    if (const auto found = texts_.find(id); found != texts_.end()) return found->second;
    if (!fallback.empty()) missingTexts_[id] = std::u16string(fallback);
    return std::u16string(fallback);
}

bool CLocalizationKit::SaveMissingStrings(const std::filesystem::path& path) const {
    // Written as the bytes FF FE, this mark lets DecodeLanguageFile recognize the saved file as
    // UTF-16 LE.
    std::u16string text = u"\xFEFF";
    for (const auto& [id, missing] : missingTexts_)
        text += Decimal(id) + u" = " + missing + u"\n";
    return ReplaceFileAtomically(path, TextToUtf16LeBytes(text));
}

} // namespace Localization

namespace {

std::unique_ptr<Localization::CLocalizationKit>& CurrentKit() {
    static std::unique_ptr<Localization::CLocalizationKit> kit;
    return kit;
}

} // namespace

void LoadLanguage(const std::filesystem::path& path) {
    // The empty path means the old kit's missing texts are discarded; call UnloadLanguage with a
    // path beforehand to keep them.
    UnloadLanguage({});
    CurrentKit() = std::make_unique<Localization::CLocalizationKit>(path, GetSettings()->GetAnsiCodePage());
}

std::u16string Translate(std::uint32_t id, std::u16string_view fallback) {
    auto& kit = CurrentKit();
    return kit ? kit->GetString(id, fallback) : std::u16string(fallback);
}

void UnloadLanguage(const std::filesystem::path& path) {
    auto& kit = CurrentKit();
    if (!kit) return;
    // Saving must come before the reset, which destroys the recorded texts.
    if (!path.empty()) kit->SaveMissingStrings(path);
    kit.reset();
}

// The kit stays owned here; the pointer is null without a loaded language and dangles after the
// next LoadLanguage or UnloadLanguage.
Localization::CLocalizationKit* GetLocalizationKit() {
    return CurrentKit().get();
}
