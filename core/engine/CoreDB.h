#pragma once
// The in-memory store of one data base: entries in five tables by id, the text table, deletion
// markers, the undo history, the header record and the header text slots. It makes nothing of the
// entries' meaning; the domain data base derives from it and supplies the entry factory and the
// per-user sort orders. The store is used from one thread and takes no locks.
#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataBaseHeader.h"
#include "Entry.h"
#include "EntryIds.h"
#include "EntryStore.h"
#include "EntryTable.h"
#include "KeptContent.h"
#include "MergeBase.h"
#include "SortedVectorMap.h"
#include "StoredText.h"

namespace tavix {

class UndoStepScope;

template <typename T>
concept DerivedEntry = std::derived_from<T, TBaseEntry> && !std::same_as<T, TBaseEntry>;

class TCoreDB : public IEntryStore {
public:
    // One undo step: what its changes replaced or removed, and what they added.
    struct TUndoHistoryItem {
        struct TUndoString {
            uint64_t Id = 0;
            uint64_t Stamp = 0;
            std::u16string Text;
        };
        // A deletion marker as it was before an import step changed it; none when !Present.
        struct TUndoMarker {
            uint64_t Id = 0;
            bool Present = false;
            THeader Marker;
        };
        // The list that each record went to.
        enum TList : uint8_t { kSavedEntry, kSavedString, kAddedEntry, kAddedString, kSavedMarker };

        int32_t Kind = 0;
        std::vector<std::unique_ptr<TBaseEntry>> SavedEntries;
        std::vector<TUndoString> SavedStrings;
        std::vector<std::pair<uint8_t, uint64_t>> AddedEntries; // table, id
        std::vector<uint64_t> AddedStrings;
        // Only an import step keeps the markers it changed: its undo leaves the markers as they were,
        // where any other step's undo marks what it removes.
        std::vector<TUndoMarker> SavedMarkers;
        // The list of every record, in the order recorded: a step is taken back newest record first,
        // so that whatever one id went through, it ends as it was before the step.
        std::vector<TList> Order;

        // The kind does not count.
        bool IsEmpty() const { return Order.empty(); }
    };

    struct TTextSlot {
        uint64_t textId = 0;
        uint64_t stamp = 0;
    };
    struct TTextRecord {
        uint64_t stamp = 0;
        // The text's spare bytes hold the table's flag of a live slot: a text slot takes 32 bytes, not 40.
        [[no_unique_address]] TStoredText text;
    };

    // Where reading a record stream stopped. A damaged record (a body that cannot be read, a length
    // that does not fit its record or the stream, a header cut short) stops the reading; what was
    // read before it stays applied.
    struct TReadResult {
        bool complete = true;
        int64_t stoppedAt = 0; // stream position of the damaged record, or of the end
        uint64_t records = 0;  // records taken in before the stop
        // The largest id of the records read; the caller keeps new ids above it once it has
        // accepted the stream, so that a refused stream leaves the id generator as it was.
        uint64_t largestId = 0;
        explicit operator bool() const { return complete; }
    };

    // How a record stream is read.
    struct TReadOptions {
        bool load = false;
        // Loading: a first pass over the headers sizes the tables, then the stream is read again
        // from its start. Off for a stream that only goes forward.
        bool sizeTablesFirst = true;
        // Loading without that pass: room for this many records in each of the tables that grow
        // with the data (transactions, child entries, texts), from an estimate known beforehand.
        // Room not filled is never touched and costs no memory; a table still grows past it.
        size_t expectedRecords = 0;
        // Loading a large data base: its entries and texts are taken in huge pages from the first,
        // and the entry pool makes its chunks ready on a thread of its own meanwhile.
        bool large = false;
        // Records that no reader keeps (type code 0, kinds this program does not know) may take
        // this many bytes at most; past it the stream is damaged.
        uint64_t maxIgnoredBytes = UINT64_MAX;
    };

    // Results of ReadFileHeader.
    enum : uint8_t {
        kPrefixCurrent = 0,      // version 440
        kPrefixConvert = 1,      // 280 to 399: an older form that is converted first
        kPrefixUpgrade = 2,      // 400 to 439
        kPrefixNewer = 250,      // above 440
        kPrefixTooOld = 251,     // below 280
        kPrefixNotDataBase = 255 // -1 as a signed byte: wrong signature or a header cut short
    };
    static constexpr int32_t kFormatVersion = 440;
    static constexpr int32_t kBodyOffset = 1024;
    static constexpr int kTextSlotCount = 5;
    // The kind of a step that recording creates because no step was opened; reported as nothing to undo.
    static constexpr int32_t kUndoKindNone = 0;
    static constexpr int32_t kUndoKindImport = 1;
    static constexpr int32_t kUndoHistoryDepth = 50;

