// Saving through a temporary file (first merging what another writer saved), writing a copy,
// merging a second copy of the file, and closing.
#include <algorithm>
#include <cerrno>
#include <optional>

#include <cstdio>
#include <cstring>
#include <tuple>

#include "CompressedBody.h"
#include "ConflictCopies.h"
#include "DataBase.h"
#include "FileReplace.h"
#include "Passwords.h"
#include "UndoStepScope.h"

namespace {

// The file prefix as it would be written, gaps zero.
class TPrefixOutput final : public tavix::IOutputStream {
public:
    explicit TPrefixOutput(std::array<uint8_t, TDataBase::kPrefixBytes>& bytes) : bytes_(bytes) {
        bytes_.fill(0);
    }
    int32_t Write(const void* buffer, int32_t count) override {
        if (count <= 0 || position_ < 0) return 0;
        const int64_t room = static_cast<int64_t>(bytes_.size()) - position_;
        const int32_t taken = static_cast<int32_t>(std::min<int64_t>(count, std::max<int64_t>(room, 0)));
        std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(taken));
        position_ += count;
        return count;
    }
    int64_t GetPosition() override { return position_; }
    bool Seek(int64_t position) override {
        position_ = position;
        return position >= 0;
    }

private:
    std::array<uint8_t, TDataBase::kPrefixBytes>& bytes_;
    int64_t position_ = 0;
};

// Whether what is written to it is, byte for byte, the rest of another stream.
class TSameBytesOutput final : public tavix::IOutputStream {
public:
    explicit TSameBytesOutput(tavix::TByteStream& expected) : expected_(expected) {
        expected_.SetPosition(0);
    }
    int32_t Write(const void* buffer, int32_t count) override {
        if (count <= 0) return 0;
        if (same_) {
            buffer_.resize(static_cast<size_t>(count));
            same_ = expected_.Read(buffer_.data(), count) == count &&
                    std::memcmp(buffer_.data(), buffer, static_cast<size_t>(count)) == 0;
        }
        written_ += count;
        return count;
    }
    int64_t GetPosition() override { return written_; }
    bool Seek(int64_t position) override { return position == written_; }
    bool Same() const { return same_ && written_ == expected_.Size(); }

private:
    tavix::TByteStream& expected_;
    std::vector<uint8_t> buffer_;
    int64_t written_ = 0;
    bool same_ = true;
};

// How many times a save merges a file that was replaced under it before it gives up.
constexpr int kSaveRounds = 4;

// Lets the store merge against a base for as long as it lives.
class TMergeBaseInUse {
public:
    TMergeBaseInUse(tavix::TCoreDB& db, const tavix::TMergeBase& base) : db_(db) {
        if (!base.Empty()) db_.SetMergeBase(&base);
    }
    ~TMergeBaseInUse() { db_.SetMergeBase(nullptr); }
    TMergeBaseInUse(const TMergeBaseInUse&) = delete;
    TMergeBaseInUse& operator=(const TMergeBaseInUse&) = delete;

private:
    tavix::TCoreDB& db_;
};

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
    // The file read, whatever its path names by now.
    bool identityKnown = false;
    tavix::TFileIdentity identity;
    std::array<uint8_t, kPrefixBytes> prefix{};
};

