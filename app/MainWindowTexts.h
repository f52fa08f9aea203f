#pragma once

// The texts the main window shows for its results and captions, chosen without any widget.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DataBaseResult.h"

// The messages the main window's commands show, each fetched once per localisation.
struct MainMessageTable {
    std::u16string upgraded;
    std::u16string saveFailedCloseAnyway;
    std::u16string checkForUpdates;
    std::u16string synchronizationFailed;
    std::u16string importComplete;
    std::u16string importFailed;
    std::u16string autosaving;
    std::u16string saving;
    std::u16string synchronizing;
    std::u16string administrator;
    std::u16string invalidPassword;
    std::u16string versionMismatch;
    std::u16string otherDataBase;
    std::u16string notDataBase;
    std::u16string cannotOpen;
    std::u16string fileInUse;
    std::u16string updateFailed;
    std::u16string backupFailed;
    std::u16string tooOld;
    std::u16string newerVersion;
    std::u16string saveFailed;
    std::u16string ownerLost;
    std::u16string groupLost;
    std::u16string undo;
    std::u16string redo;
    std::u16string kindAdd;
    std::u16string kindEdit;
    std::u16string kindDelete;
    std::u16string kindImport;
    std::u16string kindReconciliation;
    std::u16string synchronizedWith;
    std::u16string synchronizedWithOneAdded;
    std::u16string conflictCopiesMerged;
    std::u16string conflictCopiesMoved;
    std::u16string conflictCopiesRefused;
    std::u16string conflictCopiesNewer;
    std::u16string conflictCopiesNotMoved;
    std::u16string bookingsJoined;
    std::u16string bookingsKeptAsSplit;
    std::u16string namesakesJoined;
};

// Each entry through the language table, the English text as fallback.
MainMessageTable LoadMainMessageTable();

// The message for a result code of the data-base file operations.
std::u16string ResultMessage(const MainMessageTable& messages, DataBaseResult code);

// The system's own words for an errno, as it gives them in the user's language; empty for 0.
std::u16string SystemErrorText(int error);
// A message with the system's reason of the failure on a line of its own after it, when known.
std::u16string WithReason(std::u16string message, int error);
// A failed file operation: the result's message, the path, and the system's reason when known.
std::u16string FailureText(const MainMessageTable& messages, DataBaseResult code, std::u16string_view path,
                           int error);
// What a save that succeeded could not keep of the file it replaced, and the file's path; empty
// when it kept its owner and its group.
std::u16string OwnershipText(const MainMessageTable& messages, const TFileReport& report,
                             std::u16string_view path);

// What Sync now took in from the other copy: the entries it added, and those it changed or deleted.
std::u16string SyncOutcomeText(const MainMessageTable& messages, std::u16string_view otherCopy,
                               std::size_t added, std::size_t changed);
// What became of the conflict copies of a sync service, by their names; empty when nothing did.
std::u16string ConflictCopiesText(const MainMessageTable& messages, const std::vector<std::u16string>& merged,
                                  const std::vector<std::u16string>& moved,
                                  const std::vector<std::u16string>& refused,
                                  const std::vector<std::u16string>& notMoved = {}, int moveError = 0,
                                  const std::vector<std::u16string>& newer = {});

// What merges kept once of what both copies added for the same thing: bookings both imported from
// one statement, and categories (payees, tags, ...) both added under one name; and the bookings both
// imported that one copy split otherwise, kept as that copy split them; empty for none.
std::u16string JoinedAdditionsText(const MainMessageTable& messages, std::size_t bookings,
                                   std::size_t namesakes, std::size_t keptAsSplit = 0);

// The name of an undo step's kind; empty for an unknown kind.
std::u16string UndoKindName(const MainMessageTable& messages, std::int32_t kind);

// "Undo" alone when there is nothing to undo, else "Undo" and the kind's name.
std::u16string UndoRedoCaption(std::u16string_view word, const MainMessageTable& messages, std::int32_t kind);

// The window caption: product and short version, and with a data base open its path and user.
std::u16string ClosedCaption(std::u16string_view title, std::u16string_view version);
std::u16string OpenCaption(std::u16string_view title, std::u16string_view version, std::u16string_view path,
                           std::u16string_view userName);
// The caption shown while a save or synchronisation runs.
std::u16string DecoratedCaption(std::u16string_view caption, std::u16string_view activity);
