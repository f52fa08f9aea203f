#pragma once
// The program's one data-base object: the domain data base together with the file it lives in and
// the user who works with it. It opens, creates, saves, merges and closes the file, knows the
// users and the password, and formats amounts. The holder CBaseContainer owns the one instance;
// everything else reaches it through GetDataBase.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DataBaseResult.h"
#include "DataBaseSettings.h"
#include "FileReplace.h"
#include "TavixDB.h"

class TDataBase : public tavix::TTavixDB {
public:
    // How a body is taken in: into an empty store, merged by stamps, or merged without applying
    // the deletions it records (an imported file).
    enum class TBodyMode { Load, Merge, MergeWithoutDeletions };

    static constexpr uint32_t kFirstCompressedVersion = 430;
    static constexpr uint32_t kFirstStampedSlotsVersion = 440;
    static constexpr uint32_t kFirstVersionWithAllCurrencies = 420;
    static constexpr size_t kPrefixBytes = 1024;

    TDataBase();
    ~TDataBase() override;

    // ---- Opening ----
    // Done, or Upgraded (the former file is kept with ".backup" appended); any other result
    // leaves the data base closed.
    [[nodiscard]] DataBaseResult Open(const std::filesystem::path& fileName);

    // ---- Saving, merging, closing ----
    // Writes the file through "<file>.tmp"; first merges what another writer saved, unless plain
    // and the file is still the one this object last read or wrote.
    [[nodiscard]] DataBaseResult Save(bool plain);
    // Writes the data base under another name; this object's file name does not change.
    [[nodiscard]] DataBaseResult SaveToStream(const std::filesystem::path& fileName);
    // Merges another copy into this one; without import only the merged result is written back
    // to that copy. The given password is typed text or this data base's own stored password.
    [[nodiscard]] virtual DataBaseResult MergeFile(const std::filesystem::path& otherFile,
                                                   const std::u16string& password, bool importOnly);
    // Writes the data base as the other copy of a synchronisation that does not exist yet, and
    // keeps what it wrote as the base of the next merge with it.
    [[nodiscard]] DataBaseResult StartSyncCopy(const std::filesystem::path& otherFile);
    // The file that holds the base of merges with the other copy; empty without a folder for them.
    std::filesystem::path SyncBaseFile(const std::filesystem::path& otherFile) const;
    // Saves with merging unless told not to; the store is emptied once that succeeded.
    [[nodiscard]] DataBaseResult Close(bool noSave);

    // ---- New data bases ----
    [[nodiscard]] DataBaseResult New(const std::filesystem::path& fileName);
    // Resets the open data base to a new one that keeps the named groups, saves it plainly under
    // the file name and closes it.
    [[nodiscard]] DataBaseResult CreateDefaultContent(const std::filesystem::path& fileName,
                                                      const tavix::TKeptContent& kept);

    // ---- Users, log-in and password ----
    // Copies of the user entries the current user may see; no copy carries its password.
    bool GetUserList(std::vector<tavix::TUser>& list, bool withTexts);
    // The same with texts, the administrator first when asked.
    void GetUsers(std::vector<tavix::TUser>& users, bool withAdministrator);
    // Logs a user in (0 the administrator) and loads the active defaults; false for an unknown id.
    bool SetCurrentUser(uint64_t userId);
    // The user logged in could not log in again: a merge, or the undo of one, took away his user
    // entry or hid it from him, and no user took over from him. Still logged in, he keeps only his
    // rights of before; the window ends his log-in.
    bool LoggedInUserGone() const;
    // The administrator's password as stored (a salted hash, or the clear text of an older file);
    // empty when none is set or nothing is open. Compare typed text with CheckPassword.
    std::u16string GetPassword() const;
    // True when the typed text is the password of the user (0 the administrator), or none is set.
    bool CheckPassword(uint64_t userId, const std::u16string& typed);
    // Sets the administrator's password (empty: none), stored as a salted hash; false when
    // nothing is open or hashing failed, the password then unchanged.
    bool SetPassword(const std::u16string& password);

