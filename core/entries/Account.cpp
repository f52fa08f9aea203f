#include "Account.h"

#include "ByteOrder.h"

namespace tavix {
namespace {

constexpr int32_t kIconShiftOfLayout0 = 601;

// Accounts and groups share their layout history: layout 0 differs from 1 only in the numbering
// of the icons (at offset 32) and in an unused field at offset 36. Fills the block in layout 1.
bool ReadAccountLikeBody(IInputStream& in, int32_t layoutVersion, TBlock& body) {
    if (layoutVersion != 0 && layoutVersion != 1) return false;
    if (!ReadExactly(in, body.data(), static_cast<int32_t>(body.size()))) return false;
    if (layoutVersion == 0) {
        body.Put<int32_t>(36, 0);
        // Wraps instead of overflowing: a damaged file may hold any icon number.
        const uint32_t icon = body.Get<uint32_t>(32) + static_cast<uint32_t>(kIconShiftOfLayout0);
        body.Put<uint32_t>(32, icon);
    }
    return true;
}

} // namespace

void TAccount::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    body.Put<uint64_t>(0, nameTextId);
    body.Put<uint64_t>(8, commentTextId);
    body.Put<uint64_t>(16, currencyId);
    body.Put<uint64_t>(24, groupId);
    body.Put<int32_t>(32, icon);
    body.Put<int32_t>(36, reservedAt36);
    body.Put<double>(40, initialBalance);
    body.Put<int32_t>(48, carriedDate.count);
    body.Put<uint8_t>(52, shown);
    out.Write(body.data(), kBodySize);
}

bool TAccount::ReadBody(IInputStream& in, int32_t layoutVersion) {
    TBlock body(kBodySize);
    if (!ReadAccountLikeBody(in, layoutVersion, body)) return false;
    nameTextId = body.Get<uint64_t>(0);
    commentTextId = body.Get<uint64_t>(8);
    currencyId = body.Get<uint64_t>(16);
    groupId = body.Get<uint64_t>(24);
    icon = body.Get<int32_t>(32);
    reservedAt36 = body.Get<int32_t>(36);
    initialBalance = body.Get<double>(40);
    carriedDate.count = body.Get<int32_t>(48);
    shown = body.Get<uint8_t>(52);
    return true;
}

void TAccGroup::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    body.Put<uint64_t>(0, reservedAt0);
    body.Put<uint64_t>(8, nameTextId);
    body.Put<uint64_t>(16, commentTextId);
    body.Put<uint64_t>(24, currencyId);
    body.Put<int32_t>(32, icon);
    body.Put<int32_t>(36, reservedAt36);
    out.Write(body.data(), kBodySize);
}

bool TAccGroup::ReadBody(IInputStream& in, int32_t layoutVersion) {
    TBlock body(kBodySize);
    if (!ReadAccountLikeBody(in, layoutVersion, body)) return false;
    reservedAt0 = body.Get<uint64_t>(0);
    nameTextId = body.Get<uint64_t>(8);
    commentTextId = body.Get<uint64_t>(16);
    currencyId = body.Get<uint64_t>(24);
    icon = body.Get<int32_t>(32);
    reservedAt36 = body.Get<int32_t>(36);
    return true;
}

} // namespace tavix
