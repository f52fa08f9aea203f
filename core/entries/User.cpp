/*
 * Stores users and their sort orders as fixed-size blocks. Each type has one template that pairs
 * its members with byte offsets; WriteBody and ReadBody both hand it to the block helpers, so the
 * two directions cannot drift apart. A user's block carries only text ids, and the strings travel
 * separately through the store calls, which all share one table of id and string pairs.
 */
#include "User.h"

#include "ByteOrder.h"
#include "EntryTexts.h"

namespace tavix {

namespace {

// The user type is a template parameter so that a const user binds for writing and a mutable one
// for reading. The flag takes one byte at 32 and the icon starts at 36, so bytes 33 to 35 belong
// to no field.
template <typename User, typename Field> void UserFields(User& user, Field field) {
    field(0, user.nameTextId);
    field(8, user.commentTextId);
    field(16, user.passwordTextId);
    field(24, user.passwordHintTextId);
    field(32, user.flag);
    field(36, user.icon);
    field(40, user.defaultCurrencyId);
    field(48, user.lastAccountId);
    field(56, user.periodStart.count);
    field(60, user.periodEnd.count);
}

template <typename Order, typename Field> void SortOrderFields(Order& order, Field field) {
    field(0, order.userId);
    field(8, order.itemId);
    field(16, order.position);
    field(20, order.expanded);
}

std::array<TextSlot, 4> UserTexts(TUser& user) {
    return {{{&user.nameTextId, &user.name},
             {&user.commentTextId, &user.comment},
             {&user.passwordTextId, &user.password},
             {&user.passwordHintTextId, &user.passwordHint}}};
}

} // namespace

TUser::TUser()
    : TEntryClone(kTypeUser, kLayoutVersion, kBodySize), periodStart(ADate::Today()),
      periodEnd(ADate::Today()) {}

void TUser::PutStrings(IEntryStore& store) {
    PutTexts(store, UserTexts(*this));
}

void TUser::Release(IEntryStore& store) {
    ClearStrings();
    DeleteTexts(store, UserTexts(*this));
}

void TUser::ClearStrings() {
    ClearTexts(UserTexts(*this));
}

void TUser::GetStrings(IEntryStore& store) {
    GetTexts(store, UserTexts(*this));
}

void TUser::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { UserFields(*this, field); });
}

// Any other layout version is refused before a byte of the body is read.
bool TUser::ReadBody(IInputStream& in, int32_t layoutVersion) {
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { UserFields(*this, field); });
}

void TSortOrder::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { SortOrderFields(*this, field); });
}

bool TSortOrder::ReadBody(IInputStream& in, int32_t layoutVersion) {
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { SortOrderFields(*this, field); });
}

} // namespace tavix
