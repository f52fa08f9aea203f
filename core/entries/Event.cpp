/*
 * Turns calendar events and their scheduled form into stored bodies and back, and copies event
 * data between objects. EventBlockFields is the single field list for both writing and reading,
 * and EventTexts the single slot list for storing, fetching, clearing and deleting texts, so each
 * pair of operations stays in step. A body carries text ids, not characters or tags: PutStrings
 * has to run before WriteBody for the ids to be current, and GetStrings needs the ids that
 * ReadBody brings in. A scheduled event puts its recurrence in front of the same two blocks.
 */
#include "Event.h"

#include "EntryTexts.h"

namespace tavix {
namespace {

// The last field taken from it is the status byte at 48, but all 56 bytes are read so that the
// stream ends up behind the body.
constexpr int32_t kLayout0Size = 56;

// The event's own block, after the references; a scheduled event has the same one.
template <typename Event, typename Field> void EventBlockFields(Event& event, Field field) {
    // These offsets are the stored format, so moving one would misread every body already written
    // in the current layout. Event is deduced as const for the writer and non-const for the
    // reader.
    field(0, event.titleTextId);
    field(8, event.commentTextId);
    field(16, event.attachedFilesTextId);
    field(24, event.date.count);
    field(28, event.flag);
    field(32, event.secondDate.count);
    field(36, event.task);
    field(37, event.status);
    field(38, event.priority);
}

// The slots point into the event itself, so they must not outlive it; PutTexts writes new ids
// straight back through them.
std::array<TextSlot, 3> EventTexts(TEvent& event) {
    return {{{&event.titleTextId, &event.title},
             {&event.commentTextId, &event.comment},
             {&event.attachedFilesTextId, &event.attachedFiles}}};
}

} // namespace

TEvent::TEvent(int32_t typeCode, int32_t layoutVersion, int32_t bodySize)
    : TEntryClone(typeCode, layoutVersion, bodySize), date(ADate::Today()), secondDate(ADate::Today()) {}

void TEvent::PutStrings(IEntryStore& store) {
    PutTexts(store, EventTexts(*this));
    SaveTags(header.id, store);
}

// ClearStrings empties the texts and tags but leaves the text ids, which DeleteTexts still needs.
// It must also come before SaveTags, or the links would be written again instead of removed.
void TEvent::Release(IEntryStore& store) {
    ClearStrings();
    DeleteTexts(store, EventTexts(*this));
    SaveTags(header.id, store); // the emptied list removes every tag link
}

void TEvent::ClearStrings() {
    ClearTexts(EventTexts(*this));
    tags.clear();
}

void TEvent::GetStrings(IEntryStore& store) {
    GetTexts(store, EventTexts(*this));
    LoadTags(header.id, store);
}

void TEvent::PutEventBlock(TBlock& block, size_t offset) const {
    EventBlockFields(*this, TFieldWriter(block, offset));
}

void TEvent::GetEventBlock(const TBlock& block, size_t offset) {
    EventBlockFields(*this, TFieldReader(block, offset));
}

void TEvent::WriteBody(IOutputStream& out) const {
    TBlock references(kReferenceBlockSize);
    PutReferences(references, 0);
    TBlock event(kEventBlockSize);
    PutEventBlock(event, 0);
    out.Write(references.data(), kReferenceBlockSize);
    out.Write(event.data(), kEventBlockSize);
}

bool TEvent::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion == kLayoutVersion) {
        // Both blocks are read before any field changes, so a cut body leaves the object as it was.
        TBlock references(kReferenceBlockSize);
        TBlock event(kEventBlockSize);
        if (!ReadExactly(in, references.data(), kReferenceBlockSize)) return false;
        if (!ReadExactly(in, event.data(), kEventBlockSize)) return false;
        GetReferences(references, 0);
        GetEventBlock(event, 0);
        return true;
    }
    if (layoutVersion == 0) {
        TBlock body(kLayout0Size);
        if (!ReadExactly(in, body.data(), kLayout0Size)) return false;
        // Layout 0 knew no project, attached files, flag or priority: those keep their values.
        titleTextId = body.Get<uint64_t>(0);
        commentTextId = body.Get<uint64_t>(8);
        category = body.Get<uint64_t>(16);
        familyMember = body.Get<uint64_t>(24);
        payee = body.Get<uint64_t>(32);
        date.count = body.Get<int32_t>(40);
        // Layout 0 gives one date only, so the second follows it, as it does when the editor
        // writes an event.
        secondDate = date;
        // The old byte knows just two states: 0 becomes in progress (1) and anything else
        // completed (2), so no layout 0 event reads as failed.
        status = body.Get<uint8_t>(48) != 0 ? kTaskCompleted : kTaskInProgress;
        return true;
    }
    return false;
}

