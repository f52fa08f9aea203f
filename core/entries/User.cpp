#include "User.h"

#include "ByteOrder.h"

namespace tavix {

namespace {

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

} // namespace

TUser::TUser()
    : TEntryClone(kTypeUser, kLayoutVersion, kBodySize), periodStart(ADate::Today()),
      periodEnd(ADate::Today()) {}

void TUser::PutStrings(IEntryStore& store) {
    nameTextId = store.PutString(nameTextId, name);
    commentTextId = store.PutString(commentTextId, comment);
    passwordTextId = store.PutString(passwordTextId, password);
    passwordHintTextId = store.PutString(passwordHintTextId, passwordHint);
}

void TUser::Release(IEntryStore& store) {
    ClearStrings();
    store.DeleteString(nameTextId, true);
    store.DeleteString(commentTextId, true);
    store.DeleteString(passwordTextId, true);
    store.DeleteString(passwordHintTextId, true);
}

void TUser::ClearStrings() {
    name.clear();
    comment.clear();
    password.clear();
    passwordHint.clear();
}

void TUser::GetStrings(IEntryStore& store) {
    name = store.GetString(nameTextId);
    comment = store.GetString(commentTextId);
    password = store.GetString(passwordTextId);
    passwordHint = store.GetString(passwordHintTextId);
}

void TUser::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    UserFields(*this, TFieldWriter(body));
    out.Write(body.data(), kBodySize);
}

bool TUser::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    UserFields(*this, TFieldReader(body));
    return true;
}

void TSortOrder::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    SortOrderFields(*this, TFieldWriter(body));
    out.Write(body.data(), kBodySize);
}

bool TSortOrder::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    SortOrderFields(*this, TFieldReader(body));
    return true;
}

} // namespace tavix
