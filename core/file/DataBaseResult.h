#pragma once
// The results of the data-base file operations, one byte each; the main window turns each into a
// message. The byte values are those the windows and tools have always compared, so an unknown
// byte (a value outside the table) still travels as itself and is shown as its number.
#include <cstdint>

enum class DataBaseResult : std::uint8_t {
    Done = 0,
    OlderFormat = 1,   // the other file is older than version 400
    Upgraded = 2,      // opened after an upgrade; a backup copy exists
    OtherDataBase = 3, // the file has another data-base id
    WrongPassword = 4, // the other file's password was not given
    Locked = 249,      // another program kept the file locked for the whole wait
    NewerVersion = 250,
    TooOld = 251, // older than version 280
    BackupFailed = 252,
    ConversionFailed = 253,
    FileError = 254,   // missing, unreadable or unwritable; or nothing open
    NotDataBase = 255, // wrong signature, or a damaged body
};

// The byte a result travels as.
constexpr std::uint8_t ResultByte(DataBaseResult result) {
    return static_cast<std::uint8_t>(result);
}

// What the last file operation of a data base found beside its result: the system's reason of a
// failure, and what a save could not keep of the file it replaced. The result codes stay those
// above; this travels beside them.
struct TFileReport {
    // The errno of the step that failed (a full disk, a read-only file system, a folder without
    // rights); 0 when nothing failed or the failure was no system's (a damaged file).
    int error = 0;
    // The file written could not keep its owner (its group): it belongs to the saver (the saver's
    // group) now, and those who could open it before may not any more. The save itself succeeded.
    bool ownerChanged = false;
    bool groupChanged = false;
};
