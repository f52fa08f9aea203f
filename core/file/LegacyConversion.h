#pragma once
// Converting a legacy data-base file (versions 280 to 399) into the version-410 layout: the ids of
// one conversion, and the writer through which every converted record goes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "ADate.h"
#include "Entry.h"
#include "LegacyFormat.h"

namespace tavix::legacy {

// Where the old ids go. Old files numbered texts and entries separately from 1; each conversion
// moves them above bases of its own, keeps the fixed ids below 100, and gives the old copies of
// built-in currencies the built-in ids.
class TLegacyIds {
public:
    static constexpr uint64_t kFixedIdLimit = 100;

    TLegacyIds(uint64_t entryIdBase, uint64_t textIdBase);
    // Bases from the engine's generator, the entry id base first; the currency table starts empty,
    // so that no conversion maps its currencies by those of a file converted before it.
    static TLegacyIds Draw();

    // An entry id: the matched built-in currency when asked and known, the fixed roots 1 to 3
    // shifted by one, other ids below 100 kept, the rest moved above the entry id base.
    uint64_t MapOldId(uint64_t oldId, bool useCurrencyTable) const;
    // A text id: 0 stays none, the rest moves above the text id base.
    uint64_t MapOldIdSecond(uint64_t oldId) const;
    void MatchCurrency(uint64_t oldId, uint64_t builtInId);
    // The id of the next tag link made from an old transaction's single tag.
    uint64_t NextTagId() { return tagIdCounter_++; }

    uint64_t EntryIdBase() const { return entryIdBase_; }
    uint64_t TextIdBase() const { return textIdBase_; }

private:
    uint64_t entryIdBase_;
    uint64_t textIdBase_;
    uint64_t tagIdCounter_;
    std::map<uint64_t, uint64_t> currencyTable_;
};

// The three code letters of a long-layout currency body, each byte widened as a signed value.
std::u16string OldCurrencyCode(const TOldBody& body);
// The id of the main built-in currency with exactly this code; 0 when none has it.
uint64_t MatchBuiltInCurrency(std::u16string_view code);
// The day of a date-time value. A value that is no number counts as 0 (the blank date-time), and
// values beyond any calendar are held at a bound, where the day arithmetic would overflow.
ADate DayOfDateTime(double dateTime);

// Maps the ids of old bodies and writes the converted records.
class TRecordWriter {
public:
    TRecordWriter(TLegacyIds& ids, IOutputStream& out) : ids_(ids), out_(out) {}

    // The shorthand of the conversion rules: an entry reference, a currency reference, a text
    // reference and a date, each read from an offset of the old body.
    uint64_t E(const TOldBody& body, size_t offset) const { return ids_.MapOldId(body.U32(offset), false); }
    uint64_t C(const TOldBody& body, size_t offset) const { return ids_.MapOldId(body.U32(offset), true); }
    uint64_t T(const TOldBody& body, size_t offset) const { return ids_.MapOldIdSecond(body.U32(offset)); }
    static ADate D(const TOldBody& body, size_t offset) { return DayOfDateTime(body.F64(offset)); }
    uint64_t EntryId(uint32_t oldId) const { return ids_.MapOldId(oldId, false); }
    uint64_t CurrencyId(uint32_t oldId) const { return ids_.MapOldId(oldId, true); }
    uint64_t NextTagId() { return ids_.NextTagId(); }

    // True for the first part of an old split met in the file: it writes the split's record.
    bool FirstPartOfSplit(uint32_t oldSplitId) { return splitsWritten_.insert(oldSplitId).second; }

    // Writes the entry under the id: stamp 0, owned by the administrator, visible and writable.
    void Write(TBaseEntry& entry, uint64_t id);

private:
    TLegacyIds& ids_;
    IOutputStream& out_;
    std::unordered_set<uint32_t> splitsWritten_;
};

// Writes the records of a live entry record of one of the kinds that EntryBytesOf names.
void ConvertEntryRecord(const TRecordHeader& record, const TOldBody& body, TRecordWriter& writer);
// Transactions with their tag link and split; scheduled transactions with their tag link.
void ConvertTransaction(const TRecordHeader& record, const TOldBody& body, TRecordWriter& writer);
void ConvertScheduledTransaction(const TRecordHeader& record, const TOldBody& body, TRecordWriter& writer);

} // namespace tavix::legacy