    // ---- Undo history ----
    // The store's Undo and Redo, after which the user logged in is still a user: a merge that
    // joined him into a user of his name, or him into another, may be taken back or done again.
    void Undo();
    void Redo();

    // ---- What the data base takes from the user's settings ----
    void SetSettings(TDataBaseSettings settings) { settings_ = std::move(settings); }
    const TDataBaseSettings& Settings() const { return settings_; }

    // ---- Amounts and names ----
    std::u16string FormatAmount(double amount, uint64_t currencyId, bool withSymbol);
    std::u16string FormatAccountAmount(double amount, uint64_t accountId, bool withSymbol);
    std::u16string GetAccountName(uint64_t accountId);
    std::u16string GetCategoryName(uint64_t categoryId);

    bool QueryAccounts(std::vector<tavix::TAccount>& result, uint8_t listKind, bool recompute,
                       tavix::ADate limitDate) override;
    int32_t QueryTransactions(std::vector<tavix::TTransaction>& result, uint64_t displayCurrency,
                              tavix::TTransactionQuery query) override;
    [[nodiscard]] uint64_t AddTransaction(const tavix::TTransaction& transaction) override;
    [[nodiscard]] uint64_t AddScheduledTransaction(const tavix::TScheduledTransaction& transaction) override;

    // ---- Header record and body ----
    // Stores the day (0 Monday .. 6 Sunday) and advances the header stamp, even when unchanged.
    void SetFirstDayOfWeek(uint8_t day);
    // Deflates every record at the stream's position; false when serialising, zlib or a write fails.
    bool WriteCompressedBody(tavix::IOutputStream& out) const;
    // Inflates the body from the position to the end and takes its records in. False when the
    // body is damaged or would inflate beyond its bound: a merge then takes in nothing (what it
    // began is undone); a load leaves the store for the caller to empty.
    bool ReadCompressedBody(tavix::InputStream& in, TBodyMode mode,
                            std::unique_ptr<tavix::TByteStream>* keep = nullptr);

    // What the last open, save, copy or merge found beside its result.
    const TFileReport& LastFileReport() const { return report_; }

    // ---- Conflict copies of sync services ----
    // Merges, as another writer's work, every conflict copy of the data base (same data-base id)
    // that a sync service left beside the file: opening, saving and merging a second copy do so
    // by themselves. Each is moved into the settings' folder once the file it went into is saved.
    void MergeConflictCopies(const std::filesystem::path& file);
    // What happened to conflict copies since the last call: the names merged, and of those the
    // ones moved away; the copies that could not be merged (another password, damaged) by name,
    // and apart from them those a newer version of the program wrote, which this one cannot read.
    struct TConflictNews {
        std::vector<std::filesystem::path> merged;
        std::vector<std::filesystem::path> moved;
        std::vector<std::filesystem::path> refused;
        std::vector<std::filesystem::path> newer;
        // Merged copies the backup folder could not take, and the system's reason for the last;
        // they stay where they are and are tried again at each save, without being merged or
        // named anew until the file is opened again.
        std::vector<std::filesystem::path> notMoved;
        int moveError = 0;
        bool Empty() const {
            return merged.empty() && moved.empty() && refused.empty() && newer.empty() && notMoved.empty();
        }
    };
    TConflictNews TakeConflictNews() { return std::exchange(conflictNews_, {}); }

    // What merges kept once since the last call, of what both copies added for the same thing:
    // bookings both imported from one statement, and categories (payees, tags, ...) both added
    // under one name below one parent.
    struct TMergeNews {
        size_t bookingsJoined = 0;
        // Bookings both copies imported that one copy split otherwise: kept as that copy split them.
        size_t bookingsKeptAsSplit = 0;
        size_t namesakesJoined = 0;
        bool Empty() const { return bookingsJoined == 0 && bookingsKeptAsSplit == 0 && namesakesJoined == 0; }
    };
    TMergeNews TakeMergeNews() { return std::exchange(mergeNews_, {}); }

