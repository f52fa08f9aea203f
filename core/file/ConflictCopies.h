#pragma once
// The copies that file-sync services leave beside a file when two computers saved it within one of
// their intervals: the service keeps one version under the file's name and renames the other. The
// names found in a folder are outside input: they are matched strictly, and only plain files in the
// folder itself are taken, never a link or anything a name could lead to elsewhere.
#include <filesystem>
#include <string_view>
#include <vector>

namespace tavix {

// Whether `candidate` is the name a sync service gives a conflict copy of the file `name`:
//   Syncthing  "<stem>.sync-conflict-<yyyymmdd>-<hhmmss>-<device><ext>"
//   Nextcloud  "<stem> (conflicted copy <date and time>)<ext>"
//   Dropbox    "<stem> (<device>'s conflicted copy <date>)<ext>", a second one of the day with
//              " (<n>)" after the date
// and the same words without a date, as some services write them.
// The stem and the extension are the file's own, exactly.
bool IsConflictCopyName(std::string_view name, std::string_view candidate);

// The conflict copies of the file in its own folder, by name; plain files only, not the file itself.
std::vector<std::filesystem::path> FindConflictCopies(const std::filesystem::path& file);

// Moves a copy into the folder (made when missing) under its own name, or with " (2)", " (3)", ...
// before the extension when that is taken; never over another file. Across file systems the copy
// is written there first and only then removed here. 0 and the new path, or the system's error.
int MoveIntoFolder(const std::filesystem::path& copy, const std::filesystem::path& folder,
                   std::filesystem::path& movedTo);

} // namespace tavix
