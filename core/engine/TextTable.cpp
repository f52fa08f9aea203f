// The text table: every entry text is a record of its own, with its own change stamp.
#include "CoreDB.h"

namespace tavix {

uint64_t TCoreDB::PutString(uint64_t textId, const std::u16string& text) {
    if (text.empty()) {
        EraseString(textId, true);
        return 0;
    }
    TTextRecord* record = textId ? texts_.Find(textId) : nullptr;
    if (!record) {
        // An id whose record is gone is not reused: a marker may already speak for it.
        const uint64_t newId = NewEntryId();
        if (newId == 0) return 0;
        texts_.Insert(newId, TTextRecord{NewStamp(), TStoredText(text)});
        RecordAddedString(newId);
        return newId;
    }
    if (record->text == text) return textId; // unchanged texts keep their stamp and record nothing
    RecordSavedString(textId, *record);
    record->stamp = NextStampAfter(record->stamp);
    record->text = text;
    return textId;
}

bool TCoreDB::GetString(uint64_t textId, std::u16string& text) const {
    text.clear();
    const TTextRecord* record = FindText(textId);
    if (!record) return false;
    text.assign(record->text.View());
    return true;
}

std::u16string TCoreDB::GetString(uint64_t textId) const {
    const TTextRecord* record = FindText(textId);
    return record ? record->text.Str() : std::u16string();
}

void TCoreDB::DeleteString(uint64_t textId, bool withMarker) {
    EraseString(textId, withMarker);
}

bool TCoreDB::EraseString(uint64_t textId, bool withMarker) {
    const TTextRecord* record = FindText(textId);
    if (!record) return false;
    RecordSavedString(textId, *record);
    THeader header;
    header.id = textId;
    header.typeCode = kTypeText;
    // The marker stands above the text it deletes, so that no copy of that text wins over it.
    header.stamp = record->stamp;
    texts_.Erase(textId);
    if (withMarker) AddDeletionMarker(header);
    return true;
}

} // namespace tavix
