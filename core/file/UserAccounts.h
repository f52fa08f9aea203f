#pragma once
// The administrator's work on the users of a data base: adding, renaming, setting a password and
// removing a user. Each is one undo step; all of them refuse a user other than the administrator,
// but for a user's own password.
#include <cstdint>
#include <string>

#include "DataBase.h"

// Why a user may not be added under a name, or renamed to it.
enum class UserNameRefusal : uint8_t {
    None,             // the name may be given
    NotAdministrator, // only the administrator manages users
    Empty,
    Taken, // another user has it, ignoring case: the log-in offers users by name
};
// Whether two names are one user's name to the log-in: alike but for the case of the letters a to z.
[[nodiscard]] bool SameUserName(const std::u16string& a, const std::u16string& b);
// For the user (0: a new one) and the name as it would be stored.
[[nodiscard]] UserNameRefusal CheckUserName(const TDataBase& db, uint64_t userId, const std::u16string& name);

// The new user's id, or 0 when refused (see CheckUserName) or the store refused.
uint64_t AddUserAccount(TDataBase& db, const std::u16string& name);
bool RenameUserAccount(TDataBase& db, uint64_t userId, const std::u16string& name);
// Stored as a salted hash; an empty password removes the user's password. The administrator sets
// any user's, a user his own.
bool SetUserPassword(TDataBase& db, uint64_t userId, const std::u16string& password);
// Removes the user and his sort orders. What he owned stays and goes to the administrator, so no
// entry is lost or left with an owner nobody can log in as.
bool RemoveUserAccount(TDataBase& db, uint64_t userId);
// How many entries the user owns: what RemoveUserAccount hands to the administrator.
int CountOwnedEntries(const TDataBase& db, uint64_t userId);