    TCoreDB() = default;
    ~TCoreDB() override;
    TCoreDB(const TCoreDB&) = delete;
    TCoreDB& operator=(const TCoreDB&) = delete;

    // A new empty entry of the kind, or null when the code is no entry kind.
    virtual std::unique_ptr<TBaseEntry> CreateEntry(int32_t typeCode) = 0;
    // Whether the entry is closed to the logged-in user through the entries it hangs on or names
    // (a category's parents, an account's group, a booking's accounts and references). The store
    // judges an entry's own flags; the domain data base knows what lies beyond them.
    virtual bool IsClosedThroughOthers(const TBaseEntry& /*entry*/) const { return false; }

    // ---- Entries ----
    bool HasEntry(uint64_t id, int table) const override;
    // The stored entry, borrowed until the next change of the store; null for id 0 or when absent.
    TBaseEntry* FindEntry(uint64_t id, int table) const;
    TBaseEntry* LookupEntry(uint64_t id, int table) const { return FindEntry(id, table); }
    // Appends the entries of that type code in ascending id, leaving out those hidden for the user.
    bool ListEntries(int32_t typeCode, int table, std::vector<TBaseEntry*>& out) const;
    // Calls f(entry) for the same entries in the same order while walking the table: a walk that
    // reads every entry anyway touches each one once instead of once to list it and again to read
    // it. Should f change the store (a query asked from inside a caller's test enters the due
    // dates of schedules), the table's slots may move: the walk then goes on from the id after
    // the last one it reached, so no entry is visited twice.
    template <typename F> void ForEachListedEntry(int32_t typeCode, int table, F&& f) const {
        if (!ValidTable(table)) return;
        uint64_t from = 0;
        for (bool moved = true; moved;) {
            moved = false;
            const uint64_t changes = changeCount_;
            tables_[table].ForEachFrom(from, [&](TBaseEntry& entry) {
                const uint64_t id = entry.header.id;
                if (entry.header.typeCode == typeCode && !IsHiddenForCurrentUser(entry.header)) f(entry);
                if (changeCount_ == changes) return true;
                moved = id != UINT64_MAX;
                from = id + 1;
                return false;
            });
        }
    }

    // Takes the entry, stores it under `id` (stamp = the id, or the clock's stamp when the id is
    // ahead of the clock) and returns the id; 0 when refused (no
    // entry, id 0, or the id already taken in its table). The caller's pointer is null afterwards.
    // A user other than the administrator becomes the owner of what he adds.
    [[nodiscard]] uint64_t AddEntry(std::unique_ptr<TBaseEntry>& entry, uint64_t id);
    // The same for an entry the program makes as a copy of a stored one (the occurrences entered
    // from a schedule): the copy takes the original's owner and flags, whoever is logged in.
    // 0 when the original is not stored.
    [[nodiscard]] uint64_t AddEntryAsCopyOf(std::unique_ptr<TBaseEntry>& entry, uint64_t id,
                                            uint64_t originalId, int originalTable);
    // Replaces the stored entry of the same id and kind; false (the object destroyed) when there is
    // none or it is hidden or read-only for the user. Only the administrator changes owners, and a
    // user changes the flags of his own entries only.
    [[nodiscard]] bool StoreEntry(std::unique_ptr<TBaseEntry>& entry);
    // The program's own bookkeeping on a stored entry (moving a schedule on): replaces it keeping
    // its owner and flags and the stamp the caller set. No rights apply. Recorded like any change.
    [[nodiscard]] bool StoreEntryKeepingAccess(std::unique_ptr<TBaseEntry>& entry);
    // The same for a merge that hands an entry to another owner: the copy's owner and flags stand.
    [[nodiscard]] bool StoreEntryOfMerge(std::unique_ptr<TBaseEntry>& entry);
    // The same, recording nothing in the undo history and leaving every step as it is, redo steps
    // included.
    [[nodiscard]] bool StoreEntryWithoutUndo(std::unique_ptr<TBaseEntry>& entry);
    // Removes the entry into the undo history and releases its texts and children; with `mark`
    // leaves a deletion marker. False for id 0, an absent entry, or one hidden or read-only for the user.
    [[nodiscard]] bool DeleteEntry(int table, uint64_t id, bool mark);
    // The same without the rights of the user logged in: for a merge, which takes in and gives
    // up entries whoever is logged in. Recorded like any change; false when there is no such entry.
    [[nodiscard]] bool DeleteEntryOfMerge(int table, uint64_t id, bool mark);
    // Lets a merge take in again an entry deleted here: the deletion marker goes, recorded.
    void EraseDeletionMarkerOfMerge(uint64_t id) { EraseMarker(id); }

