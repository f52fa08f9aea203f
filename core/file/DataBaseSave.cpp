// Saving through a temporary file (first merging what another writer saved), writing a copy,
// merging a second copy of the file, and closing.
#include <algorithm>
#include <cerrno>
#include <optional>

#include "DataBase.h"
#include "FileReplace.h"
#include "Passwords.h"
#include "UndoStepScope.h"

namespace {

std::u16string PasswordOf(const tavix::TDataBaseHeader& header) {
    const size_t length = std::min<size_t>(header.passwordLength, tavix::TDataBaseHeader::kPasswordUnits);
    return std::u16string(header.password.data(), length);
}

} // namespace

// The file stays open, and so locked, until this object goes: a second writer cannot read it
// between this one's merge and its replacement of the file, so neither loses the other's changes.
struct TDataBase::TOtherFile {
    tavix::InputStream in;
    tavix::TDataBaseHeader header;
    uint32_t version = 0;
    bool hasSlots = false;
    TTextSlots slots{};
};

DataBaseResult TDataBase::OpenOtherFile(const std::filesystem::path& fileName, TOtherFile& other) {
    report_.error = tavix::RegularFileError(fileName);
    if (report_.error != 0) return DataBaseResult::FileError;
    if (!other.in.Open(fileName)) {
        if (other.in.Busy()) return DataBaseResult::Locked;
        report_.error = errno;
        return DataBaseResult::FileError;
    }
    const uint8_t code = ReadFileHeader(other.in, other.header, other.version);
    if (code != kPrefixCurrent && code != kPrefixUpgrade) return static_cast<DataBaseResult>(code);
    if (other.version >= kFirstStampedSlotsVersion) {
        const int64_t body = other.in.GetPosition();
        if (!ReadTextSlots(other.in, other.version, other.slots)) return DataBaseResult::NotDataBase;
        other.in.Seek(body);
        other.hasSlots = true;
    }
    return DataBaseResult::Done;
}

void TDataBase::TakeHeaderGroups(const TOtherFile& other) {
    const tavix::TDataBaseHeader& theirs = other.header;
    if (theirs.stamp > dataBaseHeader.stamp) {
        dataBaseHeader.stamp = theirs.stamp;
        dataBaseHeader.firstDayOfWeek = theirs.firstDayOfWeek;
        dataBaseHeader.defaultCurrencyId = theirs.defaultCurrencyId;
    }
    if (theirs.passwordStamp > dataBaseHeader.passwordStamp) {
        dataBaseHeader.passwordStamp = theirs.passwordStamp;
        dataBaseHeader.passwordLength = theirs.passwordLength;
        dataBaseHeader.password = theirs.password;
    }
    if (other.hasSlots) {
        for (int i = 0; i < kTextSlotCount; ++i)
            if (other.slots[i].stamp > textSlots[i].stamp) textSlots[i] = other.slots[i];
    }
    administrator_.password = GetPassword();
    administrator_.passwordHint = GetCustomFieldName(4);
}

void TDataBase::StoreActiveDefaults() {
    dataBaseHeader.periodStart = periodStart;
    dataBaseHeader.periodEnd = periodEnd;
    dataBaseHeader.defaultAccountId = defaultAccount;
    // The default currency is each user's own.
    if (currentUser == 0) {
        if (dataBaseHeader.defaultCurrencyId != defaultCurrency) {
            dataBaseHeader.defaultCurrencyId = defaultCurrency;
            dataBaseHeader.stamp = tavix::NextStampAfter(dataBaseHeader.stamp);
        }
        return;
    }
    const tavix::TBaseEntry* entry = FindEntry(currentUser, tavix::kTableGeneral);
    if (!entry || entry->header.typeCode != tavix::kTypeUser) return;
    const auto& user = static_cast<const tavix::TUser&>(*entry);
    if (user.defaultCurrencyId == defaultCurrency) return;
    auto copy = std::make_unique<tavix::TUser>(user);
    copy->GetStrings(*this);
    copy->defaultCurrencyId = defaultCurrency;
    (void)StoreEntry(copy); // refused, the stored default currency stays
}