    bool IsOpen() const { return open_; }
    const std::filesystem::path& FileName() const { return fileName_; }
    // The administrator as a user entry, built when the file was opened.
    const tavix::TUser& Administrator() const { return administrator_; }

private:
    // The entries of the groups a new data base keeps that are hidden from the logged-in user.
    std::vector<uint64_t> KeptEntriesHiddenFromUser(const tavix::TKeptContent& kept);
    using TTextSlots = std::array<TTextSlot, kTextSlotCount>;
    // Another data-base file being merged: its prefix and, from version 440, its text slots.
    struct TOtherFile;

    // A prefix code of the converted file, or the byte of BackupFailed or ConversionFailed.
    uint8_t ConvertOlderFile(std::unique_ptr<tavix::InputStream>& in, const std::filesystem::path& fileName,
                             uint32_t& version);
    void AddFurtherBuiltInCurrencies();
    void BuildAdministrator();

    // The body in any version: plain below 430, compressed from it. Done or NotDataBase.
    // A merge hands its record stream to `keep` when given, for comparing.
    DataBaseResult ReadBody(tavix::InputStream& in, uint32_t version, TBodyMode mode,
                            std::unique_ptr<tavix::TByteStream>* keep = nullptr);
    bool TakeRecords(tavix::TByteStream& body, TBodyMode mode);
    // Every stored entry of every kind, hidden ones included.
    std::vector<tavix::TBaseEntry*> ListEveryEntry();
    // Reads a file of this data base as the base of a merge, and its header record where asked;
    // false, and the base empty, when it is missing, damaged or another data base's.
    bool ReadMergeBase(const std::filesystem::path& fileName, tavix::TMergeBase& base,
                       std::optional<tavix::TDataBaseHeader>* header = nullptr);
    bool ReadMergeBase(tavix::InputStream& in, tavix::TMergeBase& base,
                       std::optional<tavix::TDataBaseHeader>* header = nullptr);
    // The file as this object last read or wrote it, while it is still there unchanged.
    bool ReadDiskBase(tavix::TMergeBase& base, std::optional<tavix::TDataBaseHeader>* header = nullptr);
    bool CollectBaseVersions(tavix::TByteStream& body, tavix::TMergeBase& base);
    // The stored user entry the user may log in with; null for none.
    const tavix::TUser* LogInEntry(uint64_t userId) const;
    // The name of the user logged in; empty for the administrator.
    std::u16string LoggedInUserName() const;
    // When the user logged in is gone, he goes on as the user who took over from him, or else as
    // the user of `name` (his name while he was there). True when the user changed.
    bool FollowGoneLoggedInUser(const std::u16string& name);
    // Keeps a copy of the other copy just written as the base of the next merge with it.
    void KeepSyncBase(const std::filesystem::path& otherFile);
    void RevertMerge();
    bool ReadTextSlots(tavix::InputStream& in, uint32_t version, TTextSlots& slots);