DataBaseResult TDataBase::OpenOtherFile(const std::filesystem::path& fileName, TOtherFile& other) {
    report_.error = tavix::RegularFileError(fileName);
    if (report_.error != 0) return DataBaseResult::FileError;
    if (!other.in.Open(fileName)) {
        if (other.in.Busy()) return DataBaseResult::Locked;
        report_.error = errno;
        return DataBaseResult::FileError;
    }
    other.identityKnown = tavix::ReadFileIdentity(other.in, other.identity);
    if (other.in.Seek(0)) (void)other.in.Read(other.prefix.data(), static_cast<int32_t>(other.prefix.size()));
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

void TDataBase::TakeHeaderGroups(const TOtherFile& other, const tavix::TDataBaseHeader* base) {
    const tavix::TDataBaseHeader& theirs = other.header;
    tavix::TDataBaseHeader& ours = dataBaseHeader;
    // Of two groups under one stamp both copies keep the greater, so that copies merged both ways
    // end equal.
    const auto group = [](const tavix::TDataBaseHeader& h) {
        return std::tuple(h.firstDayOfWeek, h.defaultCurrencyId);
    };
    const bool theirsLater =
        theirs.stamp > ours.stamp || (theirs.stamp == ours.stamp && group(ours) < group(theirs));
    if (base != nullptr && base->stamp <= std::min(ours.stamp, theirs.stamp)) {
        // Each setting from the copy that changed it since the version both grew from; the later
        // group's where both did. Confirming the settings stamps the group even with the day
        // unchanged: taken whole, it carried that copy's old currency over the other's new one.
        const auto take = [&](auto field) {
            const bool oursChanged = ours.*field != base->*field;
            if (theirs.*field != base->*field && (!oursChanged || theirsLater)) ours.*field = theirs.*field;
        };
        take(&tavix::TDataBaseHeader::firstDayOfWeek);
        take(&tavix::TDataBaseHeader::defaultCurrencyId);
        ours.stamp = std::max(ours.stamp, theirs.stamp);
    } else if (theirsLater) {
        ours.stamp = theirs.stamp;
        ours.firstDayOfWeek = theirs.firstDayOfWeek;
        ours.defaultCurrencyId = theirs.defaultCurrencyId;
    }
    const auto password = [](const tavix::TDataBaseHeader& h) {
        return std::tuple(h.passwordLength, h.password);
    };
    if (theirs.passwordStamp > ours.passwordStamp ||
        (theirs.passwordStamp == ours.passwordStamp && password(ours) < password(theirs))) {
        ours.passwordStamp = theirs.passwordStamp;
        ours.passwordLength = theirs.passwordLength;
        ours.password = theirs.password;
    }
    if (other.hasSlots) {
        for (int i = 0; i < kTextSlotCount; ++i) {
            const TTextSlot& slot = other.slots[i];
            if (slot.stamp > textSlots[i].stamp ||
                (slot.stamp == textSlots[i].stamp && textSlots[i].textId < slot.textId))
                textSlots[i] = slot;
        }
    }
    administrator_.password = GetPassword();
    administrator_.passwordHint = GetCustomFieldName(4);
    // Every merge of another copy's body ends here, the user entries taken in as well.
    FollowStoredDefaultCurrency();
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
    } else if (const tavix::TBaseEntry* entry = FindEntry(currentUser, tavix::kTableGeneral);
               entry && entry->header.typeCode == tavix::kTypeUser &&
               CurrencyOfUser(static_cast<const tavix::TUser&>(*entry)) != defaultCurrency) {
        // An entry naming no currency is read as the header's: saving that unchanged is no change
        // of the user's, and would beat a currency he chose meanwhile on another computer.
        auto copy = std::make_unique<tavix::TUser>(static_cast<const tavix::TUser&>(*entry));
        copy->GetStrings(*this);
        copy->defaultCurrencyId = defaultCurrency;
        (void)StoreEntry(copy); // refused, the stored default currency stays
    }
    defaultCurrencyAsStored_ = StoredDefaultCurrency();
}

uint64_t TDataBase::StoredDefaultCurrency() const {
    if (currentUser == 0) return dataBaseHeader.defaultCurrencyId;
    const tavix::TBaseEntry* entry = FindEntry(currentUser, tavix::kTableGeneral);
    // A user removed meanwhile has nothing stored to follow.
    if (!entry || entry->header.typeCode != tavix::kTypeUser) return defaultCurrencyAsStored_;
    return CurrencyOfUser(static_cast<const tavix::TUser&>(*entry));
}