    // The same for owners of a derived kind; the caller's pointer is null afterwards as well.
    template <typename T>
    requires DerivedEntry<T>
    [[nodiscard]] uint64_t AddEntry(std::unique_ptr<T>& entry, uint64_t id) {
        std::unique_ptr<TBaseEntry> base(entry.release());
        return AddEntry(base, id);
    }
    template <typename T>
    requires DerivedEntry<T>
    [[nodiscard]] uint64_t AddEntryAsCopyOf(std::unique_ptr<T>& entry, uint64_t id, uint64_t originalId,
                                            int originalTable) {
        std::unique_ptr<TBaseEntry> base(entry.release());
        return AddEntryAsCopyOf(base, id, originalId, originalTable);
    }
    template <typename T>
    requires DerivedEntry<T>
    [[nodiscard]] bool StoreEntry(std::unique_ptr<T>& entry) {
        std::unique_ptr<TBaseEntry> base(entry.release());
        return StoreEntry(base);
    }
    template <typename T>
    requires DerivedEntry<T>
    [[nodiscard]] bool StoreEntryKeepingAccess(std::unique_ptr<T>& entry) {
        std::unique_ptr<TBaseEntry> base(entry.release());
        return StoreEntryKeepingAccess(base);
    }
    template <typename T>
    requires DerivedEntry<T>
    [[nodiscard]] bool StoreEntryWithoutUndo(std::unique_ptr<T>& entry) {
        std::unique_ptr<TBaseEntry> base(entry.release());
        return StoreEntryWithoutUndo(base);
    }

    bool ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const override;
    bool ReplaceChildren(uint64_t parentId, int32_t typeCode,
                         std::vector<std::unique_ptr<TBaseEntry>>& children) override;
    void AddDeletionMarker(THeader header);

    bool IsHiddenForCurrentUser(const THeader& header) const {
        return currentUser != 0 && header.owner != currentUser && header.hidden != 0;
    }
    bool IsReadOnlyForCurrentUser(const THeader& header) const {
        return currentUser != 0 && header.owner != currentUser && header.readOnly != 0;
    }

    // ---- Texts ----
    // Returns the id the text is stored under now; 0 when the text is empty (the record is deleted).
    uint64_t PutString(uint64_t textId, const std::u16string& text) override;
    std::u16string GetString(uint64_t textId) const override;
    // The text is emptied first; false when the id names no record.
    bool GetString(uint64_t textId, std::u16string& text) const;
    void DeleteString(uint64_t textId, bool withMarker) override;
    // DeleteString telling whether a record was removed.
    bool EraseString(uint64_t textId, bool withMarker);
    const TTextRecord* FindText(uint64_t textId) const { return textId ? texts_.Find(textId) : nullptr; }
    // FindText for ids asked in ascending order; `hint` is 0 before the first.
    const TTextRecord* FindTextAscending(uint64_t textId, size_t& hint) const {
        return textId ? texts_.FindAscending(textId, hint) : nullptr;
    }

    // ---- Undo history ----
    void BeginUndoStep(int32_t kind);
    // Takes the current step back in place, turning it into its own inverse. What the user may not
    // change is left alone, as a store would leave it: an entry hidden or read-only for him, with
    // its texts and child entries.
    void Undo();
    void Redo();
    void DropUndoStep();
    // Discards empty steps at the current number; 0 when there is nothing to undo.
    int32_t GetUndoKind();
    int32_t GetRedoKind() const;
    uint32_t CurrentUndoStep() const { return currentStep_; }
    const TUndoHistoryItem* FindUndoStep(uint32_t number) const;
    // Whether the current step added or replaced the entry: what follows from that change belongs
    // to the same step.
    bool CurrentStepHolds(uint64_t id, int table) const;
    size_t UndoStepCount() const { return steps_.size(); }
    // The entries (table, id) the last Undo or Redo put back, replaced or removed, and how many
    // of either have run: a list filled after one can select what it touched.
    const std::vector<std::pair<uint8_t, uint64_t>>& LastRevertedEntries() const { return lastReverted_; }
    uint64_t RevertCount() const { return revertCount_; }
    // The undo step the last Undo or Redo left current: while it still is, no step of the user's
    // has been recorded since.
    uint32_t StepAfterLastRevert() const { return stepAfterRevert_; }

