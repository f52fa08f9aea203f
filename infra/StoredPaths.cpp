/*
 * Translates between paths and the text stored for them. With /d/ as the data folder, /d/a.ini is
 * stored as ../a.ini and resolves to /d/a.ini again.
 */
#include "StoredPaths.h"

#include "TextEncoding.h"

std::filesystem::path PathFromStoredText(std::u16string_view text) {
    std::u16string converted(text);
    for (char16_t& c : converted)
        if (c == u'\\') c = u'/';
    return PathFromText(converted);
}

std::filesystem::path ResolveStoredPath(std::u16string_view text, const std::filesystem::path& dataFolder) {
    if (text.size() >= 3 && text[0] == u'.' && text[1] == u'.' && (text[2] == u'\\' || text[2] == u'/'))
        return dataFolder / PathFromStoredText(text.substr(3));
    return PathFromStoredText(text);
}

std::u16string StoredTextOfPath(const std::filesystem::path& path, const std::filesystem::path& dataFolder) {
    std::string folder = dataFolder.native();
    // The closing slash keeps /data2/x from matching the folder /data. The size test below leaves
    // the folder itself stored in full.
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    const std::string& text = path.native();
    if (!folder.empty() && text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0)
        return u"../" + Utf8ToUtf16(std::string_view(text).substr(folder.size()));
    return Utf8ToUtf16(text);
}