void TDataBase::FollowStoredDefaultCurrency() {
    // Kept as it stood, the next save would write it back over what the other copy chose.
    if (defaultCurrency != defaultCurrencyAsStored_) return;
    defaultCurrency = StoredDefaultCurrency();
    defaultCurrencyAsStored_ = defaultCurrency;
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
                                  const std::optional<tavix::TFileRights>& like,
                                  const std::optional<TExpectedFile>& expected, bool* raced) {
    PrepareForWriting();
    tavix::TReplaceOptions options;
    options.rights = like;
    options.copy = like.has_value();
    if (expected) {
        // A sync service may deliver another computer's file at any moment, the save's lock
        // notwithstanding: it is looked at once more just before the rename.
        options.beforeRename = [&fileName, &expected] {
            tavix::TFileIdentity now;
            const bool exists = tavix::ReadFileIdentity(fileName, now);
            return exists == expected->exists && (!exists || now == expected->identity);
        };
    }
    const tavix::TReplaceResult written = tavix::ReplaceFileAtomically(
        lock, fileName, [this](tavix::IOutputStream& out) { return WriteFileTo(out); }, options);
    if (raced != nullptr) *raced = written.raced;
    report_.error = written.error;
    report_.ownerChanged = written.ownerChanged;
    report_.groupChanged = written.groupChanged;
    if (written && fileName == fileName_) NoteDisk(written.written, PrefixBytes());
    if (written) MoveMergedConflictCopies(fileName);
    return written.done;
}

std::array<uint8_t, TDataBase::kPrefixBytes> TDataBase::PrefixBytes() const {
    std::array<uint8_t, kPrefixBytes> bytes;
    TPrefixOutput out(bytes);
    (void)WriteFileHeader(out);
    return bytes;
}

void TDataBase::NoteDisk(const tavix::TFileIdentity& identity,
                         const std::array<uint8_t, kPrefixBytes>& prefix) {
    disk_ = identity;
    diskKnown_ = true;
    // What both this program and the file hold now: the base of merging what another writer saves.
    diskBase_.Keep(fileName_, identity);
    contentKnown_ = true;
    changesAtDisk_ = ChangeCount();
    prefixAtDisk_ = prefix;
}