// Leaves the header, occurrence, scheduleId and isVirtual alone. The text ids come along with the
// texts, so a caller that wants separate stored texts must zero them afterwards, as CopyDataTo
// does.
void TEvent::CopyEventData(const TEvent& source) {
    if (&source == this) return;
    titleTextId = source.titleTextId;
    commentTextId = source.commentTextId;
    attachedFilesTextId = source.attachedFilesTextId;
    date = source.date;
    flag = source.flag;
    secondDate = source.secondDate;
    task = source.task;
    status = source.status;
    priority = source.priority;
    category = source.category;
    familyMember = source.familyMember;
    payee = source.payee;
    project = source.project;
    tags = source.tags;
    title = source.title;
    comment = source.comment;
    attachedFiles = source.attachedFiles;
}

void TEvent::CopyDataTo(const TScheduledEvent& source, TEvent& target) {
    target.CopyEventData(source);
    // New text ids make adding the target store its own copies of the texts.
    target.titleTextId = 0;
    target.commentTextId = 0;
    target.attachedFilesTextId = 0;
    target.scheduleId = source.header.id;
    target.isVirtual = source.recurrence.isVirtual;
    target.SetAccess(source.header.readOnly, source.header.hidden, source.header.owner);
}

// Unlike CopyDataTo, this keeps the source's text ids, so both objects then name the same stored
// texts.
void TEvent::CopyDataFrom(const TEvent& source) {
    CopyEventData(source);
    SetAccess(source.header.readOnly, source.header.hidden, source.header.owner);
}

// The recurrence goes first, giving 40 + 32 + 40 = 112 bytes, which is kBodySize; ReadBody expects
// the same order.
void TScheduledEvent::WriteBody(IOutputStream& out) const {
    TBlock references(kReferenceBlockSize);
    PutReferences(references, 0);
    TBlock event(kEventBlockSize);
    PutEventBlock(event, 0);
    recurrence.Write(out);
    out.Write(references.data(), kReferenceBlockSize);
    out.Write(event.data(), kEventBlockSize);
}

// Only the recurrence differs between the two layouts: layout 0 takes 36 + 32 + 40 = 108 bytes,
// with the references and event block already in their present form.
bool TScheduledEvent::ReadBody(IInputStream& in, int32_t layoutVersion) {
    int32_t recurrenceSize = 0;
    if (layoutVersion == kLayoutVersion)
        recurrenceSize = TRecurrence::kSize;
    else if (layoutVersion == 0)
        recurrenceSize = TRecurrence::kOldSize;
    else
        return false;

    // Each block is read only after the one before it arrived whole; fields change only at the end.
    TRecurrence rule;
    if (!rule.Read(in, recurrenceSize)) return false; // the 36-byte form reads with virtual 0
    TBlock references(kReferenceBlockSize);
    if (!ReadExactly(in, references.data(), kReferenceBlockSize)) return false;
    TBlock event(kEventBlockSize);
    if (!ReadExactly(in, event.data(), kEventBlockSize)) return false;
    recurrence = rule;
    GetReferences(references, 0);
    GetEventBlock(event, 0);
    return true;
}

} // namespace tavix
