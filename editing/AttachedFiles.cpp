/*
 * Turns the attached-files text into full paths and back, and answers questions about paths on
 * disk. SplitFilesText gives the stored paths that ResolveStoredPath expands one at a time, while
 * JoinFilesText shortens full paths through StoredFormOfPath. A shortened path leads back to the
 * same file only while Places still names the folders that hold it. File system errors in the disk
 * checks become return values, not exceptions.
 */
#include "AttachedFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace AttachedFiles {

std::vector<std::u16string> SplitFilesText(std::u16string_view text) {
    std::vector<std::u16string> paths;
    std::u16string current;
    for (char16_t c : text) {
        if (c == u';') {
            if (!current.empty()) paths.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next path
            // is collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The last path counts even without a closing ";", so "a;b" gives two paths.
    if (!current.empty()) paths.push_back(std::move(current));
    return paths;
}

std::u16string ResolveStoredPath(std::u16string_view stored, const Places& places) {
    if (stored.empty()) return {};
    if (stored.front() == u'.') return places.dataBaseFolder + std::u16string(stored.substr(1));
    if (stored.front() == u':') {
        // The root keeps its "/" only as the separator that the rest brings along.
        std::u16string root = places.programRoot;
        if (!root.empty() && root.back() == u'/') root.pop_back();
        return root + std::u16string(stored.substr(1));
    }
    return std::u16string(stored);
}

std::u16string StoredFormOfPath(std::u16string_view path, const Places& places) {
    const std::u16string_view db = places.dataBaseFolder;
    // The folder's closing "/" is cut off with it: under "/home/db/" the path "/home/db/a.pdf"
    // becomes ".a.pdf". The same slash keeps "/home/db2/a.pdf" from matching.
    if (!db.empty() && path.size() > db.size() && path.starts_with(db))
        return u"." + std::u16string(path.substr(db.size()));
    const std::u16string_view root = places.programRoot;
    // The cut starts one character early to keep the root's closing "/": under "/media/usb/" the
    // path "/media/usb/docs/a.pdf" becomes ":/docs/a.pdf".
    if (!root.empty() && path.size() > root.size() && path.starts_with(root))
        return u":" + std::u16string(path.substr(root.size() - 1));
    return std::u16string(path);
}

std::u16string JoinFilesText(const std::vector<std::u16string>& paths, const Places& places) {
    std::u16string text;
    for (const std::u16string& path : paths) {
        if (path.empty()) continue;
        text += StoredFormOfPath(path, places);
        text += u';';
    }
    return text;
}

bool CanBeStored(std::u16string_view path) {
    return path.find(u';') == std::u16string_view::npos;
}

namespace {

std::size_t LastSeparator(std::u16string_view path) {
    return path.find_last_of(u"/\\");
}

} // namespace

std::u16string FileNamePart(std::u16string_view path) {
    const std::size_t at = LastSeparator(path);
    return std::u16string(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string FolderPart(std::u16string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, at + 1));
}

bool IsLocalPath(std::u16string_view path) {
    if (path.size() < 2 || path.front() != u'/') return false;
    // The test above has already refused "\\host"; this one refuses "//host" and anything that
    // holds "://".
    return path[1] != u'/' && path.find(u"://") == std::u16string_view::npos;
}

std::u16string FileSystemRootOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path current = std::filesystem::weakly_canonical(path, error);
    if (error || current.empty()) return u"/";
    struct stat info {};
    if (::stat(current.c_str(), &info) != 0) {
        // Just one level up is tried: a missing file in an existing folder still finds its root, a
        // missing folder gives "/".
        current = current.parent_path();
        if (::stat(current.c_str(), &info) != 0) return u"/";
    }
    const dev_t device = info.st_dev;
    // The walk is bounded by the path's own depth.
    while (current.has_relative_path()) {
        const std::filesystem::path parent = current.parent_path();
        struct stat parentInfo {};
        // A parent on another device ends the walk with current at the mount point:
        // "/media/usb/docs" stops at "/media/usb" when "/media" lies on a different device.
        if (::stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != device) break;
        current = parent;
    }
    std::u16string root = current.u16string();
    if (root.empty() || root.back() != u'/') root.push_back(u'/');
    return root;
}

bool RunsWhenOpened(const std::filesystem::path& file) {
    std::error_code error;
    const auto permissions = std::filesystem::status(file, error).permissions();
    // The error is tested first because a failed status reports unknown permissions, a value with
    // the execute bits set.
    if (!error && (permissions & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                  std::filesystem::perms::others_exec)) != std::filesystem::perms::none)
        return true;
    std::string suffix = file.extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<const char*, 20> running{
        ".sh",  ".bash",    ".zsh", ".csh", ".ksh",      ".py",  ".pl",  ".rb",  ".php", ".js",
        ".jar", ".desktop", ".run", ".bin", ".appimage", ".exe", ".bat", ".cmd", ".com", ".vbs"};
    return std::any_of(running.begin(), running.end(), [&suffix](const char* s) { return suffix == s; });
}

std::filesystem::path OpenableFile(const std::filesystem::path& path) {
    std::error_code error;
    if (path.empty() || !path.is_absolute()) return {};
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    // canonical fails for a missing file, and folders and devices are refused here. A link comes
    // back as its target, so the result's suffix can differ from that of the path passed in.
    if (error || !std::filesystem::is_regular_file(canonical, error) || error) return {};
    return canonical;
}

} // namespace AttachedFiles
