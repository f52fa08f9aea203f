/*
 * Converts transactions and splits to and from their stored bodies, moves their texts and tags to
 * and from the store, and copies transaction data between objects. One field list per kind drives
 * both writing and reading, and FiveTexts gives the text slots for both kinds. The body holds only
 * text ids, so PutStrings has to run before WriteBody, and GetStrings after ReadBody. The
 * scheduled transaction builds on the same field, reference and layout 0 routines, which is why
 * they take an offset or a flag for the reserved fields.
 */
#include "Transaction.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "ScheduledTransaction.h"

namespace tavix {

// What the queries and reports read of every stored transaction fills the first 64 bytes of the
// field block, which follow the header and the references in memory (see TransactionFields).
static_assert(offsetof(TransactionFields, splitId) == 64);

namespace {

// The reserved fields are always written; a reader may leave them alone.
template <typename Fields, typename Field>
void FieldsOfTransaction(Fields& fields, Field field, bool withReserved) {
    // Offsets here are positions in the stored block and differ from those in memory: splitId is
    // stored at 16 but sits at 64 in the object. Reordering the members therefore leaves the
    // format alone, while changing a number here breaks existing bodies.
    field(0, fields.sourceAccount);
    field(8, fields.targetAccount);
    field(16, fields.splitId);
    field(24, fields.loanId);
    field(32, fields.descriptionId);
    field(40, fields.commentId);
    field(48, fields.customText1Id);
    field(56, fields.customText2Id);
    field(64, fields.secondCurrency);
    field(72, fields.attachedFilesId);
    field(80, fields.date.count);
    field(88, fields.amountOut);
    field(96, fields.amountIn);
    field(104, fields.quantity);
    field(112, fields.status);
    field(113, fields.favourite);
    field(120, fields.secondAmount);
    field(128, fields.tax);
    if (withReserved) {
        // These fill the gaps behind the date (84) and behind the two single bytes (114 and 116).
        field(84, fields.reserved1);
        field(114, fields.reserved2);
        field(116, fields.reserved3);
    }
}

template <typename Split, typename Field> void SplitFields(Split& split, Field field) {
    field(0, split.date.count);
    field(8, split.account);
    field(16, split.descriptionId);
    field(24, split.commentId);
    field(32, split.customText1Id);
    field(40, split.customText2Id);
    field(48, split.favourite);
    field(56, split.attachedFilesId);
    field(64, split.status);
}

// A transaction and a split keep the same five texts, in this order.
template <typename Kind> auto FiveTexts(Kind& kind) {
    using Slot = TextSlotOf<std::remove_reference_t<decltype(kind.description)>>;
    // The slot type follows the description member, so a transaction yields TEntryText slots and a
    // split std::u16string slots. The slots point into the object and must not outlive it.
    return std::array<Slot, 5>{{{&kind.descriptionId, &kind.description},
                                {&kind.commentId, &kind.comment},
                                {&kind.customText1Id, &kind.customText1},
                                {&kind.customText2Id, &kind.customText2},
                                {&kind.attachedFilesId, &kind.attachedFiles}}};
}

} // namespace

void TransactionFields::PutFields(TBlock& block, size_t offset) const {
    FieldsOfTransaction(*this, TFieldWriter(block, offset), true);
}

void TransactionFields::GetFields(const TBlock& block, size_t offset, bool withReserved) {
    FieldsOfTransaction(*this, TFieldReader(block, offset), withReserved);
}

TTransaction::TTransaction() : TTransaction(kTypeTransaction, kLayoutVersion, kBodySize) {}

TTransaction::TTransaction(int32_t typeCode, int32_t layoutVersion, int32_t bodySize)
    : TEntryClone(typeCode, layoutVersion, bodySize) {
    // The date belongs to the TransactionFields base, so this constructor's initializer list
    // cannot set it.
    date = ADate::Today();
}

std::array<EntryTextSlot, 5> TTransaction::Texts() {
    return FiveTexts(*this);
}

void TTransaction::PutStrings(IEntryStore& store) {
    PutTexts(store, Texts());
    SaveTags(header.id, store);
}

// The texts and tags are emptied first while the text ids stay, since DeleteTexts works from the
// ids and SaveTags has to see an empty list.
void TTransaction::Release(IEntryStore& store) {
    ClearStrings();
    DeleteTexts(store, Texts());
    SaveTags(header.id, store); // the emptied list removes every tag link
}

void TTransaction::ClearStrings() {
    ClearTexts(Texts());
    tags.clear();
}

void TTransaction::GetStrings(IEntryStore& store) {
    GetTexts(store, Texts());
    LoadTags(store);
}

// Writes no header and no recurrence, which lets TScheduledTransaction call it for the second part
// of its own body.
void TTransaction::WriteBody(IOutputStream& out) const {
    TBlock references(kReferenceBlockSize);
    PutReferences(references, 0);
    out.Write(references.data(), static_cast<int32_t>(references.size()));
    TBlock fields(TransactionFields::kSize);
    PutFields(fields, 0);
    out.Write(fields.data(), static_cast<int32_t>(fields.size()));
}

// Rebuilds a current field block from the 160 old bytes, then reads it with the ordinary field
// list. Bytes 0 to 31 keep their place and the rest moves down by 24 over the three references:
// the date, at 80 in the field block, comes from byte 104. The project is not in this layout and
// keeps its value.
void TTransaction::GetLayout0(const TBlock& block, size_t offset, bool withReserved) {
    // Layout 0 holds the accounts, split and loan first, then family member, category and payee,
    // then the rest of the field block from the description on.
    TBlock fields(TransactionFields::kSize);
    fields.PutBytes(0, block.data() + offset, 32);
    fields.PutBytes(32, block.data() + offset + 56, TransactionFields::kSize - 32);
    GetFields(fields, 0, withReserved);
    familyMember = block.Get<uint64_t>(offset + 32);
    category = block.Get<uint64_t>(offset + 40);
    payee = block.Get<uint64_t>(offset + 48);
}

bool TTransaction::ReadBody(IInputStream& in, int32_t layoutVersion) {
    bool complete = false;
    if (layoutVersion == kLayoutVersion) {
        TBlock references(kReferenceBlockSize);
        if (ReadExactly(in, references.data(), static_cast<int32_t>(references.size()))) {
            // The references are taken over before the fields are read, so a body cut after them
            // returns false with the references already replaced.
            GetReferences(references, 0);
            TBlock fields(TransactionFields::kSize);
            if (ReadExactly(in, fields.data(), static_cast<int32_t>(fields.size()))) {
                GetFields(fields, 0, false);
                complete = true;
            }
        }
    } else if (layoutVersion == 0) {
        TBlock body(kLayout0BodySize);
        if (ReadExactly(in, body.data(), kLayout0BodySize)) {
            GetLayout0(body, 0, false);
            complete = true;
        }
    }
    // The reserved fields have no meaning; a plain transaction never carries a value in them.
    reserved1 = 0;
    reserved2 = 0;
    reserved3 = 0;
    return complete;
}

// The negated test also turns away a NaN quantity, which q <= 0 would let through to the division.
// The sign of the amount is dropped: -50 over a quantity of 4 gives 12.5.
double TTransaction::GetPrice() const {
    const double q = GetQuantity();
    if (!(q > 0)) return 0;
    return std::fabs(netAmount / q);
}

void TTransaction::CopyDataCommon(const TTransaction& source) {
    // Assigns just the field part of the object, text ids included; the header, and so the entry's
    // own id, is left alone.
    static_cast<TransactionFields&>(*this) = static_cast<const TransactionFields&>(source);
    category = source.category;
    familyMember = source.familyMember;
    payee = source.payee;
    project = source.project;
    if (this != &source) tags = source.tags;
    description = source.description;
    comment = source.comment;
    customText1 = source.customText1;
    customText2 = source.customText2;
    attachedFiles = source.attachedFiles;
}

// With keepTextIds both entries name the same stored texts; without it the zeroed ids make the
// next PutStrings ask the store for new ones. The zeroing has to follow CopyDataCommon, which
// brings in the source's ids.
void TTransaction::CopyDataTo(const TTransaction& source, TTransaction& target, bool keepTextIds) {
    target.CopyDataCommon(source);
    if (!keepTextIds) {
        // The second currency lies among the text ids in the body but is no text id.
        target.descriptionId = 0;
        target.commentId = 0;
        target.customText1Id = 0;
        target.customText2Id = 0;
        target.attachedFilesId = 0;
    }
    // Set to the source's id whether or not the source is a schedule.
    target.scheduleId = source.header.id;
    // A schedule keeps the virtual flag in its recurrence and a plain transaction in its own
    // member, so the real type of the source decides where it is read.
    const auto* schedule = dynamic_cast<const TScheduledTransaction*>(&source);
    target.isVirtual = schedule ? schedule->recurrence.isVirtual : source.isVirtual;
    target.SetAccess(source.header.readOnly, source.header.hidden, source.header.owner);
}

void TTransaction::CopyDataFrom(const TTransaction& source) {
    CopyDataCommon(source);
    SetAccess(source.header.readOnly, source.header.hidden, source.header.owner);
}

TSplit::TSplit() : TEntryClone(kTypeSplit, kLayoutVersion, kBodySize), date(ADate::Today()) {}

std::array<TextSlot, 5> TSplit::Texts() {
    return FiveTexts(*this);
}

void TSplit::PutStrings(IEntryStore& store) {
    PutTexts(store, Texts());
}

// A split has no tags, so only texts are removed; the ids survive ClearStrings for DeleteTexts to
// use.
void TSplit::Release(IEntryStore& store) {
    ClearStrings();
    DeleteTexts(store, Texts());
}

void TSplit::ClearStrings() {
    ClearTexts(Texts());
}

void TSplit::GetStrings(IEntryStore& store) {
    GetTexts(store, Texts());
}

void TSplit::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { SplitFields(*this, field); });
}

// Only the current layout is accepted; for another the && returns false before anything is taken
// from the stream.
bool TSplit::ReadBody(IInputStream& in, int32_t layoutVersion) {
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { SplitFields(*this, field); });
}

} // namespace tavix