bool TDataBase::UnchangedSinceDisk() {
    if (!contentKnown_ || !DiskAsLastSeen()) return false;
    PrepareForWriting(); // what a write would change first
    return ChangeCount() == changesAtDisk_ && PrefixBytes() == prefixAtDisk_;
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

bool TDataBase::DiskAsLastSeen() const {
    tavix::TFileIdentity now;
    return diskKnown_ && tavix::ReadFileIdentity(fileName_, now) && now == disk_;
}

DataBaseResult TDataBase::MergeDiskAndWrite(const tavix::TSaveLock& lock, bool& raced) {
    TOtherFile disk;
    const DataBaseResult code = OpenOtherFile(fileName_, disk);
    if (code != DataBaseResult::Done) return code;
    if (disk.header.dataBaseId != dataBaseHeader.dataBaseId) return DataBaseResult::OtherDataBase;
    std::unique_ptr<tavix::TByteStream> theirBody;
    // The file as this program last read or wrote it, which the other writer's save grew from too.
    tavix::TMergeBase base;
    std::optional<tavix::TDataBaseHeader> baseHeader;
    (void)ReadDiskBase(base, &baseHeader);
    {
        const TMergeBaseInUse inUse(*this, base);
        // Another writer's work is not the user's to undo: Undo goes on with his own last edit,
        // and his older steps cannot reach over what this brings in.
        TakenInChanges theirs(*this);
        // The body first: a damaged file gives nothing, not even its header groups.
        if (ReadBody(disk.in, disk.version, TBodyMode::Merge, &theirBody) != DataBaseResult::Done)
            return DataBaseResult::NotDataBase;
    }
    TakeHeaderGroups(disk, baseHeader ? &*baseHeader : nullptr);
    RebuildExRateCache();
    RefreshSchedules();
    // The file may hold just what this data base holds now, another copy's save of the same work:
    // writing it again would only hand the sync service a new file to pass around.
    PrepareForWriting();
    if (disk.identityKnown && theirBody && PrefixBytes() == disk.prefix) {
        TSameBytesOutput same(*theirBody);
        if (WriteRecords(same) && same.Same()) {
            NoteDisk(disk.identity, disk.prefix);
            MoveMergedConflictCopies(fileName_);
            return DataBaseResult::Done;
        }
    }
    TExpectedFile expected;
    expected.exists = disk.identityKnown;
    expected.identity = disk.identity;
    return WriteDataBaseFile(lock, fileName_, std::nullopt, expected, &raced) ? DataBaseResult::Done
                                                                              : DataBaseResult::FileError;
}

DataBaseResult TDataBase::SaveOnce(const tavix::TSaveLock& lock, bool plain, bool& raced) {
    raced = false;
    // A plain save would overwrite what another program or a synchronisation saved meanwhile; a
    // merging one of a file as it was last seen would merge what this data base already holds.
    if ((plain && !ChangedOnDisk()) || DiskAsLastSeen()) {
        RefreshSchedules();
        // Rewriting the same content would hand a sync service a new file that can beat real work
        // saved on another computer meanwhile.
        if (UnchangedSinceDisk()) return DataBaseResult::Done;
        TExpectedFile expected;
        expected.exists = tavix::ReadFileIdentity(fileName_, expected.identity);
        return WriteDataBaseFile(lock, fileName_, std::nullopt, expected, &raced) ? DataBaseResult::Done
                                                                                  : DataBaseResult::FileError;
    }
    return MergeDiskAndWrite(lock, raced);
}

DataBaseResult TDataBase::Save(bool plain) {
    if (!open_) return DataBaseResult::Done;
    report_ = {};
    StoreActiveDefaults();
    RebuildExRateCache();
    // The due days are entered only once what another writer saved is merged: a schedule he
    // changed or deleted meanwhile would have them entered under its old rule, or twice.
    // Held from the check of the file to its replacement: no other saver writes in between.
    const tavix::TSaveLock lock(fileName_);
    if (!lock.Held()) return LockFailure(lock);
    MergeConflictCopies(fileName_);
    for (int round = 0; round < kSaveRounds; ++round) {
        bool raced = false;
        const DataBaseResult result = SaveOnce(lock, plain, raced);
        if (!raced) return result;
        // Replaced just before the rename: what came is merged too, and the save tried again.
        plain = false;
    }
    report_.error = EBUSY;
    return DataBaseResult::Locked;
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

    // What both copies held when they were last merged; none for an import, whose file shares no
    // history with this one.
    tavix::TMergeBase base;
    std::optional<tavix::TDataBaseHeader> baseHeader;
    if (!importOnly) (void)ReadMergeBase(SyncBaseFile(otherFile), base, &baseHeader);
    // One step, opened by the first change: a copy that brings nothing new leaves Redo as it was.
    tavix::UndoStepScope step(*this, tavix::kUndoImport);
    // An imported file adds and updates; deleting here is not its to decide.
    const TBodyMode mode = importOnly ? TBodyMode::MergeWithoutDeletions : TBodyMode::Merge;
    std::unique_ptr<tavix::TByteStream> theirBody;
    {
        const TMergeBaseInUse inUse(*this, base);
        if (ReadBody(other.in, other.version, mode, importOnly ? nullptr : &theirBody) !=
            DataBaseResult::Done)
            return DataBaseResult::NotDataBase;
    }
    if (!importOnly) TakeHeaderGroups(other, baseHeader ? &*baseHeader : nullptr);
    if (!importOnly) {
        // The other copy may lie in a folder that a sync service keeps as well.
        MergeConflictCopies(otherFile);
        MergeConflictCopies(fileName_);
    }
    RebuildExRateCache();
    // What the merged schedules enter belongs to the merge's step, and goes with its undo.
    RefreshSchedules();
    if (importOnly) return DataBaseResult::Done;
    // The other copy may hold just what this one holds now: writing it again would hand a sync
    // service a new file that can beat what another computer saves there meanwhile.
    PrepareForWriting();
    if (other.identityKnown && theirBody && PrefixBytes() == other.prefix) {
        TSameBytesOutput same(*theirBody);
        if (WriteRecords(same) && same.Same()) {
            MoveMergedConflictCopies(otherFile);
            KeepSyncBase(otherFile);
            return DataBaseResult::Done;
        }
    }
    if (!WriteDataBaseFile(*lock, otherFile)) return DataBaseResult::FileError;
    KeepSyncBase(otherFile);
    return DataBaseResult::Done;
}

DataBaseResult TDataBase::StartSyncCopy(const std::filesystem::path& otherFile) {
    const DataBaseResult written = SaveToStream(otherFile);
    if (written == DataBaseResult::Done) KeepSyncBase(otherFile);
    return written;
}

std::filesystem::path TDataBase::SyncBaseFile(const std::filesystem::path& otherFile) const {
    if (settings_.syncBasesFolder.empty() || otherFile.empty()) return {};
    std::error_code error;
    std::filesystem::path where = std::filesystem::weakly_canonical(otherFile, error);
    if (error) where = std::filesystem::absolute(otherFile, error);
    // One base per other copy: a stick and a shared folder each met this copy at other times.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : where.string()) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%llu_%016llx.base",
                  static_cast<unsigned long long>(dataBaseHeader.dataBaseId),
                  static_cast<unsigned long long>(hash));
    return settings_.syncBasesFolder / name;
}

