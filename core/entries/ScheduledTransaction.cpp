/*
 * Stores a repeating transaction as its recurrence followed by an ordinary transaction body, and
 * reads that form and two older ones.
 */
#include "ScheduledTransaction.h"

namespace tavix {

TScheduledTransaction::TScheduledTransaction()
    : TTransaction(kTypeScheduledTransaction, kLayoutVersion, kBodySize) {}

// The base writes only references and fields, so the total is 40 + 32 + 136 = 208 bytes.
void TScheduledTransaction::WriteBody(IOutputStream& out) const {
    recurrence.Write(out);
    TTransaction::WriteBody(out);
}

bool TScheduledTransaction::ReadBody(IInputStream& in, int32_t layoutVersion) {
    // Unlike a plain transaction, the reserved fields of layouts 1 and 2 are kept as read.
    switch (layoutVersion) {
    case 2:
    case 1: {
        // Layouts 2 and 1 differ only in the recurrence, 40 or 36 bytes. Each part enters the
        // object as it arrives, so a false return can leave it partly changed.
        if (!recurrence.Read(in, layoutVersion == 2 ? TRecurrence::kSize : TRecurrence::kOldSize))
            return false;
        TBlock references(kReferenceBlockSize);
        if (!ReadExactly(in, references.data(), static_cast<int32_t>(references.size()))) return false;
        GetReferences(references, 0);
        TBlock fields(TransactionFields::kSize);
        if (!ReadExactly(in, fields.data(), static_cast<int32_t>(fields.size()))) return false;
        GetFields(fields, 0, true);
        return true;
    }
    case 0: {
        if (!recurrence.Read(in, TRecurrence::kOldSize)) return false;
        TBlock body(TTransaction::kLayout0BodySize);
        if (!ReadExactly(in, body.data(), TTransaction::kLayout0BodySize)) return false;
        // Passing false leaves the reserved fields as they were; the project keeps its value too.
        GetLayout0(body, 0, false);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tavix
