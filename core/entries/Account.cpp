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

template <typename Account, typename Field> void AccountFields(Account& account, Field field) {
    field(0, account.nameTextId);
    field(8, account.commentTextId);
    field(16, account.currencyId);
    field(24, account.groupId);
    field(32, account.icon);
    field(36, account.reservedAt36);
    field(40, account.initialBalance);
    field(48, account.carriedDate.count);
    field(52, account.shown);
}

template <typename Group, typename Field> void GroupFields(Group& group, Field field) {
    field(0, group.reservedAt0);
    field(8, group.nameTextId);
    field(16, group.commentTextId);
    field(24, group.currencyId);
    field(32, group.icon);
    field(36, group.reservedAt36);
}

} // namespace

void TAccount::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { AccountFields(*this, field); });
}

bool TAccount::ReadBody(IInputStream& in, int32_t layoutVersion) {
    TBlock body(kBodySize);
    if (!ReadAccountLikeBody(in, layoutVersion, body)) return false;
    AccountFields(*this, TFieldReader(body));
    return true;
}

void TAccGroup::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { GroupFields(*this, field); });
}

bool TAccGroup::ReadBody(IInputStream& in, int32_t layoutVersion) {
    TBlock body(kBodySize);
    if (!ReadAccountLikeBody(in, layoutVersion, body)) return false;
    GroupFields(*this, TFieldReader(body));
    return true;
}

} // namespace tavix
