// The undo history: numbered steps, each taken back in place into its own inverse.
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CoreDB.h"
#include "TextReferences.h"
#include "UndoStepScope.h"

namespace tavix {

namespace {

using TStep = TCoreDB::TUndoHistoryItem;

// Entries are told apart by table and id: a damaged file may repeat an id in two tables.
using EntryKey = std::pair<uint8_t, uint64_t>;
struct EntryKeyHash {
    size_t operator()(const EntryKey& key) const { return std::hash<uint64_t>()(key.second) ^ key.first; }
};

TStep EmptyStep(int32_t kind) {
    TStep step;
    step.Kind = kind;
    return step;
}

// Moves the records out, leaving the step with its kind and nothing else.
TStep TakeRecords(TStep& step) {
    TStep records = std::move(step);
    step = EmptyStep(records.Kind);
    return records;
}

// Every id that the step's records name, entries, texts and markers alike.
template <typename Visit> void ForEachRecordedId(const TStep& step, Visit visit) {
    for (const auto& entry : step.SavedEntries)
        visit(entry->header.id);
    for (const auto& text : step.SavedStrings)
        visit(text.Id);
    for (const auto& [table, id] : step.AddedEntries)
        visit(id);
    for (uint64_t id : step.AddedStrings)
        visit(id);
    for (const auto& marker : step.SavedMarkers)
        visit(marker.Id);
}

bool Touches(const TStep& step, const std::unordered_set<uint64_t>& ids) {
    bool touched = false;
    ForEachRecordedId(step, [&](uint64_t id) { touched = touched || ids.count(id) != 0; });
    return touched;
}

} // namespace

// What taking a step back must leave alone for the user logged in: entries he may not change, as
// a store would refuse them, with the texts and child entries that belong to them.
struct TCoreDB::TRefusedReverts {
    std::unordered_set<EntryKey, EntryKeyHash> entries;
    std::unordered_set<uint64_t> texts;
};

TCoreDB::TUndoHistoryItem* TCoreDB::RecordingStep() {
    // Every change of the store passes here just before or after it is made.
    ++changeCount_;
    if (unrecordedDepth_ > 0) return nullptr;
    if (takenIn_) return takenIn_.get();
    if (activeScope_ && !reverting_) activeScope_->touch();
    auto it = steps_.find(currentStep_);
    if (it == steps_.end()) it = steps_.emplace(currentStep_, EmptyStep(kUndoKindNone)).first;
    return &it->second;
}

void TCoreDB::RecordSavedEntry(std::unique_ptr<TBaseEntry> entry) {
    if (!entry) return;
    if (TUndoHistoryItem* step = RecordingStep()) {
        step->SavedEntries.push_back(std::move(entry));
        step->Order.push_back(TUndoHistoryItem::kSavedEntry);
    }
}

void TCoreDB::RecordAddedEntry(uint8_t table, uint64_t id) {
    if (TUndoHistoryItem* step = RecordingStep()) {
        step->AddedEntries.emplace_back(table, id);
        step->Order.push_back(TUndoHistoryItem::kAddedEntry);
    }
}

void TCoreDB::RecordSavedString(uint64_t id, const TTextRecord& record) {
    if (TUndoHistoryItem* step = RecordingStep()) {
        step->SavedStrings.push_back(TUndoHistoryItem::TUndoString{id, record.stamp, record.text.Str()});
        step->Order.push_back(TUndoHistoryItem::kSavedString);
    }
}

void TCoreDB::RecordAddedString(uint64_t id) {
    if (TUndoHistoryItem* step = RecordingStep()) {
        step->AddedStrings.push_back(id);
        step->Order.push_back(TUndoHistoryItem::kAddedString);
    }
}

void TCoreDB::RecordMarker(uint64_t id) {
    TUndoHistoryItem* step = RecordingStep();
    if (!step || step->Kind != kUndoKindImport) return;
    TUndoHistoryItem::TUndoMarker saved;
    saved.Id = id;
    if (const THeader* marker = markers_.Find(id)) {
        saved.Present = true;
        saved.Marker = *marker;
    }
    step->SavedMarkers.push_back(saved);
    step->Order.push_back(TUndoHistoryItem::kSavedMarker);
}

void TCoreDB::AssignMarker(const THeader& marker) {
    RecordMarker(marker.id);
    markers_.Assign(marker.id, THeader(marker));
}

bool TCoreDB::InsertMarker(const THeader& marker) {
    if (markers_.Find(marker.id)) return false;
    RecordMarker(marker.id);
    return markers_.Insert(marker.id, THeader(marker));
}

void TCoreDB::EraseMarker(uint64_t id) {
    if (!markers_.Find(id)) return;
    RecordMarker(id);
    markers_.Erase(id);
}

void TCoreDB::BeginUndoStep(int32_t kind) {
    // A step that was opened and never used neither stays nor pushes older steps out.
    auto current = steps_.find(currentStep_);
    if (current != steps_.end() && current->second.IsEmpty()) {
        steps_.erase(current);
        --currentStep_;
    }
    steps_.erase(currentStep_ - kUndoHistoryDepth);
    // Whatever was undone cannot be redone once a new step begins.
    for (uint32_t number = currentStep_ + 1;; ++number) {
        auto redo = steps_.find(number);
        if (redo == steps_.end()) break;
        steps_.erase(redo);
    }
    ++currentStep_;
    steps_[currentStep_] = EmptyStep(kind);
}

TCoreDB::TRefusedReverts TCoreDB::RefusedReverts(const TUndoHistoryItem& records) const {
    TRefusedReverts refused;
    if (currentUser == 0) return refused;
    auto restricted = [&](const TBaseEntry& entry) {
        return IsHiddenForCurrentUser(entry.header) || IsReadOnlyForCurrentUser(entry.header) ||
               IsClosedThroughOthers(entry);
    };

    // The versions the step would put back, by entry.
    std::unordered_map<EntryKey, std::vector<const TBaseEntry*>, EntryKeyHash> saved;
    for (const auto& entry : records.SavedEntries)
        saved[{entry->GetTable(), entry->header.id}].push_back(entry.get());
    std::unordered_set<EntryKey, EntryKeyHash> keys;
    for (const auto& [key, versions] : saved)
        keys.insert(key);
    for (const EntryKey& key : records.AddedEntries)
        keys.insert(key);

    // An entry stored now is judged as a store judges it; an entry gone is not brought back when
    // a version of it belongs to someone whose entry the user may not change. Either stays when
    // what it hangs on or names is closed to him now, as a change of his own would be refused:
    // a merge may have closed an account or category since his step.
    TTextReferences references({}, this);
    std::unordered_set<uint64_t> refusedIds;
    for (const EntryKey& key : keys) {
        const TBaseEntry* stored = FindEntry(key.second, key.first);
        const auto versions = saved.find(key);
        bool refuse = stored && restricted(*stored);
        if (versions != saved.end())
            for (const TBaseEntry* version : versions->second)
                refuse = refuse || (stored ? IsClosedThroughOthers(*version) : restricted(*version));
        if (!refuse) continue;
        refused.entries.insert(key);
        refusedIds.insert(key.second);
        if (stored) references.Collect(*stored);
        if (versions != saved.end())
            for (const TBaseEntry* version : versions->second)
                references.Collect(*version);
    }
    if (refusedIds.empty()) return refused;

    refused.texts.insert(references.texts.begin(), references.texts.end());
    for (uint64_t child : references.children)
        refused.entries.insert({kTableChildren, child});
    // Children the step removed or added follow their parent as well.
    for (const auto& entry : records.SavedEntries)
        if (refusedIds.count(entry->GetParentId()))
            refused.entries.insert({entry->GetTable(), entry->header.id});
    for (const EntryKey& key : records.AddedEntries)
        if (const TBaseEntry* child = FindEntry(key.second, key.first))
            if (refusedIds.count(child->GetParentId())) refused.entries.insert(key);
    return refused;
}

void TCoreDB::PutBackEntry(std::unique_ptr<TBaseEntry> saved, bool import) {
    const uint8_t table = saved->GetTable();
    const uint64_t id = saved->header.id;
    if (!ValidTable(table)) return;
    // Put back directly: its text ids name the records that the step puts back.
    if (const TBaseEntry* current = tables_[table].Find(id)) {
        // Putting back is a change newer than the version it replaces, which another copy may
        // already hold: under its old stamp a merge would bring the undone version back.
        if (!import) saved->header.stamp = NextStampAfter(current->header.stamp);
        RecordSavedEntry(tables_[table].Replace(std::move(saved)));
        return;
    }
    // An import is taken back as though it never came: stamps and markers as they were. Anything
    // else brought back is a new change, newer than the deletion that a copy may have seen.
    if (!import) saved->header.stamp = NewStamp();
    tables_[table].Insert(saved);
    RecordAddedEntry(table, id);
    if (!import) EraseMarker(id);
}

void TCoreDB::PutBackText(const TUndoHistoryItem::TUndoString& saved, bool import) {
    if (TTextRecord* record = texts_.Find(saved.Id)) {
        RecordSavedString(saved.Id, *record);
        record->stamp = import ? saved.Stamp : NextStampAfter(record->stamp);
        record->text = saved.Text;
        return;
    }
    texts_.Insert(saved.Id, TTextRecord{import ? saved.Stamp : NewStamp(), TStoredText(saved.Text)});
    RecordAddedString(saved.Id);
    if (!import) EraseMarker(saved.Id);
}

void TCoreDB::PutBackMarker(const TUndoHistoryItem::TUndoMarker& saved) {
    if (saved.Present)
        AssignMarker(saved.Marker);
    else
        EraseMarker(saved.Id);
}

void TCoreDB::Revert(TUndoHistoryItem& records, int32_t kind, bool withRights) {
    const bool import = kind == kUndoKindImport;
    if (import) ++mergeCount_;
    const TRefusedReverts refused = withRights ? RefusedReverts(records) : TRefusedReverts{};
    const bool wasReverting = std::exchange(reverting_, true);
    const bool wereMarkersOff = std::exchange(markersOff_, import);

    // Newest record first: whatever one id went through within the step, its oldest record, what
    // it was before the step, is the one applied last.
    size_t savedEntries = records.SavedEntries.size();
    size_t savedStrings = records.SavedStrings.size();
    size_t addedEntries = records.AddedEntries.size();
    size_t addedStrings = records.AddedStrings.size();
    size_t savedMarkers = records.SavedMarkers.size();
    for (auto list = records.Order.rbegin(); list != records.Order.rend(); ++list) {
        switch (*list) {
        case TUndoHistoryItem::kAddedEntry: {
            const EntryKey key = records.AddedEntries[--addedEntries];
            // Refused by the store as well for an entry the user may not delete.
            if (!refused.entries.count(key)) (void)DeleteEntry(key.first, key.second, !import);
            break;
        }
        case TUndoHistoryItem::kAddedString: {
            const uint64_t id = records.AddedStrings[--addedStrings];
            if (!refused.texts.count(id)) EraseString(id, !import);
            break;
        }
        case TUndoHistoryItem::kSavedString: {
            const TUndoHistoryItem::TUndoString& saved = records.SavedStrings[--savedStrings];
            if (!refused.texts.count(saved.Id)) PutBackText(saved, import);
            break;
        }
        case TUndoHistoryItem::kSavedEntry: {
            std::unique_ptr<TBaseEntry>& saved = records.SavedEntries[--savedEntries];
            if (!refused.entries.count({saved->GetTable(), saved->header.id}))
                PutBackEntry(std::move(saved), import);
            break;
        }
        case TUndoHistoryItem::kSavedMarker:
            PutBackMarker(records.SavedMarkers[--savedMarkers]);
            break;
        }
    }
    markersOff_ = wereMarkersOff;
    reverting_ = wasReverting;
}

void TCoreDB::Undo() {
    auto it = steps_.find(currentStep_);
    if (it == steps_.end()) return;
    // The reverse changes are recorded into the same, now empty, step.
    TUndoHistoryItem records = TakeRecords(it->second);
    lastReverted_.clear();
    for (const auto& saved : records.SavedEntries)
        lastReverted_.emplace_back(saved->GetTable(), saved->header.id);
    lastReverted_.insert(lastReverted_.end(), records.AddedEntries.begin(), records.AddedEntries.end());
    ++revertCount_;
    Revert(records, records.Kind, true);
    --currentStep_;
    stepAfterRevert_ = currentStep_;
}

void TCoreDB::Redo() {
    if (steps_.find(currentStep_ + 1) == steps_.end()) return;
    ++currentStep_;
    Undo();
    ++currentStep_;
    stepAfterRevert_ = currentStep_;
}

void TCoreDB::DropUndoStep() {
    auto it = steps_.find(currentStep_);
    if (it == steps_.end()) return;
    steps_.erase(it);
    --currentStep_;
}

int32_t TCoreDB::GetUndoKind() {
    for (;;) {
        auto it = steps_.find(currentStep_);
        if (it == steps_.end()) return 0;
        if (!it->second.IsEmpty()) return it->second.Kind;
        steps_.erase(it);
        --currentStep_;
    }
}

int32_t TCoreDB::GetRedoKind() const {
    auto it = steps_.find(currentStep_ + 1);
    return it == steps_.end() ? 0 : it->second.Kind;
}

const TCoreDB::TUndoHistoryItem* TCoreDB::FindUndoStep(uint32_t number) const {
    auto it = steps_.find(number);
    return it == steps_.end() ? nullptr : &it->second;
}

bool TCoreDB::CurrentStepHolds(uint64_t id, int table) const {
    const TUndoHistoryItem* step = FindUndoStep(currentStep_);
    if (!step) return false;
    for (const auto& [addedTable, addedId] : step->AddedEntries)
        if (addedId == id && addedTable == table) return true;
    for (const auto& saved : step->SavedEntries)
        if (saved->header.id == id && saved->GetTable() == table) return true;
    return false;
}

void TCoreDB::TakeBackRecording() {
    if (takenIn_) {
        TUndoHistoryItem records = TakeRecords(*takenIn_);
        Revert(records, kUndoKindImport, false);
        *takenIn_ = EmptyStep(kUndoKindImport); // its inverse is forgotten
        return;
    }
    if (activeScope_ && !activeScope_->opened()) return; // nothing was recorded
    auto it = steps_.find(currentStep_);
    if (it == steps_.end()) return;
    TUndoHistoryItem records = TakeRecords(it->second);
    Revert(records, records.Kind, false);
    // Neither the step nor its inverse may be redone.
    steps_.erase(currentStep_);
    --currentStep_;
}

void TCoreDB::ForgetStepsTouching(const TUndoHistoryItem& changes) {
    std::unordered_set<uint64_t> ids;
    ForEachRecordedId(changes, [&](uint64_t id) { ids.insert(id); });
    if (ids.empty()) return;
    // Older steps: the newest that touched one of the ids goes, and the history below it, which
    // may rely on it.
    for (uint32_t back = 0; back <= static_cast<uint32_t>(kUndoHistoryDepth); ++back) {
        auto it = steps_.find(currentStep_ - back);
        if (it == steps_.end() || !Touches(it->second, ids)) continue;
        for (uint32_t older = back; older <= static_cast<uint32_t>(kUndoHistoryDepth) + 1; ++older)
            steps_.erase(currentStep_ - older);
        break;
    }
    // Redo steps: the first that touched one goes, and those above it.
    for (uint32_t number = currentStep_ + 1;; ++number) {
        auto it = steps_.find(number);
        if (it == steps_.end()) break;
        if (!Touches(it->second, ids)) continue;
        while (steps_.erase(number) != 0)
            ++number;
        break;
    }
}

TCoreDB::TakenInChanges::TakenInChanges(TCoreDB& db) : db_(db) {
    db_.takenIn_ = std::make_unique<TUndoHistoryItem>(EmptyStep(kUndoKindImport));
}

TCoreDB::TakenInChanges::~TakenInChanges() {
    db_.ForgetStepsTouching(*db_.takenIn_);
    if (db_.takenIn_->IsEmpty())
        db_.takenIn_.reset();
    else
        db_.lastTakenIn_ = std::move(db_.takenIn_);
}

} // namespace tavix