    // While one of these lives, the store's changes record nothing and the undo history, redo steps
    // included, stays as it is: for changes the program makes of itself and that are not the user's
    // to undo (entering due scheduled occurrences).
    class UnrecordedChanges {
    public:
        explicit UnrecordedChanges(TCoreDB& db) : db_(db) { ++db_.unrecordedDepth_; }
        ~UnrecordedChanges() { --db_.unrecordedDepth_; }
        UnrecordedChanges(const UnrecordedChanges&) = delete;
        UnrecordedChanges& operator=(const UnrecordedChanges&) = delete;

    private:
        TCoreDB& db_;
    };

    // While one lives, the store's changes are another writer's, taken in by a merging save: they
    // are no step of the user's and the history keeps its place, redo steps included. A step that
    // touched an entry, text or marker that they change would undo or redo over the other writer's
    // newer work, so the history loses that step and every step behind it (older ones below the
    // current number, newer ones above).
    class TakenInChanges {
    public:
        explicit TakenInChanges(TCoreDB& db);
        ~TakenInChanges();
        TakenInChanges(const TakenInChanges&) = delete;
        TakenInChanges& operator=(const TakenInChanges&) = delete;

    private:
        TCoreDB& db_;
    };
    // What the last TakenInChanges took in, once: the user's news of another writer's work. Null
    // when nothing was taken in since it was last asked for.
    std::unique_ptr<TUndoHistoryItem> TakeLastTakenIn() { return std::move(lastTakenIn_); }

    // Takes back every change recorded since the recording began: the changes taken in so far, or
    // the open step (nothing when an undo-step guard has not opened its step yet); the step and
    // its inverse are forgotten, and no rights apply. For a merge that stopped halfway.
    void TakeBackRecording();

    // How many changes the store took since it was made, recorded or not: a save that finds it
    // where it was when the file was read or written has nothing new to write.
    uint64_t ChangeCount() const { return changeCount_; }
    // How many merges, and takings back of merges or imports, changed the store. A merge changes
    // texts without moving the stamps of the entries that show them, and an entry whose stamp
    // stays when two copies tie: a list that keeps rows known unchanged by their entries' stamps
    // fills them again after one.
    uint64_t MergeCount() const { return mergeCount_; }

    // ---- Deletion markers ----
    const THeader* FindDeletionMarker(uint64_t id) const { return markers_.Find(id); }
    size_t DeletionMarkerCount() const { return markers_.Size(); }

    // ---- File prefix and record stream ----
    // Writes the 1024-byte prefix and leaves the stream at 1024; false when a write came up short.
    bool WriteFileHeader(IOutputStream& out) const;
    // Checks signature and version, reads the header record into `header` and moves to the body;
    // one of the kPrefix codes. `version` receives the file's version in every case.
    uint8_t ReadFileHeader(IInputStream& in, TDataBaseHeader& header, uint32_t& version);
    // Whether a file's first bytes carry the data-base signature, whatever its version: what tells
    // a data base from a statement or any other file.
    static bool HasFileSignature(const void* start, size_t size);
    // Entries by table and id, then texts, then deletion markers; false when a write came up short.
    bool WriteRecords(IOutputStream& out) const;
    // Load mode fills the store; merge mode applies the records by change stamp and records every
    // change in the current undo step.
    TReadResult ReadRecords(IInputStream& in, bool load) { return ReadRecords(in, TReadOptions{load}); }
    TReadResult ReadRecords(IInputStream& in, const TReadOptions& options);
    // The version both copies of the next merges last shared, or none; the caller keeps it alive
    // while it is set. With it an entry changed on both copies keeps each copy's changed parts.
    void SetMergeBase(const TMergeBase* base) { mergeBase_ = base; }
    const TMergeBase* MergeBaseInUse() const { return mergeBase_; }

    // ---- Clearing ----
    void Clear();
    void ResetDatabase(const TKeptContent& kept);

    size_t EntryCount(int table) const { return ValidTable(table) ? tables_[table].Size() : 0; }
    // Moves on with every entry put into the table, taken out or replaced, loading included.
    uint64_t TableVersion(int table) const { return ValidTable(table) ? tables_[table].Version() : 0; }
    // The ids changed in the table since the last call (see TEntryTable::TakeChangedIds).
    bool TakeChangedIds(int table, std::vector<uint64_t>& ids) {
        ids.clear();
        return ValidTable(table) && tables_[table].TakeChangedIds(ids);
    }
    size_t TextCount() const { return texts_.Size(); }

    uint8_t FirstDayOfWeek() const override { return dataBaseHeader.firstDayOfWeek; }