bool TDataBase::ReadMergeBase(const std::filesystem::path& fileName, tavix::TMergeBase& base,
                              std::optional<tavix::TDataBaseHeader>* header) {
    base.Clear();
    if (fileName.empty()) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    tavix::InputStream in;
    return in.Open(fileName) && ReadMergeBase(in, base, header);
}

bool TDataBase::ReadMergeBase(tavix::InputStream& in, tavix::TMergeBase& base,
                              std::optional<tavix::TDataBaseHeader>* header) {
    base.Clear();
    tavix::TDataBaseHeader baseHeader;
    uint32_t version = 0;
    const uint8_t code = ReadFileHeader(in, baseHeader, version);
    // Bases are written by this program, compressed; anything else is no base to trust.
    if ((code != kPrefixCurrent && code != kPrefixUpgrade) || version < kFirstCompressedVersion ||
        baseHeader.dataBaseId != dataBaseHeader.dataBaseId)
        return false;
    tavix::TInflatedBody body;
    const int64_t compressed = std::max<int64_t>(in.GetSize() - in.GetPosition(), 0);
    if (tavix::InflateBody(in, body, tavix::InflateLimitFor(static_cast<uint64_t>(compressed))) !=
        tavix::TInflateResult::Done)
        return false;
    if (!CollectBaseVersions(body, base)) return false;
    if (header != nullptr) *header = baseHeader;
    return true;
}

bool TDataBase::ReadDiskBase(tavix::TMergeBase& base, std::optional<tavix::TDataBaseHeader>* header) {
    base.Clear();
    std::vector<uint8_t> bytes;
    if (!diskBase_.ReadAll(bytes)) return false;
    tavix::TMemoryStream stream(std::move(bytes));
    tavix::InputStream in;
    in.Attach(stream);
    return ReadMergeBase(in, base, header);
}

