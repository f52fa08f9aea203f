#include "Currency.h"

#include "ByteOrder.h"

namespace tavix {

void TCurrency::PutStrings(IEntryStore& store) {
    nameTextId = store.PutString(nameTextId, name);
    symbolTextId = store.PutString(symbolTextId, symbol);
}

void TCurrency::Release(IEntryStore& store) {
    ClearStrings();
    store.DeleteString(nameTextId, true);
    store.DeleteString(symbolTextId, true);
}

void TCurrency::ClearStrings() {
    name.clear();
    symbol.clear();
}

void TCurrency::GetStrings(IEntryStore& store) {
    name = store.GetString(nameTextId);
    symbol = store.GetString(symbolTextId);
}

void TCurrency::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    body.Put<uint64_t>(0, symbolTextId);
    body.Put<uint64_t>(8, nameTextId);
    body.Put<uint32_t>(16, reservedAt16);
    body.Put<uint8_t>(20, symbolAfter);
    body.Put<uint8_t>(21, decimals);
    body.Put<uint8_t>(22, shown);
    body.Put<uint8_t>(23, builtIn);
    body.Put<uint8_t>(24, updateRate);
    body.PutBytes(25, code.data(), code.size());
    body.Put<uint32_t>(28, reservedAt28);
    out.Write(body.data(), kBodySize);
}

bool TCurrency::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    symbolTextId = body.Get<uint64_t>(0);
    nameTextId = body.Get<uint64_t>(8);
    reservedAt16 = body.Get<uint32_t>(16);
    symbolAfter = body.Get<uint8_t>(20);
    decimals = body.Get<uint8_t>(21);
    shown = body.Get<uint8_t>(22);
    builtIn = body.Get<uint8_t>(23);
    updateRate = body.Get<uint8_t>(24);
    body.GetBytes(25, code.data(), code.size());
    reservedAt28 = body.Get<uint32_t>(28);
    return true;
}

std::u16string TCurrency::GetCode() const {
    std::u16string text;
    for (uint8_t c : code) {
        if (c == 0) break;
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

void TCurrency::SetCode(const std::u16string& text) {
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = i < text.size() ? static_cast<uint8_t>(text[i] & 0xFF) : 0;
}

void TExRate::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    body.Put<uint64_t>(0, firstCurrencyId);
    body.Put<uint64_t>(8, secondCurrencyId);
    body.Put<double>(16, rate);
    body.Put<int32_t>(24, date.count);
    body.Put<int32_t>(28, reservedAt28);
    out.Write(body.data(), kBodySize);
}

bool TExRate::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    firstCurrencyId = body.Get<uint64_t>(0);
    secondCurrencyId = body.Get<uint64_t>(8);
    rate = body.Get<double>(16);
    date.count = body.Get<int32_t>(24);
    reservedAt28 = body.Get<int32_t>(28);
    return true;
}

} // namespace tavix
