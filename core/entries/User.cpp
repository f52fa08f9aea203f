#include "User.h"

#include "ByteOrder.h"

namespace tavix {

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
    body.Put<uint64_t>(0, nameTextId);
    body.Put<uint64_t>(8, commentTextId);
    body.Put<uint64_t>(16, passwordTextId);
    body.Put<uint64_t>(24, passwordHintTextId);
    body.Put<uint8_t>(32, flag);
    body.Put<int32_t>(36, icon);
    body.Put<uint64_t>(40, defaultCurrencyId);
    body.Put<uint64_t>(48, lastAccountId);
    body.Put<int32_t>(56, periodStart.count);
    body.Put<int32_t>(60, periodEnd.count);
    out.Write(body.data(), kBodySize);
}

bool TUser::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    nameTextId = body.Get<uint64_t>(0);
    commentTextId = body.Get<uint64_t>(8);
    passwordTextId = body.Get<uint64_t>(16);
    passwordHintTextId = body.Get<uint64_t>(24);
    flag = body.Get<uint8_t>(32);
    icon = body.Get<int32_t>(36);
    defaultCurrencyId = body.Get<uint64_t>(40);
    lastAccountId = body.Get<uint64_t>(48);
    periodStart.count = body.Get<int32_t>(56);
    periodEnd.count = body.Get<int32_t>(60);
    return true;
}

void TSortOrder::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    body.Put<uint64_t>(0, userId);
    body.Put<uint64_t>(8, itemId);
    body.Put<uint32_t>(16, position);
    body.Put<uint8_t>(20, expanded);
    out.Write(body.data(), kBodySize);
}

bool TSortOrder::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    userId = body.Get<uint64_t>(0);
    itemId = body.Get<uint64_t>(8);
    position = body.Get<uint32_t>(16);
    expanded = body.Get<uint8_t>(20);
    return true;
}

} // namespace tavix
