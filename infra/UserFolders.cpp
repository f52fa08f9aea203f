/*
 * Works out the documents and settings folders from the environment and, for documents, from
 * user-dirs.dirs. An empty string or path means that a source gave nothing, and the caller then
 * tries the next one. ConfigHome serves both getters, as the settings folder itself and as the
 * place of user-dirs.dirs. The variables are read anew at each call.
 */
#include "UserFolders.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "FileAccess.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::filesystem::path WithoutTrailingSeparator(std::filesystem::path path) {
    std::string text = path.string();
    // The size test keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::filesystem::path ConfigHome(const std::string& home) {
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    // The XDG rules ignore relative values.
    if (!configHome.empty() && configHome.front() == '/') return configHome;
    if (home.empty()) return {};
    return std::filesystem::path(home) / ".config";
}

// The line XDG_DOCUMENTS_DIR="$HOME/Documents" of user-dirs.dirs, with $HOME expanded.
std::string DocumentsFromUserDirs(const std::filesystem::path& configHome, const std::string& home) {
    if (configHome.empty()) return {};
    const FileContent content = ReadFileBounded(configHome / "user-dirs.dirs", 64 * 1024);
    if (content.outcome != ReadOutcome::Read) return {};
    // `rest` and `line` are views into content.bytes, so `content` has to stay alive and unchanged
    // throughout the loop.
    std::string_view rest = content.bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline is still examined; `rest` is then empty and the loop ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
        // The key must start the line, so lines commented out with # are passed over. The first
        // match decides: if its value is unusable, the result is empty and later lines aren't
        // tried.
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        const auto close = line.find('"');
        if (close == std::string_view::npos) return {};
        line = line.substr(0, close);
        // With /home/u as home, $HOME/Papers gives /home/u/Papers. Any other value must be
        // absolute.
        if (line.substr(0, 5) == "$HOME")
            return home.empty() ? std::string() : home + std::string(line.substr(5));
        return line.empty() || line.front() != '/' ? std::string() : std::string(line);
    }
    return {};
}

} // namespace

std::filesystem::path GetMyDocumentsFolder() {
    const std::string home = Environment("HOME");
    std::string documents = Environment("XDG_DOCUMENTS_DIR");
    if (documents.empty() || documents.front() != '/')
        documents = DocumentsFromUserDirs(ConfigHome(home), home);
    if (documents.empty() && !home.empty()) documents = home + "/Documents";
    return documents.empty() ? std::filesystem::path() : WithoutTrailingSeparator(documents);
}

std::filesystem::path GetAppDataFolder() {
    const std::filesystem::path config = ConfigHome(Environment("HOME"));
    return config.empty() ? config : WithoutTrailingSeparator(config);
}
