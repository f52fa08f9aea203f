/*
 * Builds the wording the main window shows for its file work: failure reports, ownership warnings,
 * window captions, undo captions and status bar news. A table of messages is filled first through
 * Translate, and the functions that need its wording take the table as an argument and combine it
 * with paths, counts, file names and error numbers. Nothing here displays a text or keeps state
 * between calls. For the ownership and news texts an empty result means there is nothing to tell,
 * and the window tests for that before it shows anything.
 */
#include "MainWindowTexts.h"

#include "Localizationkit.h"
#include "TextEncoding.h"

#include <cstring>
#include <string>

// The texts are looked up once and stored as strings, so a table already loaded keeps its wording
// until this runs again. Patterns with marks such as %1 depend on the order in which the functions
// below pass their values: changing a mark here means changing the matching call too.
MainMessageTable LoadMainMessageTable() {
    MainMessageTable m;
    m.upgraded =
        Translate(1096, u"The database is updated to newest version. Your previous version database backup "
                        u"stored in file:");
    m.saveFailedCloseAnyway =
        Translate(1105, u"Failed to save file. Close anyway (unsaved data will be lost)?");
    m.checkForUpdates = Translate(1061, u"Check for updates? (Internet connection required)");
    m.synchronizationFailed = Translate(1116, u"Synchronization failed");
    m.importComplete = Translate(19020, u"Import complete");
    m.importFailed = Translate(19021, u"Import failed");
    m.autosaving = Translate(44, u"Autosaving...");
    m.saving = Translate(54, u"Saving...");
    m.synchronizing = Translate(55, u"Synchronization...");
    // %1 takes the path of the other copy, %2 the number added and %3 the number changed or
    // deleted. The singular pattern below must use the same marks, because both are filled from
    // one list of values.
    m.synchronizedWith = Translate(38187, u"Synchronized with %1: %2 entries added, %3 changed or deleted.");
    m.synchronizedWithOneAdded =
        Translate(38192, u"Synchronized with %1: %2 entry added, %3 changed or deleted.");
    m.conflictCopiesMerged = Translate(38188, u"Merged the conflict copies of the sync service: %1.");
    m.conflictCopiesMoved = Translate(38189, u"Moved to the backup folder: %1.");
    m.conflictCopiesRefused = Translate(
        38190, u"Not merged (another password, or damaged): %1. It is left where it is: import it with its "
               u"own password, or move it away if it is damaged.");
    m.conflictCopiesNewer = Translate(
        38196, u"Not merged (saved by a newer version of the program): %1. It is left where it is: update "
               u"the program here to merge it.");
    // The reason, %2, stands before the names, %1. That works because marks are found by their
    // number, not by their place in the sentence.
    m.conflictCopiesNotMoved = Translate(
        38191, u"Not moved to the backup folder (%2): %1. It stays where it is, and each save tries again.");
    m.bookingsJoined =
        Translate(38193, u"Transactions imported on both copies from one statement, kept once: %1.");
    m.bookingsKeptAsSplit = Translate(
        38195, u"Transactions imported on both copies and split on one of them, kept as split there: %1.");
    m.namesakesJoined =
        Translate(38194, u"Categories, payees or tags added on both copies under one name, kept once: %1.");
    m.administrator = Translate(26, u"Administrator");
    m.invalidPassword = Translate(1058, u"Invalid password!");
    m.versionMismatch = Translate(1107, u"Version mismatch. Update data base file first.");
    m.otherDataBase =
        Translate(1108, u"Data base ID mismatch, merge impossible. However you can still import data "
                        u"from this file.");
    m.notDataBase = Translate(1109, u"This is not a valid Verodavo data base file.");
    m.cannotOpen = Translate(1052, u"Can't open file");
    m.fileInUse = Translate(1121, u"The file is in use by another program. Try again in a moment.");
    m.updateFailed = Translate(1111, u"Update failed.");
    m.backupFailed = Translate(1112, u"Can't create backup file. Update failed.");
    m.tooOld = Translate(1113, u"Data base version too old. Update impossible.");
    m.newerVersion =
        Translate(1114, u"Unknown data base version. Update software to latest version to open this file.");
    m.saveFailed = Translate(1120, u"Failed to save file.");
    m.ownerLost =
        Translate(1122, u"The file was saved, but it could not keep its owner: it belongs to you now, "
                        u"and its former owner may no longer be able to open it.");
    m.groupLost = Translate(1123, u"The file was saved, but it could not keep its group: the members of that "
                                  u"group may no longer be able to open it.");
    m.undo = Translate(35, u"Undo");
    m.redo = Translate(36, u"Redo");
    // These kind words are put after "Undo" or "Redo" with a space between, hence the small first
    // letter.
    m.kindAdd = Translate(37, u"add");
    m.kindEdit = Translate(38, u"edit");
    m.kindDelete = Translate(39, u"delete");
    m.kindImport = Translate(40, u"import");
    m.kindReconciliation = Translate(41, u"reconciliation");
    return m;
}

