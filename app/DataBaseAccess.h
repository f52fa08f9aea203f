#pragma once

// The calls the windows of the shell make on the one data base, in one place: names of the file
// layer, results as its named codes, texts as UTF-16.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DataBaseResult.h"
#include "KeptContent.h"

class TDataBase;

// The holder of the one data base: made by the main window at start, released when it goes.
TDataBase& CreateTheDataBase();
void ReleaseTheDataBase();
TDataBase& TheDataBase();

// Hands the data base what it takes from the settings and the language: at start-up and after
// every change of either.
void HandShellSettings(TDataBase& db);

bool IsOpen(const TDataBase& db);
std::filesystem::path FileNameOf(const TDataBase& db);

[[nodiscard]] DataBaseResult OpenFile(TDataBase& db, const std::filesystem::path& path);
// Opens the file into a data base of its own and closes it again: what OpenFile would answer,
// without touching the open data base. Converts and upgrades as OpenFile does. `report`, when
// given, receives the reason of a failure.
[[nodiscard]] DataBaseResult TryOpenFile(const std::filesystem::path& path, TFileReport* report = nullptr);
[[nodiscard]] DataBaseResult SaveFile(TDataBase& db, bool plain);
[[nodiscard]] DataBaseResult SaveCopyAs(TDataBase& db, const std::filesystem::path& path);
// Writes the other copy of a synchronisation that does not exist yet.
[[nodiscard]] DataBaseResult StartSyncCopy(TDataBase& db, const std::filesystem::path& path);
[[nodiscard]] DataBaseResult MergeWith(TDataBase& db, const std::filesystem::path& path,
                                       const std::u16string& password, bool importOnly);
[[nodiscard]] DataBaseResult CloseFile(TDataBase& db, bool noSave);
[[nodiscard]] DataBaseResult CreateNewFile(TDataBase& db, const std::filesystem::path& path);
[[nodiscard]] DataBaseResult CreateFileFromContent(TDataBase& db, const std::filesystem::path& path,
                                                   const tavix::TKeptContent& kept);

// What the last open, save, copy or merge of the data base found beside its result: the system's
// reason of a failure, the owner or group a save could not keep.
TFileReport LastFileReport(const TDataBase& db);

// The administrator's password: whether one is set, and whether a typed text is it.
bool HasPassword(const TDataBase& db);
bool IsPassword(TDataBase& db, const std::u16string& typed);
// What the synchronisation passes when it merges the other copy of this data base.
std::u16string SyncPassword(const TDataBase& db);
std::u16string PasswordHint(const TDataBase& db);

// A user's own password: whether one is set (the administrator's for 0), whether a typed text is it.
bool HasUserPassword(TDataBase& db, std::uint64_t userId);
bool IsUserPassword(TDataBase& db, std::uint64_t userId, const std::u16string& typed);

// Who may log in to the open data base, as the prompt at open offers them.
struct TLogInUser {
    std::uint64_t id = 0; // 0: the administrator
    std::u16string name;  // empty for the administrator
    std::u16string hint;  // the user's password hint
};
// The administrator first, then every user; empty when the data base has no users, which then
// opens for the administrator alone.
std::vector<TLogInUser> LogInUsers(TDataBase& db);

// False for an unknown user: the data base must then be closed unused.
[[nodiscard]] bool LogIn(TDataBase& db, std::uint64_t userId);
std::uint64_t CurrentUser(const TDataBase& db);
// The user logged in was removed, on another copy that a merge took in: he may not go on.
bool LoggedInUserGone(const TDataBase& db);
// The logged-in user's name; empty for the administrator.
std::u16string CurrentUserName(TDataBase& db);
std::uint64_t DataBaseId(const TDataBase& db);

int FirstDayOfWeek(const TDataBase& db);
void ChangeFirstDayOfWeek(TDataBase& db, int day);

// The period the panels show, as day counts since 1970-01-01.
void SetShownPeriod(TDataBase& db, std::int32_t first, std::int32_t last);
std::pair<std::int32_t, std::int32_t> ShownPeriod(const TDataBase& db);

// The number of the current undo step, and what a merge that began at that number took in: the
// entries it added, and those it changed or deleted.
std::uint32_t UndoStepNumber(const TDataBase& db);
struct TMergeCounts {
    std::size_t added = 0;
    std::size_t changed = 0;
    bool any = false; // something was taken in, whether the user sees it or not
};
TMergeCounts MergedSince(const TDataBase& db, std::uint32_t stepBefore);
// What the saves since the last call took in of another program's save of the file, counted as
// MergedSince counts; `any` tells whether they took in anything at all.
TMergeCounts TakeSavedOverCounts(TDataBase& db);
// The names of the conflict copies merged, moved to the backups and refused since the last call.
struct TConflictNames {
    std::vector<std::u16string> merged, moved, refused, notMoved;
    std::vector<std::u16string> newer; // saved by a newer version of the program
    int moveError = 0;                 // the system's reason the last of `notMoved` stayed
};
TConflictNames TakeConflictNames(TDataBase& db);
// What merges kept once since the last call: bookings both copies imported, and categories both
// added under one name.
struct TJoinedCounts {
    std::size_t bookings = 0;
    std::size_t namesakes = 0;
    std::size_t keptAsSplit = 0; // imported on both, split otherwise on one: kept as split there
};
TJoinedCounts TakeJoinedCounts(TDataBase& db);

std::int32_t UndoKind(TDataBase& db);
std::int32_t RedoKind(TDataBase& db);
void UndoStep(TDataBase& db);
void RedoStep(TDataBase& db);