    // Read and written directly by the data-base file layer.
    TDataBaseHeader dataBaseHeader;
    uint64_t currentUser = 0; // 0: the administrator
    std::array<TTextSlot, kTextSlotCount> textSlots{};

private:
    friend class UndoStepScope;
    struct TRefusedReverts;
    static bool ValidTable(int table) { return table >= 0 && table < kTableCount; }

    uint64_t InsertNewEntry(std::unique_ptr<TBaseEntry>& entry, uint64_t id, uint64_t stamp);

    // Recording into the current step (opening a guard's step first), or into the changes taken
    // in; nothing while changes are unrecorded.
    TUndoHistoryItem* RecordingStep();
    void RecordSavedEntry(std::unique_ptr<TBaseEntry> entry);
    void RecordAddedEntry(uint8_t table, uint64_t id);
    void RecordSavedString(uint64_t id, const TTextRecord& record);
    void RecordAddedString(uint64_t id);
    // Notes a marker as it is, before a change, in an import step only.
    void RecordMarker(uint64_t id);
    // Every change of a marker outside loading goes through these, so an import step can restore it.
    void AssignMarker(const THeader& marker);
    bool InsertMarker(const THeader& marker); // false: a marker of that id was there and stays
    void EraseMarker(uint64_t id);

    // Takes the records back newest first, recording the reverse changes into the recording step.
    void Revert(TUndoHistoryItem& records, int32_t kind, bool withRights);
    TRefusedReverts RefusedReverts(const TUndoHistoryItem& records) const;
    void PutBackEntry(std::unique_ptr<TBaseEntry> saved, bool import);
    void PutBackText(const TUndoHistoryItem::TUndoString& saved, bool import);
    void PutBackMarker(const TUndoHistoryItem::TUndoMarker& saved);
    // Drops the steps that touched any of the ids, with every step behind them.
    void ForgetStepsTouching(const TUndoHistoryItem& changes);

    // Record stream reading, one record kind each; false: the record is damaged.
    struct TReadContext;
    // The table that entries of the kind go to, or -1; learnt once per reading.
    int TableOfKind(int32_t typeCode, TReadContext& context);
    // Whether a reader keeps records of the kind: a known kind of a valid table.
    bool KeptKind(int32_t typeCode, TReadContext& context);
    // Makes room in every table for the records of the stream ahead, leaving the position as it was.
    void ReserveForLoad(IInputStream& in, TReadContext& context);
    void ReadMarkerRecord(const THeader& header, TReadContext& context);
    bool ReadTextRecord(IInputStream& in, const THeader& header, TReadContext& context);
    bool ReadEntryRecord(IInputStream& in, const THeader& header, TReadContext& context);
    void MergeText(const THeader& header, std::u16string&& text, TReadContext& context);
    // Brings back the texts that a merge removed through deletion markers while an entry still in
    // the store refers to them.
    void KeepReferencedTexts(TReadContext& context);
    void MergeEntry(std::unique_ptr<TBaseEntry> entry);
    // The entry built from the parts of both versions that the base picks; null when the whole
    // later version is right.
    std::unique_ptr<TBaseEntry> CombinedVersion(const TBaseEntry& ours, std::unique_ptr<TBaseEntry>& theirs,
                                                bool theirsLater) const;

    std::array<TEntryTable, kTableCount> tables_{TEntryTable(), TEntryTable(), TEntryTable(),
                                                 TEntryTable(/*indexByParent=*/true), TEntryTable()};
    // The characters of the texts read with a data base; declared first, so that it outlives texts_.
    TTextArena textArena_;
    SortedVectorMap<uint64_t, TTextRecord> texts_;
    SortedVectorMap<uint64_t, THeader> markers_;
    std::map<uint32_t, TUndoHistoryItem> steps_;
    uint32_t currentStep_ = 0;
    std::vector<std::pair<uint8_t, uint64_t>> lastReverted_;
    uint64_t revertCount_ = 0;
    uint32_t stepAfterRevert_ = 0;
    int unrecordedDepth_ = 0;
    uint64_t changeCount_ = 0;
    uint64_t mergeCount_ = 0;
    const TMergeBase* mergeBase_ = nullptr;
    // The changes taken in while a TakenInChanges lives.
    std::unique_ptr<TUndoHistoryItem> takenIn_;
    std::unique_ptr<TUndoHistoryItem> lastTakenIn_;
    // The outermost undo-step guard alive: its step opens at the first recorded change.
    UndoStepScope* activeScope_ = nullptr;
    // A step being taken back records into itself, whatever guard is alive.
    bool reverting_ = false;
    // Taking back an import step leaves no markers: its own ones are restored from the step.
    bool markersOff_ = false;
};

} // namespace tavix