void TDataBase::PrepareForWriting() {
    auto& header = dataBaseHeader;
    if (header.passwordLength > 0) {
        const std::u16string current = GetPassword();
        // The password stays the same, so its stamp does too: a copy that changed it meanwhile still wins.
        if (!tavix::IsHashedPassword(current)) {
            const std::u16string hashed = tavix::HashPassword(current);
            if (!hashed.empty()) {
                std::copy(hashed.begin(), hashed.end(), header.password.begin());
                header.passwordLength = static_cast<uint8_t>(hashed.size());
            }
        }
    }
    // Units past the length mean nothing; an old password must not linger in them.
    const size_t used = std::min<size_t>(header.passwordLength, tavix::TDataBaseHeader::kPasswordUnits);
    std::fill(header.password.begin() + static_cast<std::ptrdiff_t>(used), header.password.end(), u'\0');

    UnrecordedChanges quiet(*this);
    for (const tavix::TBaseEntry* entry : ListAllEntries(tavix::kTypeUser, tavix::kTableGeneral)) {
        const uint64_t textId = static_cast<const tavix::TUser*>(entry)->passwordTextId;
        const std::u16string password = GetString(textId);
        if (password.empty() || tavix::IsHashedPassword(password)) continue;
        const std::u16string hashed = tavix::HashPassword(password);
        if (!hashed.empty()) PutString(textId, hashed);
    }
    administrator_.password = GetPassword();
}

bool TDataBase::WriteFileTo(tavix::IOutputStream& out) const {
    return WriteFileHeader(out) && WriteCompressedBody(out);
}

bool TDataBase::WriteDataBaseFile(const tavix::TSaveLock& lock, const std::filesystem::path& fileName,
                                  const std::optional<tavix::TFileRights>& like) {
    PrepareForWriting();
    tavix::TReplaceOptions options;
    options.rights = like;
    options.copy = like.has_value();
    const tavix::TReplaceResult written = tavix::ReplaceFileAtomically(
        lock, fileName, [this](tavix::IOutputStream& out) { return WriteFileTo(out); }, options);
    report_.error = written.error;
    report_.ownerChanged = written.ownerChanged;
    report_.groupChanged = written.groupChanged;
    if (written && fileName == fileName_) {
        disk_ = written.written;
        diskKnown_ = true;
    }
    return written.done;
}

DataBaseResult TDataBase::LockFailure(const tavix::TSaveLock& lock) {
    if (lock.Busy()) return DataBaseResult::Locked;
    report_.error = lock.Error();
    return DataBaseResult::FileError;
}

bool TDataBase::ChangedOnDisk() const {
    if (!diskKnown_) return false; // new content replaces whatever is there
    tavix::TFileIdentity now;
    // A file that is gone holds nobody's work; writing it again loses nothing.
    if (!tavix::ReadFileIdentity(fileName_, now)) return false;
    return !(now == disk_);
}

DataBaseResult TDataBase::MergeDiskAndWrite(const tavix::TSaveLock& lock) {
    TOtherFile disk;
    const DataBaseResult code = OpenOtherFile(fileName_, disk);
    if (code != DataBaseResult::Done) return code;
    if (disk.header.dataBaseId != dataBaseHeader.dataBaseId) return DataBaseResult::OtherDataBase;
    {
        // Another writer's work is not the user's to undo: Undo goes on with his own last edit,
        // and his older steps cannot reach over what this brings in.
        TakenInChanges theirs(*this);
        // The body first: a damaged file gives nothing, not even its header groups.
        if (ReadBody(disk.in, disk.version, TBodyMode::Merge) != DataBaseResult::Done)
            return DataBaseResult::NotDataBase;
    }
    TakeHeaderGroups(disk);
    RebuildExRateCache();
    RefreshSchedules();
    return WriteDataBaseFile(lock, fileName_) ? DataBaseResult::Done : DataBaseResult::FileError;
}

