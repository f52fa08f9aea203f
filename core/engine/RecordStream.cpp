// The record stream, the body of a data-base file: every entry, every text and every deletion
// marker as a 40-byte header and a body. Reading either fills an empty store or merges another
// copy into this one by change stamp.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CoreDB.h"
#include "TextReferences.h"

namespace tavix {

namespace {

constexpr int32_t kTypeNothing = 0;
constexpr int32_t kHeaderSize = static_cast<int32_t>(sizeof(THeader));
// Texts up to this many bytes are read in one piece; longer ones grow piece by piece as the stream
// yields them, so that a forged length cannot make a large allocation.
constexpr uint64_t kTextBytesReadUnchecked = 4096;

bool WriteAll(IOutputStream& out, const void* data, int32_t count) {
    return out.Write(data, count) == count;
}

bool ReadFully(IInputStream& in, void* buffer, uint64_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int32_t chunk = static_cast<int32_t>(std::min<uint64_t>(count, 1u << 30));
        if (in.Read(bytes, chunk) != chunk) return false;
        bytes += chunk;
        count -= static_cast<uint64_t>(chunk);
    }
    return true;
}

// Collects what an entry writes of itself, to compare two versions of it.
class TBytesOutput final : public IOutputStream {
public:
    int32_t Write(const void* buffer, int32_t count) override {
        if (count <= 0) return 0;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), bytes, bytes + count);
        return count;
    }
    int64_t GetPosition() override { return static_cast<int64_t>(bytes_.size()); }
    bool Seek(int64_t position) override { return position == GetPosition(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> RecordBytes(const TBaseEntry& entry) {
    TBytesOutput out;
    entry.WriteHeader(out);
    entry.WriteBody(out);
    return out.Bytes();
}

// Two versions of one record under one stamp: every copy keeps the same one, the greater by its
// bytes, so that copies merged with each other both ways end equal. Each side keeping its own
// would leave them different for good.
bool TheirsWinTie(const TBaseEntry& ours, const TBaseEntry& theirs) {
    return RecordBytes(ours) < RecordBytes(theirs);
}

// Whether the stream has a byte just before `end`; the position is left anywhere.
bool StreamReaches(IInputStream& in, int64_t end) {
    uint8_t last;
    return in.Seek(end - 1) && in.Read(&last, 1) == 1;
}

} // namespace

struct TCoreDB::TReadContext {
    bool load = false;
    int64_t bodyStart = 0;
    uint32_t bodySize = 0;
    // The table of each kind that a record or a marker names, learnt once per reading.
    std::unordered_map<int32_t, int> tableOfKind;
    // Merging: the newest version of each text that a deletion marker removed or kept out.
    std::unordered_map<uint64_t, TTextRecord> textsUnderMarkers;

    void NoteTextUnderMarker(uint64_t id, const TTextRecord& record) {
        auto [place, added] = textsUnderMarkers.try_emplace(id, record);
        if (!added && place->second.stamp < record.stamp) place->second = record;
    }

    int64_t BodyEnd() const { return bodyStart + bodySize; }

    // The kind of the record read last and its table: records of one kind come in runs.
    int32_t lastKind = 0;
    int lastTable = -1;
};

bool TCoreDB::WriteRecords(IOutputStream& out) const {
    bool ok = true;
    for (const TEntryTable& table : tables_) {
        table.ForEach([&](const TBaseEntry& entry) {
            const int64_t start = out.GetPosition();
            entry.WriteHeader(out);
            entry.WriteBody(out);
            // A body of another length than its header says would shift every later record.
            ok = ok && out.GetPosition() - start == kHeaderSize + static_cast<int64_t>(entry.header.bodySize);
        });
    }
    texts_.ForEach([&](uint64_t id, const TTextRecord& record) {
        if (record.text.empty()) return;
        if (record.text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
            ok = false; // no record can carry it
            return;
        }
        THeader header;
        header.id = id;
        header.stamp = record.stamp;
        header.typeCode = kTypeText;
        header.layoutVersion = static_cast<int32_t>(record.text.size());
        header.bodySize = header.layoutVersion * 2;
        ok = WriteAll(out, &header, kHeaderSize) && ok;
        ok = WriteAll(out, record.text.data(), header.bodySize) && ok;
    });
    markers_.ForEach(
        [&](uint64_t, const THeader& marker) { ok = WriteAll(out, &marker, kHeaderSize) && ok; });
    return ok;
}

int TCoreDB::TableOfKind(int32_t typeCode, TReadContext& context) {
    auto known = context.tableOfKind.find(typeCode);
    if (known == context.tableOfKind.end()) {
        const std::unique_ptr<TBaseEntry> probe = CreateEntry(typeCode);
        known = context.tableOfKind.emplace(typeCode, probe ? probe->GetTable() : -1).first;
    }
    return known->second;
}

bool TCoreDB::KeptKind(int32_t typeCode, TReadContext& context) {
    if (typeCode == kTypeNothing) return false;
    if (typeCode != context.lastKind) {
        context.lastKind = typeCode;
        context.lastTable = TableOfKind(typeCode, context);
    }
    return ValidTable(context.lastTable);
}

void TCoreDB::ReserveForLoad(IInputStream& in, TReadContext& context) {
    // One pass over the headers alone, so that the tables grow once instead of doubling and moving
    // every record they hold. Each counted record takes at least a header of the stream, so a
    // forged stream cannot make the room larger than what it holds.
    const int64_t start = in.GetPosition();
    std::array<size_t, kTableCount> entries{};
    size_t texts = 0;
    size_t markers = 0;
    int32_t lastKind = kTypeNothing;
    int lastTable = -1;
    int64_t position = start;
    for (;;) {
        THeader header;
        if (in.Read(&header, kHeaderSize) != kHeaderSize) break;
        position += kHeaderSize;
        if (header.typeCode == kTypeDeletionMarker) {
            ++markers;
            continue;
        }
        if (header.bodySize < 0) break; // the reader stops here as well
        if (header.typeCode == kTypeText) {
            ++texts;
        } else if (header.typeCode != kTypeNothing) {
            // Records of one kind come in runs; the map is asked when the kind changes.
            if (header.typeCode != lastKind) {
                lastKind = header.typeCode;
                lastTable = TableOfKind(lastKind, context);
            }
            if (ValidTable(lastTable)) ++entries[static_cast<size_t>(lastTable)];
        }
        if (header.bodySize > 0) {
            position += header.bodySize;
            in.Seek(position);
        }
    }
    in.Seek(start);
    for (int table = 0; table < kTableCount; ++table)
        tables_[table].Reserve(tables_[table].Size() + entries[static_cast<size_t>(table)]);
    texts_.Reserve(texts_.Size() + texts);
    markers_.Reserve(markers_.Size() + markers);
}

TCoreDB::TReadResult TCoreDB::ReadRecords(IInputStream& in, const TReadOptions& options) {
    const bool load = options.load;
    TReadResult result;
    TReadContext context;
    context.load = load;
    if (load && options.sizeTablesFirst) ReserveForLoad(in, context);
    if (load && options.expectedRecords > 0) {
        // A table that doubles while loading moves every record it holds into memory never
        // touched before, which costs more than the move itself.
        for (int table : {kTableTransactions, kTableChildren})
            tables_[table].Reserve(tables_[table].Size() + options.expectedRecords);
        texts_.Reserve(texts_.Size() + options.expectedRecords);
    }
    std::optional<TLargeLoad> largeLoad;
    if (load && options.large) {
        largeLoad.emplace(EntryPool());
        textArena_.TakeHugePages();
    }
    uint64_t ignored = 0;
    const uint64_t changesBefore = changeCount_;
    for (;;) {
        const int64_t recordStart = in.GetPosition();
        THeader header;
        const int32_t got = in.Read(&header, kHeaderSize);
        if (got != kHeaderSize) {
            result.complete = got == 0; // a header cut short is a damaged end, not a clean one
            result.stoppedAt = recordStart;
            break;
        }
        result.largestId = std::max(result.largestId, header.id);
        if (header.typeCode == kTypeDeletionMarker) {
            ReadMarkerRecord(header, context); // a marker has no body, whatever its size field says
            ++result.records;
            continue;
        }
        context.bodyStart = recordStart + kHeaderSize;
        context.bodySize = static_cast<uint32_t>(header.bodySize);
        bool ok = true;
        if (header.bodySize >= 0 && header.typeCode != kTypeText && !KeptKind(header.typeCode, context)) {
            ignored += static_cast<uint64_t>(kHeaderSize) + static_cast<uint64_t>(header.bodySize);
            ok = ignored <= options.maxIgnoredBytes;
        }
        if (ok && header.typeCode == kTypeText)
            ok = ReadTextRecord(in, header, context);
        else if (ok && header.typeCode != kTypeNothing)
            ok = ReadEntryRecord(in, header, context);
        // Move to the body's end: past what the kind did not read, or what no kind reads.
        if (ok && in.GetPosition() != context.BodyEnd())
            ok = StreamReaches(in, context.BodyEnd()) && in.Seek(context.BodyEnd());
        if (!ok) {
            result.complete = false;
            result.stoppedAt = recordStart;
            break;
        }
        ++result.records;
    }
    if (load) {
        for (const TEntryTable& table : tables_)
            table.FinishLoading();
        texts_.Order();
        markers_.Order();
    } else {
        if (!context.textsUnderMarkers.empty()) KeepReferencedTexts(context);
        if (changeCount_ != changesBefore) ++mergeCount_;
    }
    return result;
}

void TCoreDB::ReadMarkerRecord(const THeader& header, TReadContext& context) {
    if (context.load) {
        markers_.Append(header.id, THeader(header)); // of two markers of one id the first stays
        return;
    }
    // A deletion removes only what is older than itself; a record as new as the deletion stays,
    // and so does nothing of the deletion, so that both copies end with the record.
    const bool text = header.layoutVersion == kTypeText;
    const int table = text ? -1 : TableOfKind(header.layoutVersion, context);
    if (!text && !ValidTable(table)) {
        InsertMarker(header);
        return;
    }
    if (text) {
        if (const TTextRecord* local = FindText(header.id); local && local->stamp >= header.stamp) return;
    } else if (const TBaseEntry* local = tables_[table].Find(header.id);
               local && local->header.stamp >= header.stamp) {
        return;
    }
    // Of two deletions the later one stays in both copies.
    if (const THeader* marker = markers_.Find(header.id)) {
        if (marker->stamp >= header.stamp) return;
        AssignMarker(header);
    } else {
        InsertMarker(header);
    }
    if (text) {
        if (const TTextRecord* local = FindText(header.id)) {
            context.NoteTextUnderMarker(header.id, *local);
            RecordSavedString(header.id, *local);
            texts_.Erase(header.id);
        }
        return;
    }
    if (tables_[table].Find(header.id)) RecordSavedEntry(tables_[table].Take(header.id));
}

bool TCoreDB::ReadTextRecord(IInputStream& in, const THeader& header, TReadContext& context) {
    const int32_t length = header.layoutVersion;
    if (length < 0) return false;
    const uint64_t bytes = static_cast<uint64_t>(length) * 2;
    if (bytes > context.bodySize) return false; // the text would run into the next record
    const size_t characters = static_cast<size_t>(length);
    if (context.load && bytes <= kTextBytesReadUnchecked) {
        // Straight into the arena: a loaded text costs neither an allocation nor a copy.
        char16_t* room = textArena_.Room(characters);
        if (!ReadFully(in, room, bytes)) return false;
        textArena_.Take(characters);
        texts_.Append(header.id,
                      TTextRecord{header.stamp, TStoredText::InArena(room, static_cast<uint32_t>(length))});
        return true;
    }
    std::u16string text;
    // A long text grows as its bytes arrive, so that a forged length costs no more memory than
    // the stream holds; the stream is never asked to go back.
    for (size_t have = 0; have < characters;) {
        const size_t step = std::min(characters - have, std::max<size_t>(have, kTextBytesReadUnchecked / 2));
        text.resize(have + step);
        if (!ReadFully(in, text.data() + have, step * 2)) return false;
        have += step;
    }
    if (context.load)
        texts_.Append(header.id, TTextRecord{header.stamp, TStoredText(text)}); // the first of one id stays
    else
        MergeText(header, std::move(text), context);
    return true;
}

bool TCoreDB::ReadEntryRecord(IInputStream& in, const THeader& header, TReadContext& context) {
    std::unique_ptr<TBaseEntry> entry = CreateEntry(header.typeCode);
    if (!entry) return true; // a kind this program does not know is passed over by its size
    if (!entry->ReadBody(in, header.layoutVersion)) return false;
    // A body longer than its record took bytes of the next one.
    if (in.GetPosition() > context.BodyEnd()) return false;
    const uint8_t table = entry->GetTable();
    if (!ValidTable(table)) return true;
    // Type code, layout and size stay those of the kind: an older layout is written back in the current one.
    entry->header.id = header.id;
    entry->header.stamp = header.stamp;
    entry->header.owner = header.owner;
    entry->header.hidden = header.hidden;
    entry->header.readOnly = header.readOnly;
    if (context.load)
        tables_[table].AppendLoaded(std::move(entry)); // the first of one id stays
    else
        MergeEntry(std::move(entry));
    return true;
}

void TCoreDB::MergeText(const THeader& header, std::u16string&& text, TReadContext& context) {
    const uint64_t id = header.id;
    if (const THeader* marker = markers_.Find(id)) {
        if (marker->stamp > header.stamp) {
            // The copy deleted the text after this record; a local change newer than that deletion stays.
            const TTextRecord* local = FindText(id);
            if (local && local->stamp < marker->stamp) {
                context.NoteTextUnderMarker(id, *local);
                RecordSavedString(id, *local);
                texts_.Erase(id);
            }
            context.NoteTextUnderMarker(id, TTextRecord{header.stamp, TStoredText(text)});
            return;
        }
        EraseMarker(id);
    }
    TTextRecord* local = texts_.Find(id);
    if (!local) {
        texts_.Insert(id, TTextRecord{header.stamp, TStoredText(text)});
        RecordAddedString(id);
        return;
    }
    if (local->stamp > header.stamp) return;
    // Equal stamps: both copies keep the greater text.
    if (local->stamp == header.stamp && !(local->text.View() < std::u16string_view(text))) return;
    RecordSavedString(id, *local);
    local->stamp = header.stamp;
    local->text = text;
}

void TCoreDB::KeepReferencedTexts(TReadContext& context) {
    TTextReferences references([&](uint64_t id) { return context.textsUnderMarkers.count(id) != 0; });
    for (const TEntryTable& table : tables_)
        table.ForEach([&](const TBaseEntry& entry) { references.Collect(entry); });
    for (uint64_t id : references.texts) {
        if (FindText(id)) continue; // already brought back for an earlier reference
        TTextRecord record = context.textsUnderMarkers.at(id);
        // The text outlives the deletion, in this copy and in every copy this one is merged into:
        // its stamp rises above the marker's, so no reader lets the marker win over it.
        if (const THeader* marker = markers_.Find(id)) {
            if (marker->stamp >= record.stamp)
                record.stamp =
                    marker->stamp == std::numeric_limits<uint64_t>::max() ? marker->stamp : marker->stamp + 1;
            EraseMarker(id);
        }
        texts_.Insert(id, std::move(record));
        RecordAddedString(id);
    }
}

void TCoreDB::MergeEntry(std::unique_ptr<TBaseEntry> entry) {
    const uint8_t table = entry->GetTable();
    const uint64_t id = entry->header.id;
    if (const THeader* marker = markers_.Find(id)) {
        if (marker->stamp > entry->header.stamp) {
            const TBaseEntry* local = tables_[table].Find(id);
            if (local && local->header.stamp < marker->stamp) RecordSavedEntry(tables_[table].Take(id));
            return;
        }
        EraseMarker(id);
    }
    const TBaseEntry* local = tables_[table].Find(id);
    if (!local) {
        tables_[table].Insert(entry);
        RecordAddedEntry(table, id);
        return;
    }
    const bool theirsLater = local->header.stamp < entry->header.stamp ||
                             (local->header.stamp == entry->header.stamp && TheirsWinTie(*local, *entry));
    if (std::unique_ptr<TBaseEntry> combined = CombinedVersion(*local, entry, theirsLater)) {
        RecordSavedEntry(tables_[table].Replace(std::move(combined)));
        return;
    }
    if (!theirsLater) return;
    RecordSavedEntry(tables_[table].Replace(std::move(entry)));
}

std::unique_ptr<TBaseEntry> TCoreDB::CombinedVersion(const TBaseEntry& ours,
                                                     std::unique_ptr<TBaseEntry>& theirs,
                                                     bool theirsLater) const {
    // One version under one stamp on both copies is one version: nothing to combine.
    if (mergeBase_ == nullptr || ours.header.stamp == theirs->header.stamp) return nullptr;
    const TBaseVersion* base = mergeBase_->Find(ours.header.id);
    if (base == nullptr) return nullptr;
    const TBaseVersion mine = VersionOf(ours);
    const TBaseVersion other = VersionOf(*theirs);
    const TMergeSide later = theirsLater ? TMergeSide::Theirs : TMergeSide::Ours;
    const TMergeParts parts = ChooseMergeParts(base, mine, other, later);
    std::unique_ptr<TBaseEntry> combined;
    // Both changed the body: of a transaction each keeps the fields it changed.
    if (BaseOfBoth(base, mine, other) && mine.bodyHash != base->bodyHash && other.bodyHash != base->bodyHash)
        if (const TFieldHashes* fields = mergeBase_->FindFields(ours.header.id))
            combined = CombineFieldGroups(ours, *theirs, *fields, later);
    if (!combined) {
        if (parts == TMergeParts{later, later}) return nullptr;
        combined = parts.body == TMergeSide::Theirs ? std::move(theirs) : ours.Clone();
    }
    const TBaseVersion& access = parts.access == TMergeSide::Theirs ? other : mine;
    combined->SetAccess(access.readOnly, access.hidden, access.owner);
    // Newer than both versions, so that every copy this one meets takes it over either of them.
    combined->header.stamp = NextStampAfter(std::max(mine.stamp, other.stamp));
    return combined;
}

} // namespace tavix
