/*
 * Stores currencies and exchange rates as fixed 32-byte bodies and moves a currency's name and
 * symbol to and from the store. Each kind has one field list for reading and writing, and the four
 * text methods of a currency share one slot list.
 */
#include "Currency.h"

#include "ByteOrder.h"
#include "EntryTexts.h"

namespace tavix {

namespace {

// The code is three bytes, zero-padded.
template <typename Currency, typename Field> void CurrencyFields(Currency& currency, Field field) {
    // These offsets are the stored format: moving one makes existing bodies read wrongly under the
    // same layout version.
    field(0, currency.symbolTextId);
    field(8, currency.nameTextId);
    field(16, currency.reservedAt16);
    field(20, currency.symbolAfter);
    field(21, currency.decimals);
    field(22, currency.shown);
    field(23, currency.builtIn);
    field(24, currency.updateRate);
    field(25, currency.code);
    field(28, currency.reservedAt28);
}

template <typename Rate, typename Field> void ExRateFields(Rate& rate, Field field) {
    field(0, rate.firstCurrencyId);
    field(8, rate.secondCurrencyId);
    field(16, rate.rate);
    // Only the day count of the date goes into the body.
    field(24, rate.date.count);
    field(28, rate.reservedAt28);
}

// Name first, though the body keeps the symbol's id first.
std::array<TextSlot, 2> CurrencyTexts(TCurrency& currency) {
    // The slots point into the currency itself, so they must not outlive it.
    return {{{&currency.nameTextId, &currency.name}, {&currency.symbolTextId, &currency.symbol}}};
}

} // namespace

void TCurrency::PutStrings(IEntryStore& store) {
    PutTexts(store, CurrencyTexts(*this));
}

void TCurrency::Release(IEntryStore& store) {
    // Clearing empties the texts but leaves their ids, which the deletion below still needs.
    ClearStrings();
    DeleteTexts(store, CurrencyTexts(*this));
}

void TCurrency::ClearStrings() {
    ClearTexts(CurrencyTexts(*this));
}

void TCurrency::GetStrings(IEntryStore& store) {
    GetTexts(store, CurrencyTexts(*this));
}

void TCurrency::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { CurrencyFields(*this, field); });
}

bool TCurrency::ReadBody(IInputStream& in, int32_t layoutVersion) {
    // An unknown version fails before the stream is touched.
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { CurrencyFields(*this, field); });
}

std::u16string TCurrency::GetCode() const {
    std::u16string text;
    for (uint8_t c : code) {
        // Zero bytes are padding, so a stored U, S, 0 comes back as "US".
        if (c == 0) break;
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

void TCurrency::SetCode(const std::u16string& text) {
    // Runs over all three bytes, so a shorter code leaves nothing of the old one: "US" after "EUR"
    // stores U, S, 0.
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = i < text.size() ? static_cast<uint8_t>(text[i] & 0xFF) : 0;
}

void TExRate::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { ExRateFields(*this, field); });
}

bool TExRate::ReadBody(IInputStream& in, int32_t layoutVersion) {
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { ExRateFields(*this, field); });
}

} // namespace tavix