    DataBaseResult OpenOtherFile(const std::filesystem::path& fileName, TOtherFile& other);
    // Whether another writer replaced or rewrote the file since this object last read or wrote it.
    bool ChangedOnDisk() const;
    // The file is there and is the one this object last read or wrote.
    bool DiskAsLastSeen() const;
    // Nothing changed since the file was last read or written: no change of the store, and the
    // prefix that would be written is the one on disk.
    bool UnchangedSinceDisk();
    std::array<uint8_t, kPrefixBytes> PrefixBytes() const;
    // Notes the file as this object's content now stands in it.
    void NoteDisk(const tavix::TFileIdentity& identity, const std::array<uint8_t, kPrefixBytes>& prefix);
    // One try of a save: merging what is on disk first where it changed. Raced when the file was
    // replaced between its reading and the rename of the new one.
    DataBaseResult SaveOnce(const tavix::TSaveLock& lock, bool plain, bool& raced);
    DataBaseResult MergeDiskAndWrite(const tavix::TSaveLock& lock, bool& raced);
    // Tells of a conflict copy that could not be merged, unless the user heard of it, as it is,
    // since the file was opened.
    void NoteRefusedConflictCopy(const std::filesystem::path& copy, std::vector<std::filesystem::path>& news);
    // Moves the merged conflict copies of a file that was just written.
    void MoveMergedConflictCopies(const std::filesystem::path& written);
    // The header groups and text slots of another copy, by their stamps; the settings of the
    // header group one by one where the header of the version both grew from is known.
    void TakeHeaderGroups(const TOtherFile& other, const tavix::TDataBaseHeader* base);
    void StoreActiveDefaults();
    // The logged-in user's default currency as stored: the header's, or his user entry's.
    uint64_t StoredDefaultCurrency() const;
    // The currency a user entry names, or the header's where it names no stored currency.
    uint64_t CurrencyOfUser(const tavix::TUser& user) const;
    // After a merge: an active default currency not changed here takes what the merge stored.
    void FollowStoredDefaultCurrency();
    // Hashes passwords still kept in clear text and zeroes the unused password units.
    void PrepareForWriting();
    bool WriteFileTo(tavix::IOutputStream& out) const;
    // Writes the file through a temporary one: replacing it with its own rights, or, with `like`,
    // as a copy of the file of those rights. With `expected`, the file must still be that one
    // (or, with none there, still be absent) just before the new one is renamed over it; raced
    // and nothing written when it is not.
    struct TExpectedFile {
        bool exists = false;
        tavix::TFileIdentity identity;
    };
    bool WriteDataBaseFile(const tavix::TSaveLock& lock, const std::filesystem::path& fileName,
                           const std::optional<tavix::TFileRights>& like = std::nullopt,
                           const std::optional<TExpectedFile>& expected = std::nullopt,
                           bool* raced = nullptr);
    // The result of a lock that is not held, its reason noted.
    DataBaseResult LockFailure(const tavix::TSaveLock& lock);

    TDataBaseSettings settings_;
    TFileReport report_;
    bool open_ = false;
    std::filesystem::path fileName_;
    // The file as this object last read or wrote it; unknown for content not yet written.
    tavix::TFileIdentity disk_;
    bool diskKnown_ = false;
    tavix::TKeptFile diskBase_;
    // The largest id of the body taken in last; new ids stay above it once the file is accepted.
    uint64_t largestIdRead_ = 0;
    // The store's change count and the prefix when the content last matched the file on disk.
    bool contentKnown_ = false;
    uint64_t changesAtDisk_ = 0;
    std::array<uint8_t, kPrefixBytes> prefixAtDisk_{};
    // Conflict copies merged, each with the data-base file whose save moves it away.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pendingConflicts_;
    // The conflict copies not merged that the user was told of, as the files were then.
    std::vector<std::pair<std::filesystem::path, tavix::TFileIdentity>> refusedTold_;
    // The merged copies the folder could not take that the user was told of.
    std::vector<std::filesystem::path> notMovedTold_;
    TConflictNews conflictNews_;
    TMergeNews mergeNews_;
    tavix::TUser administrator_;
    // The stored default currency when the active one last matched it; an active one that differs
    // was chosen here and is not yet saved.
    uint64_t defaultCurrencyAsStored_ = 0;
};

// Owns the one data base of the process.
class CBaseContainer {
public:
    CBaseContainer();
    ~CBaseContainer();
    CBaseContainer(const CBaseContainer&) = delete;
    CBaseContainer& operator=(const CBaseContainer&) = delete;

    // Makes the owned data base the current one and returns it.
    TDataBase* Bind();
    TDataBase* Current() const { return current_; }

private:
    std::unique_ptr<TDataBase> owned_;
    TDataBase* current_ = nullptr;
};

// The current data base; creates the holder on the first call. Never null afterwards.
TDataBase* GetDataBase();
// Replaces any holder (its data base is closed without saving) by a new one.
TDataBase* CreateDataBaseHolder();
void ReleaseDataBaseHolder();

// Rewrites a data-base file of versions 280 to 399 as a version-410 file; true when the output
// holds a complete file.
// Eight-bit texts are read in the code page; the file stored no first day of the week and takes the
// one given.
bool ConvertOldDataBase(tavix::IInputStream& in, tavix::IOutputStream& out, const std::string& codePage,
                        uint8_t firstDayOfWeek);
