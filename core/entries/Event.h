#pragma once
// Dated notes of the calendar: events and tasks, and events that repeat by a recurrence rule.
#include <cstdint>
#include <string>

#include "ADate.h"
#include "ByteOrder.h"
#include "Entry.h"
#include "EntryStore.h"
#include "Recurrence.h"
#include "TaggedEntry.h"

namespace tavix {

enum TaskStatus : uint8_t { kTaskFailed = 0, kTaskInProgress = 1, kTaskCompleted = 2 };
constexpr uint8_t kDefaultTaskPriority = 2; // 0 very low .. 4 very high

class TScheduledEvent;

class TEvent : public TEntryClone<TEvent, TBaseEntry>, public TTaggedEntry {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 72;
    // The title, comment, attached files, dates and task fields, as they follow the references.
    static constexpr int32_t kEventBlockSize = 40;

    TEvent() : TEvent(kTypeEvent, kLayoutVersion, kBodySize) {}
    TEvent(int32_t typeCode, int32_t layoutVersion, int32_t bodySize);

    void PutStrings(IEntryStore& store) override;
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableEvents; }
    void GetStrings(IEntryStore& store) override;

    using TTaggedEntry::LoadTags;
    void LoadTags(IEntryStore& store) { LoadTags(header.id, store); }

    // Makes the target a plain event with the schedule's data; its texts are to be stored anew.
    static void CopyDataTo(const TScheduledEvent& source, TEvent& target);
    // Takes the source's data and access; header, recurrence and working values stay.
    void CopyDataFrom(const TEvent& source);

    uint64_t titleTextId = 0;
    uint64_t commentTextId = 0;
    uint64_t attachedFilesTextId = 0;
    ADate date;
    uint8_t flag = 0; // carried unchanged; the editor writes 0
    ADate secondDate; // the editor writes the event's date here
    uint8_t task = 1; // 0: a plain event
    uint8_t status = kTaskInProgress;
    uint8_t priority = kDefaultTaskPriority;

    std::u16string title;
    std::u16string comment;
    std::u16string attachedFiles; // paths joined by ';'

    // Working values, never stored.
    uint8_t occurrence = 0; // a listed, unstored occurrence of a scheduled event
    uint64_t scheduleId = 0;
    uint8_t isVirtual = 0; // the virtual flag of that schedule's recurrence

protected:
    void PutEventBlock(TBlock& block, size_t offset) const;
    void GetEventBlock(const TBlock& block, size_t offset);
    // The event data that both copy operations move: fields, text ids, references, tags and texts.
    void CopyEventData(const TEvent& source);
};

class TScheduledEvent : public TEntryClone<TScheduledEvent, TEvent> {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 112;
    TScheduledEvent() : TEntryClone(kTypeScheduledEvent, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    // Reads layout 1, or layout 0 whose recurrence is the older 36-byte form.
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }

    // The block is packed; aligning it keeps its dates on 4-byte boundaries for plain access.
    alignas(8) TRecurrence recurrence;
};

} // namespace tavix