// Gives the message for a failed result. Done and Upgraded have no text of their own here and
// would come out as an error number, so callers sort them out first.
std::u16string ResultMessage(const MainMessageTable& messages, DataBaseResult code) {
    switch (code) {
    case DataBaseResult::OlderFormat:
        return messages.versionMismatch;
    case DataBaseResult::OtherDataBase:
        return messages.otherDataBase;
    case DataBaseResult::WrongPassword:
        return messages.invalidPassword;
    case DataBaseResult::NewerVersion:
        return messages.newerVersion;
    case DataBaseResult::TooOld:
        return messages.tooOld;
    case DataBaseResult::BackupFailed:
        return messages.backupFailed;
    case DataBaseResult::ConversionFailed:
        return messages.updateFailed;
    case DataBaseResult::Locked:
        return messages.fileInUse;
    case DataBaseResult::FileError:
        return messages.cannotOpen;
    case DataBaseResult::NotDataBase:
        return messages.notDataBase;
    default:
        break;
    }
    // Other codes are shown as the signed byte the file layer once returned.
    const std::string number = std::to_string(static_cast<int>(static_cast<std::int8_t>(ResultByte(code))));
    // The number holds only ASCII digits and perhaps a minus sign, so copying it character by
    // character into UTF-16 is enough. A byte of 200, for instance, reads "Error code: -56", as
    // 200 - 256 = -56.
    return u"Error code: " + std::u16string(number.begin(), number.end());
}

// Zero stands for no system error and gives an empty text, which keeps strerror's wording for
// success out of the messages.
std::u16string SystemErrorText(int error) {
    if (error == 0) return {};
    return Utf8ToUtf16(std::strerror(error));
}

std::u16string WithReason(std::u16string message, int error) {
    if (error != 0) message += u"\n" + SystemErrorText(error);
    return message;
}

// Puts the message, the path and the system's reason on lines of their own. With error 0 the last
// line is left out, and the text ends with the path.
std::u16string FailureText(const MainMessageTable& messages, DataBaseResult code, std::u16string_view path,
                           int error) {
    return WithReason(ResultMessage(messages, code) + u"\n" + std::u16string(path), error);
}

// Owner and group can both be lost in one save; then both sentences appear, one per line, with the
// path below them.
std::u16string OwnershipText(const MainMessageTable& messages, const TFileReport& report,
                             std::u16string_view path) {
    std::u16string text;
    if (report.ownerChanged) text = messages.ownerLost;
    if (report.groupChanged) text += (text.empty() ? u"" : u"\n") + messages.groupLost;
    // The path is added only when something was lost. The auto-save passes an empty path merely to
    // learn whether the result is empty, so nothing may be appended unconditionally.
    if (!text.empty()) text += u"\n" + std::u16string(path);
    return text;
}

std::u16string UndoKindName(const MainMessageTable& messages, std::int32_t kind) {
    switch (kind) {
    case 1:
        return messages.kindImport;
    case 2:
        return messages.kindAdd;
    case 3:
        return messages.kindEdit;
    case 4:
        return messages.kindDelete;
    case 5:
        return messages.kindReconciliation;
    default:
        return {};
    }
}

std::u16string UndoRedoCaption(std::u16string_view word, const MainMessageTable& messages,
                               std::int32_t kind) {
    // Kind 0 means there is no kind to name, and the word stands alone. Kind 3 gives "Undo edit"
    // from the word "Undo".
    if (kind == 0) return std::u16string(word);
    return std::u16string(word) + u" " + UndoKindName(messages, kind);
}