DataBaseResult TDataBase::Save(bool plain) {
    if (!open_) return DataBaseResult::Done;
    report_ = {};
    StoreActiveDefaults();
    RebuildExRateCache();
    RefreshSchedules();
    // Held from the check of the file to its replacement: no other saver writes in between.
    const tavix::TSaveLock lock(fileName_);
    if (!lock.Held()) return LockFailure(lock);
    // A plain save would overwrite what another program or a synchronisation saved meanwhile.
    if (plain && !ChangedOnDisk())
        return WriteDataBaseFile(lock, fileName_) ? DataBaseResult::Done : DataBaseResult::FileError;
    return MergeDiskAndWrite(lock);
}

DataBaseResult TDataBase::SaveToStream(const std::filesystem::path& fileName) {
    report_ = {};
    // A closed data base has nothing to write; an empty file would pass for a data base.
    if (!open_) return DataBaseResult::FileError;
    RebuildExRateCache();
    RefreshSchedules();
    const tavix::TSaveLock lock(fileName);
    if (!lock.Held()) return LockFailure(lock);
    // A copy of the data base is as private, or as shared, as the data base itself.
    std::optional<tavix::TFileRights> like;
    if (tavix::TFileRights rights; tavix::ReadFileRights(fileName_, rights)) like = rights;
    return WriteDataBaseFile(lock, fileName, like) ? DataBaseResult::Done : DataBaseResult::FileError;
}

DataBaseResult TDataBase::MergeFile(const std::filesystem::path& otherFile, const std::u16string& password,
                                    bool importOnly) {
    if (!open_) return DataBaseResult::Done;
    report_ = {};
    // The other copy is written back: no saver of it may come between its reading and its writing.
    std::optional<tavix::TSaveLock> lock;
    if (!importOnly) {
        lock.emplace(otherFile);
        if (!lock->Held()) return LockFailure(*lock);
    }
    TOtherFile other;
    const DataBaseResult code = OpenOtherFile(otherFile, other);
    if (code != DataBaseResult::Done) return code;
    if (other.header.dataBaseId != dataBaseHeader.dataBaseId && !importOnly)
        return DataBaseResult::OtherDataBase;
    const std::u16string otherPassword = PasswordOf(other.header);
    if (!otherPassword.empty() && !tavix::PasswordOpens(otherPassword, password))
        return DataBaseResult::WrongPassword;

    // One step, opened by the first change: a copy that brings nothing new leaves Redo as it was.
    tavix::UndoStepScope step(*this, tavix::kUndoImport);
    // An imported file adds and updates; deleting here is not its to decide.
    const TBodyMode mode = importOnly ? TBodyMode::MergeWithoutDeletions : TBodyMode::Merge;
    if (ReadBody(other.in, other.version, mode) != DataBaseResult::Done) return DataBaseResult::NotDataBase;
    if (!importOnly) TakeHeaderGroups(other);
    RebuildExRateCache();
    // What the merged schedules enter belongs to the merge's step, and goes with its undo.
    RefreshSchedules();
    if (importOnly) return DataBaseResult::Done;
    return WriteDataBaseFile(*lock, otherFile) ? DataBaseResult::Done : DataBaseResult::FileError;
}

DataBaseResult TDataBase::Close(bool noSave) {
    if (!open_) return DataBaseResult::Done;
    const DataBaseResult result = noSave ? DataBaseResult::Done : Save(false);
    if (result != DataBaseResult::Done) return result; // still open, so nothing unsaved is lost
    administrator_ = tavix::TUser();
    Clear();
    open_ = false;
    fileName_.clear();
    diskKnown_ = false;
    return result;
}