void TDataBase::KeepSyncBase(const std::filesystem::path& otherFile) {
    const std::filesystem::path baseFile = SyncBaseFile(otherFile);
    if (baseFile.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(baseFile.parent_path(), error);
    // A base that could not be replaced stays as it was: an older version both copies shared
    // still is one. A half-written one never takes its place. It is this data base, hidden entries
    // and all, and as private as its file, however open the other copy's stick or folder is.
    std::optional<tavix::TFileRights> like;
    if (tavix::TFileRights rights; tavix::ReadFileRights(fileName_, rights)) like = rights;
    (void)tavix::CopyFileOver(otherFile, baseFile, false, like);
}

void TDataBase::MergeConflictCopies(const std::filesystem::path& file) {
    if (!open_ || file.empty()) return;
    const std::vector<std::filesystem::path> copies = tavix::FindConflictCopies(file);
    if (copies.empty()) return;
    // A conflict copy grew from the file as both computers last had it: beside this program's own
    // file, the file as this program last read or wrote it; beside the other copy, what the last
    // synchronisation wrote there. With it, an entry both changed keeps what each changed.
    tavix::TMergeBase base;
    std::optional<tavix::TDataBaseHeader> baseHeader;
    if (file == fileName_)
        (void)ReadDiskBase(base, &baseHeader);
    else
        (void)ReadMergeBase(SyncBaseFile(file), base, &baseHeader);
    const TMergeBaseInUse inUse(*this, base);
    for (const std::filesystem::path& copy : copies) {
        const bool known = std::any_of(pendingConflicts_.begin(), pendingConflicts_.end(),
                                       [&](const auto& pending) { return pending.first == copy; });
        const auto refuse = [&](std::vector<std::filesystem::path>& news) {
            if (!known) NoteRefusedConflictCopy(copy, news);
        };
        TOtherFile other;
        if (const DataBaseResult opened = OpenOtherFile(copy, other); opened != DataBaseResult::Done) {
            // Saved by a newer version on the other computer: sound, only not for this one to read.
            refuse(opened == DataBaseResult::NewerVersion ? conflictNews_.newer : conflictNews_.refused);
            continue;
        }
        // Another data base's file under a similar name is none of this one's business.
        if (other.header.dataBaseId != dataBaseHeader.dataBaseId) continue;
        const std::u16string otherPassword = PasswordOf(other.header);
        if (!otherPassword.empty() && !tavix::PasswordOpens(otherPassword, GetPassword())) {
            refuse(conflictNews_.refused);
            continue;
        }
        {
            TakenInChanges theirs(*this);
            if (ReadBody(other.in, other.version, TBodyMode::Merge) != DataBaseResult::Done) {
                refuse(conflictNews_.refused);
                continue;
            }
        }
        TakeHeaderGroups(other, baseHeader ? &*baseHeader : nullptr);
        if (known) continue;
        pendingConflicts_.emplace_back(copy, file);
        conflictNews_.merged.push_back(copy);
    }
}

void TDataBase::NoteRefusedConflictCopy(const std::filesystem::path& copy,
                                        std::vector<std::filesystem::path>& news) {
    // Every save looks again, and finds it as it was: the user heard of it once since the file was
    // opened, and a note at each save would bury what else a save has to say. A new file under
    // the name (some services reuse one) is news again.
    tavix::TFileIdentity identity;
    (void)tavix::ReadFileIdentity(copy, identity);
    const auto told = std::find_if(refusedTold_.begin(), refusedTold_.end(),
                                   [&](const auto& seen) { return seen.first == copy; });
    if (told != refusedTold_.end()) {
        if (told->second == identity) return;
        told->second = identity;
    } else {
        refusedTold_.emplace_back(copy, identity);
    }
    news.push_back(copy);
}

void TDataBase::MoveMergedConflictCopies(const std::filesystem::path& written) {
    for (auto pending = pendingConflicts_.begin(); pending != pendingConflicts_.end();) {
        if (pending->second != written) {
            ++pending;
            continue;
        }
        // Without a folder to keep them in, they stay, still known as merged: merging one again
        // changes nothing, and it is not news again at every save.
        if (settings_.conflictCopiesFolder.empty()) {
            ++pending;
            continue;
        }
        std::filesystem::path movedTo;
        const int error = tavix::MoveIntoFolder(pending->first, settings_.conflictCopiesFolder, movedTo);
        if (error == 0) {
            conflictNews_.moved.push_back(pending->first);
            std::erase(notMovedTold_, pending->first);
            pending = pendingConflicts_.erase(pending);
            continue;
        }
        // Kept as merged, so the next save tries the move again instead of announcing a new merge;
        // the user heard of it failing once, and hears when it succeeds.
        if (std::find(notMovedTold_.begin(), notMovedTold_.end(), pending->first) == notMovedTold_.end()) {
            notMovedTold_.push_back(pending->first);
            conflictNews_.notMoved.push_back(pending->first);
            conflictNews_.moveError = error;
        }
        ++pending;
    }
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
    diskBase_.Release();
    contentKnown_ = false;
    pendingConflicts_.clear();
    refusedTold_.clear();
    notMovedTold_.clear();
    return result;
}