std::u16string ClosedCaption(std::u16string_view title, std::u16string_view version) {
    return std::u16string(title) + u" " + std::u16string(version);
}

// Extends the closed caption, so both begin alike: title "T", version "1", path "/a" and user "Bo"
// give "T 1 - /a - Bo". ApplyOpenState puts in the administrator's name when the user name is
// empty.
std::u16string OpenCaption(std::u16string_view title, std::u16string_view version, std::u16string_view path,
                           std::u16string_view userName) {
    return ClosedCaption(title, version) + u" - " + std::u16string(path) + u" - " + std::u16string(userName);
}

// CaptionActivity passes the caption currently shown and restores it afterwards, so the activity
// is added to a copy.
std::u16string DecoratedCaption(std::u16string_view caption, std::u16string_view activity) {
    return std::u16string(caption) + u" - " + std::u16string(activity);
}

namespace {

// The text with "%1", "%2", ... replaced, each once.
std::u16string Filled(std::u16string text, const std::vector<std::u16string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Index 0 gives "%1" and index 2 gives "%3". The mark has a single digit, so the list may
        // hold nine values at most.
        const std::u16string mark = u"%" + std::u16string(1, static_cast<char16_t>(u'1' + i));
        const std::size_t at = text.find(mark);
        // A pattern without the mark is left as it is, and that value does not appear.
        if (at != std::u16string::npos) text.replace(at, mark.size(), values[i]);
    }
    return text;
}

std::u16string Number(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Joined(const std::vector<std::u16string>& names) {
    std::u16string joined;
    for (const std::u16string& name : names)
        joined += (joined.empty() ? u"" : u", ") + name;
    return joined;
}

} // namespace

std::u16string SyncOutcomeText(const MainMessageTable& messages, std::u16string_view otherCopy,
                               std::size_t added, std::size_t changed) {
    // "changed or deleted" reads right for any count; "added" needs its noun in the singular.
    return Filled(added == 1 ? messages.synchronizedWithOneAdded : messages.synchronizedWith,
                  {std::u16string(otherCopy), Number(added), Number(changed)});
}

// A count of zero drops its sentence, and three zeros give an empty text. All three counts have
// the same type and namesakes comes before keptAsSplit, so the compiler would not notice swapped
// arguments.
std::u16string JoinedAdditionsText(const MainMessageTable& messages, std::size_t bookings,
                                   std::size_t namesakes, std::size_t keptAsSplit) {
    std::u16string text;
    if (bookings > 0) text = Filled(messages.bookingsJoined, {Number(bookings)});
    if (keptAsSplit > 0)
        text += (text.empty() ? u"" : u" ") + Filled(messages.bookingsKeptAsSplit, {Number(keptAsSplit)});
    if (namesakes > 0)
        text += (text.empty() ? u"" : u" ") + Filled(messages.namesakesJoined, {Number(namesakes)});
    return text;
}

// Each group of files gets one sentence, with its names joined by commas, and an empty group gets
// none. The lists share one type, and newer follows moveError, so a call must keep exactly this
// order.
std::u16string ConflictCopiesText(const MainMessageTable& messages, const std::vector<std::u16string>& merged,
                                  const std::vector<std::u16string>& moved,
                                  const std::vector<std::u16string>& refused,
                                  const std::vector<std::u16string>& notMoved, int moveError,
                                  const std::vector<std::u16string>& newer) {
    std::u16string text;
    // Captures the text by reference, so each call sees what is already there and puts a space
    // only between sentences.
    const auto add = [&text](const std::u16string& pattern, const std::vector<std::u16string>& names) {
        if (names.empty()) return;
        text += (text.empty() ? u"" : u" ") + Filled(pattern, {Joined(names)});
    };
    add(messages.conflictCopiesMerged, merged);
    add(messages.conflictCopiesMoved, moved);
    add(messages.conflictCopiesRefused, refused);
    add(messages.conflictCopiesNewer, newer);
    // Written out apart from the helper, because this pattern needs a second value, the system's
    // reason for the failed move.
    if (!notMoved.empty())
        text += (text.empty() ? u"" : u" ") +
                Filled(messages.conflictCopiesNotMoved, {Joined(notMoved), SystemErrorText(moveError)});
    return text;
}
