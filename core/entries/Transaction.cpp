#include "Transaction.h"

#include <cmath>

#include "ScheduledTransaction.h"

namespace tavix {

void TransactionFields::PutFields(TBlock& block, size_t offset) const {
    block.Put<uint64_t>(offset + 0, sourceAccount);
    block.Put<uint64_t>(offset + 8, targetAccount);
    block.Put<uint64_t>(offset + 16, splitId);
    block.Put<uint64_t>(offset + 24, loanId);
    block.Put<uint64_t>(offset + 32, descriptionId);
    block.Put<uint64_t>(offset + 40, commentId);
    block.Put<uint64_t>(offset + 48, customText1Id);
    block.Put<uint64_t>(offset + 56, customText2Id);
    block.Put<uint64_t>(offset + 64, secondCurrency);
    block.Put<uint64_t>(offset + 72, attachedFilesId);
    block.Put<int32_t>(offset + 80, date.count);
    block.Put<int32_t>(offset + 84, reserved1);
    block.Put<double>(offset + 88, amountOut);
    block.Put<double>(offset + 96, amountIn);
    block.Put<double>(offset + 104, quantity);
    block.Put<uint8_t>(offset + 112, status);
    block.Put<uint8_t>(offset + 113, favourite);
    block.Put<uint16_t>(offset + 114, reserved2);
    block.Put<int32_t>(offset + 116, reserved3);
    block.Put<double>(offset + 120, secondAmount);
    block.Put<double>(offset + 128, tax);
}

void TransactionFields::GetFields(const TBlock& block, size_t offset, bool withReserved) {
    sourceAccount = block.Get<uint64_t>(offset + 0);
    targetAccount = block.Get<uint64_t>(offset + 8);
    splitId = block.Get<uint64_t>(offset + 16);
    loanId = block.Get<uint64_t>(offset + 24);
    descriptionId = block.Get<uint64_t>(offset + 32);
    commentId = block.Get<uint64_t>(offset + 40);
    customText1Id = block.Get<uint64_t>(offset + 48);
    customText2Id = block.Get<uint64_t>(offset + 56);
    secondCurrency = block.Get<uint64_t>(offset + 64);
    attachedFilesId = block.Get<uint64_t>(offset + 72);
    date.count = block.Get<int32_t>(offset + 80);
    amountOut = block.Get<double>(offset + 88);
    amountIn = block.Get<double>(offset + 96);
    quantity = block.Get<double>(offset + 104);
    status = block.Get<uint8_t>(offset + 112);
    favourite = block.Get<uint8_t>(offset + 113);
    secondAmount = block.Get<double>(offset + 120);
    tax = block.Get<double>(offset + 128);
    if (withReserved) {
        reserved1 = block.Get<int32_t>(offset + 84);
        reserved2 = block.Get<uint16_t>(offset + 114);
        reserved3 = block.Get<int32_t>(offset + 116);
    }
}

TTransaction::TTransaction() : TTransaction(kTypeTransaction, kLayoutVersion, kBodySize) {}

TTransaction::TTransaction(int32_t typeCode, int32_t layoutVersion, int32_t bodySize)
    : TEntryClone(typeCode, layoutVersion, bodySize) {
    date = ADate::Today();
}

std::array<EntryTextSlot, 5> TTransaction::Texts() {
    return {{{&descriptionId, &description},
             {&commentId, &comment},
             {&customText1Id, &customText1},
             {&customText2Id, &customText2},
             {&attachedFilesId, &attachedFiles}}};
}

void TTransaction::PutStrings(IEntryStore& store) {
    PutTexts(store, Texts());
    SaveTags(header.id, store);
}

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

void TTransaction::WriteBody(IOutputStream& out) const {
    TBlock references(kReferenceBlockSize);
    PutReferences(references, 0);
    out.Write(references.data(), static_cast<int32_t>(references.size()));
    TBlock fields(TransactionFields::kSize);
    PutFields(fields, 0);
    out.Write(fields.data(), static_cast<int32_t>(fields.size()));
}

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

double TTransaction::GetPrice() const {
    const double q = GetQuantity();
    if (!(q > 0)) return 0;
    return std::fabs(netAmount / q);
}

void TTransaction::CopyDataCommon(const TTransaction& source) {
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
    target.scheduleId = source.header.id;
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
    return {{{&descriptionId, &description},
             {&commentId, &comment},
             {&customText1Id, &customText1},
             {&customText2Id, &customText2},
             {&attachedFilesId, &attachedFiles}}};
}

void TSplit::PutStrings(IEntryStore& store) {
    PutTexts(store, Texts());
}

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
    TBlock body(kBodySize);
    body.Put<int32_t>(0, date.count);
    body.Put<uint64_t>(8, account);
    body.Put<uint64_t>(16, descriptionId);
    body.Put<uint64_t>(24, commentId);
    body.Put<uint64_t>(32, customText1Id);
    body.Put<uint64_t>(40, customText2Id);
    body.Put<uint8_t>(48, favourite);
    body.Put<uint64_t>(56, attachedFilesId);
    body.Put<uint8_t>(64, status);
    out.Write(body.data(), kBodySize);
}

bool TSplit::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    date.count = body.Get<int32_t>(0);
    account = body.Get<uint64_t>(8);
    descriptionId = body.Get<uint64_t>(16);
    commentId = body.Get<uint64_t>(24);
    customText1Id = body.Get<uint64_t>(32);
    customText2Id = body.Get<uint64_t>(40);
    favourite = body.Get<uint8_t>(48);
    attachedFilesId = body.Get<uint64_t>(56);
    status = body.Get<uint8_t>(64);
    return true;
}

} // namespace tavix
