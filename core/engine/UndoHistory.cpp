// The undo history: numbered steps, each reverted in place into its own inverse.
#include <functional>
#include <unordered_set>
#include <utility>

#include "CoreDB.h"

namespace tavix {

namespace {

// Entries are told apart by table and id: a damaged file may repeat an id in two tables.
using EntryKey = std::pair<uint8_t, uint64_t>;
struct EntryKeyHash {
    size_t operator()(const EntryKey& key) const { return std::hash<uint64_t>()(key.second) ^ key.first; }
};

} // namespace

TCoreDB::TUndoHistoryItem* TCoreDB::RecordingStep() {
    if (unrecordedDepth_ > 0) return nullptr;
    auto it = steps_.find(currentStep_);
    if (it == steps_.end())
        it = steps_.emplace(currentStep_, TUndoHistoryItem{kUndoKindNone, {}, {}, {}, {}}).first;
    return &it->second;
}

void TCoreDB::RecordSavedEntry(std::unique_ptr<TBaseEntry> entry) {
    if (!entry) return;
    if (TUndoHistoryItem* step = RecordingStep()) step->SavedEntries.push_back(std::move(entry));
}

void TCoreDB::RecordAddedEntry(uint8_t table, uint64_t id) {
    if (TUndoHistoryItem* step = RecordingStep()) step->AddedEntries.emplace_back(table, id);
}

void TCoreDB::RecordSavedString(uint64_t id, const TTextRecord& record) {
    if (TUndoHistoryItem* step = RecordingStep())
        step->SavedStrings.push_back(TUndoHistoryItem::TUndoString{id, record.stamp, record.text.Str()});
}

void TCoreDB::RecordAddedString(uint64_t id) {
    if (TUndoHistoryItem* step = RecordingStep()) step->AddedStrings.push_back(id);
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
    TUndoHistoryItem& step = steps_[currentStep_];
    step = TUndoHistoryItem{};
    step.Kind = kind;
}

void TCoreDB::Undo() {
    auto it = steps_.find(currentStep_);
    if (it == steps_.end()) return;
    const int32_t kind = it->second.Kind;
    // The lists move out: the reverse changes are recorded into the same, now empty, step.
    TUndoHistoryItem replay;
    replay.SavedEntries = std::move(it->second.SavedEntries);
    replay.SavedStrings = std::move(it->second.SavedStrings);
    replay.AddedEntries = std::move(it->second.AddedEntries);
    replay.AddedStrings = std::move(it->second.AddedStrings);
    it->second.SavedEntries.clear();
    it->second.SavedStrings.clear();
    it->second.AddedEntries.clear();
    it->second.AddedStrings.clear();

    const bool mark = kind != kUndoKindImport;

    std::unordered_set<EntryKey, EntryKeyHash> addedEntries;
    for (const auto& [table, id] : replay.AddedEntries) {
        addedEntries.insert({table, id});
        (void)DeleteEntry(table, id, mark); // refused for an entry the user may not delete: it stays
    }
    std::unordered_set<uint64_t> addedTexts;
    for (uint64_t id : replay.AddedStrings) {
        addedTexts.insert(id);
        EraseString(id, mark);
    }

    // Only the earliest saved version of a text or entry counts, and nothing that this very step
    // created comes back: a step that added and then changed an entry undoes to no entry.
    std::unordered_set<uint64_t> restoredTexts;
    for (TUndoHistoryItem::TUndoString& saved : replay.SavedStrings) {
        if (addedTexts.count(saved.Id) || !restoredTexts.insert(saved.Id).second) continue;
        if (TTextRecord* record = texts_.Find(saved.Id)) {
            RecordSavedString(saved.Id, *record);
            record->stamp = saved.Stamp;
            record->text = saved.Text;
        } else {
            const uint64_t stamp = kind == kUndoKindImport ? saved.Stamp : NewStamp();
            texts_.Insert(saved.Id, TTextRecord{stamp, TStoredText(saved.Text)});
            RecordAddedString(saved.Id);
            markers_.Erase(saved.Id);
        }
    }

    std::unordered_set<EntryKey, EntryKeyHash> restoredEntries;
    for (std::unique_ptr<TBaseEntry>& saved : replay.SavedEntries) {
        const uint8_t table = saved->GetTable();
        const uint64_t id = saved->header.id;
        if (!ValidTable(table)) continue;
        const EntryKey key{table, id};
        if (addedEntries.count(key) || !restoredEntries.insert(key).second) continue;
        if (tables_[table].Contains(id)) {
            RecordSavedEntry(tables_[table].Replace(std::move(saved)));
        } else {
            if (kind != kUndoKindImport) saved->header.stamp = NewStamp();
            tables_[table].Insert(saved);
            RecordAddedEntry(table, id);
            markers_.Erase(id);
        }
    }
    --currentStep_;
}

void TCoreDB::Redo() {
    if (steps_.find(currentStep_ + 1) == steps_.end()) return;
    ++currentStep_;
    Undo();
    ++currentStep_;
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

} // namespace tavix
