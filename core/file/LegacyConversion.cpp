// The conversion of data-base files of versions 280 to 399 into the version-410 layout: a first
// pass that checks every record and matches the built-in currencies, then the new prefix and
// header record, then a second pass that writes each record as it is read.
#include "LegacyConversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BuiltInCurrencies.h"
#include "DataBase.h"
#include "DataBaseHeader.h"
#include "EntryIds.h"
#include "Passwords.h"

namespace tavix::legacy {

namespace {

constexpr int32_t kConvertedVersion = 410;
constexpr int32_t kConvertedBodyOffset = 1024;
constexpr int64_t kHeaderRecordOffset = 32;
constexpr int64_t kTextSlotsOffset = 512;
constexpr int kTextSlotCount = 5;
constexpr char kSignature[9] = {'T', 'a', 'v', 'i', 'x', ' ', 'D', 'B', 'E'};
constexpr uint64_t kIdBaseSpan = 1'000'000;
constexpr uint64_t kEntryIdBaseStart = 1'000'000;
constexpr uint64_t kTextIdBaseStart = 3'000'000;
constexpr int32_t kConvertedHeaderReserved = 100000;
constexpr double kDateTimeBound = 2'000'000'000.0;

// The engine's generator: tests that fix the clock fix the id bases with it. The clock in force
// is handed back at once; only its generator is used.
uint32_t NextEngineRandom() {
    IEngineClock* clock = SetEngineClock(nullptr);
    SetEngineClock(clock);
    return clock->NextRandom();
}

// Collects the converted file in memory and hands it on in large writes; any write that comes up
// short makes the whole conversion fail.
class TBufferedOutput final : public IOutputStream {
public:
    explicit TBufferedOutput(IOutputStream& out) : out_(out) {}

    int32_t Write(const void* buffer, int32_t count) override {
        if (count <= 0) return 0;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        pending_.insert(pending_.end(), bytes, bytes + count);
        if (pending_.size() >= kFlushSize) Flush();
        return count;
    }
    int64_t GetPosition() override { return start_ + static_cast<int64_t>(pending_.size()); }
    bool Seek(int64_t position) override {
        Flush();
        start_ = position;
        if (!out_.Seek(position)) failed_ = true;
        return !failed_;
    }
    // Everything handed on; false when anything failed on the way.
    bool Finish() {
        Flush();
        return !failed_;
    }

private:
    static constexpr size_t kFlushSize = 1 << 16;

    void Flush() {
        if (pending_.empty()) return;
        const auto count = static_cast<int32_t>(pending_.size());
        if (out_.Write(pending_.data(), count) != count) failed_ = true;
        start_ += count;
        pending_.clear();
    }

    IOutputStream& out_;
    std::vector<uint8_t> pending_;
    int64_t start_ = 0;
    bool failed_ = false;
};

// The first pass: every record must lie inside the file before anything is written. It matches
// the old copies of built-in currencies and finds the password's text.
bool CheckRecordsAndMatchCurrencies(TLegacyReader& reader, TLegacyIds& ids, const std::string& codePage,
                                    std::u16string& password) {
    const uint32_t passwordTextId = reader.Header().passwordTextId;
    TRecordHeader record;
    for (;;) {
        const TLegacyReader::TStep step = reader.Next(record);
        if (step == TLegacyReader::TStep::End) return true;
        if (step == TLegacyReader::TStep::Damaged) return false;
        if (!record.IsLive()) continue;
        if (IsText(record.kind)) {
            if (record.bodySize > kMaxTextBytes) return false;
            if (passwordTextId == 0 || record.id != passwordTextId) continue;
            auto text = reader.ReadText(record, codePage);
            if (!text) return false;
            password = std::move(*text); // a later record of the same id replaces it
        } else if (record.kind == kCurrencyLong && record.id != 0) {
            TOldBody body;
            if (!reader.ReadBody(record, EntryBytesOf(record.kind), body)) return false;
            if (body.Byte(15) == 0) continue; // not marked as built-in
            if (const uint64_t builtIn = MatchBuiltInCurrency(OldCurrencyCode(body)))
                ids.MatchCurrency(record.id, builtIn);
        }
    }
}

TDataBaseHeader ConvertedHeader(const TLegacyHeader& old, const TLegacyIds& ids, uint8_t firstDayOfWeek) {
    TDataBaseHeader header;
    header.dataBaseId = NewEntryId();
    header.stamp = 0;
    header.reserved = kConvertedHeaderReserved;
    header.firstDayOfWeek = std::min<uint8_t>(firstDayOfWeek, 6);
    header.reservedFlags.fill(0);
    header.defaultCurrencyId = ids.MapOldId(old.defaultCurrency, true);
    header.defaultAccountId = ids.MapOldId(old.defaultAccount, false);
    header.periodStart = DayOfDateTime(old.periodStart);
    header.periodEnd = DayOfDateTime(old.periodEnd);
    header.passwordLength = 0;
    header.passwordStamp = 0;
    return header;
}

// The old password is kept the way every data-base file keeps one: as a salted slow hash, so that
// the converted file opens with the password its owner knows and holds no clear text of it.
bool StorePassword(const std::u16string& password, TDataBaseHeader& header) {
    if (password.empty()) return true;
    const std::u16string stored = HashPassword(password);
    if (stored.empty() || stored.size() > TDataBaseHeader::kPasswordUnits) return false;
    std::copy(stored.begin(), stored.end(), header.password.begin());
    header.passwordLength = static_cast<uint8_t>(stored.size());
    return true;
}

// The first kilobyte of the converted file: prefix, header record and five text ids (slot 4, the
// password hint, did not exist before). The gaps are zeros.
std::vector<uint8_t> ConvertedPrefix(const TDataBaseHeader& header, const TLegacyHeader& old,
                                     const TLegacyIds& ids) {
    std::vector<uint8_t> prefix(kConvertedBodyOffset, 0);
    le::Put<int32_t>(prefix.data(), kConvertedBodyOffset);
    le::Put<int32_t>(prefix.data() + 4, kConvertedVersion);
    std::memcpy(prefix.data() + 8, kSignature, sizeof kSignature);
    const auto record = header.ToBytes();
    std::copy(record.begin(), record.end(), prefix.begin() + kHeaderRecordOffset);
    for (int slot = 0; slot < kTextSlotCount; ++slot) {
        const uint64_t textId = slot < 4 ? ids.MapOldIdSecond(old.slotTextIds[static_cast<size_t>(slot)]) : 0;
        le::Put<uint64_t>(prefix.data() + kTextSlotsOffset + 8 * slot, textId);
    }
    return prefix;
}

void WriteTextRecord(IOutputStream& out, uint64_t textId, const std::u16string& text) {
    THeader header;
    header.id = textId;
    header.typeCode = kTypeText;
    header.layoutVersion = static_cast<int32_t>(text.size());
    header.bodySize = header.layoutVersion * 2;
    out.Write(&header, sizeof header);
    out.Write(text.data(), header.bodySize);
}

// The second pass: texts and entries written as they are read, in the order of the file.
bool ConvertRecords(TLegacyReader& reader, TLegacyIds& ids, const std::string& codePage, IOutputStream& out) {
    const uint32_t passwordTextId = reader.Header().passwordTextId;
    TRecordWriter writer(ids, out);
    reader.Rewind();
    TRecordHeader record;
    for (;;) {
        const TLegacyReader::TStep step = reader.Next(record);
        if (step == TLegacyReader::TStep::End) return true;
        if (step == TLegacyReader::TStep::Damaged) return false;
        // Id 0 names nothing: no reference can reach such a record.
        if (!record.IsLive() || record.id == 0) continue;
        if (IsText(record.kind)) {
            // The password went into the header as a hash; its clear text stays behind.
            if (record.id == passwordTextId) continue;
            const auto text = reader.ReadText(record, codePage);
            if (!text) return false;
            WriteTextRecord(out, ids.MapOldIdSecond(record.id), *text);
        } else if (const uint32_t bytes = EntryBytesOf(record.kind)) {
            TOldBody body;
            if (!reader.ReadBody(record, bytes, body)) return false;
            ConvertEntryRecord(record, body, writer);
        }
    }
}

} // namespace

TLegacyIds::TLegacyIds(uint64_t entryIdBase, uint64_t textIdBase)
    : entryIdBase_(entryIdBase), textIdBase_(textIdBase), tagIdCounter_(entryIdBase / 2) {}

TLegacyIds TLegacyIds::Draw() {
    const uint64_t entryIdBase = kEntryIdBaseStart + NextEngineRandom() % kIdBaseSpan;
    const uint64_t textIdBase = kTextIdBaseStart + NextEngineRandom() % kIdBaseSpan;
    return TLegacyIds(entryIdBase, textIdBase);
}

uint64_t TLegacyIds::MapOldId(uint64_t oldId, bool useCurrencyTable) const {
    if (useCurrencyTable) {
        const auto match = currencyTable_.find(oldId);
        if (match != currencyTable_.end()) return match->second;
    }
    if (oldId < kFixedIdLimit) return oldId >= 1 && oldId <= 3 ? oldId + 1 : oldId;
    return oldId + entryIdBase_;
}

uint64_t TLegacyIds::MapOldIdSecond(uint64_t oldId) const {
    return oldId == 0 ? 0 : oldId + textIdBase_;
}

void TLegacyIds::MatchCurrency(uint64_t oldId, uint64_t builtInId) {
    currencyTable_[oldId] = builtInId;
}

std::u16string OldCurrencyCode(const TOldBody& body) {
    std::u16string code;
    for (size_t offset = 17; offset <= 19; ++offset)
        code.push_back(static_cast<char16_t>(static_cast<int16_t>(body.SignedByte(offset))));
    return code;
}

uint64_t MatchBuiltInCurrency(std::u16string_view code) {
    for (int row = 0; row < kMainCurrencyCount; ++row)
        if (BuiltInCurrency(row).code == code) return BuiltInCurrencyId(row);
    return 0;
}

ADate DayOfDateTime(double dateTime) {
    if (std::isnan(dateTime)) dateTime = 0;
    return ADate::FromDateTime(std::clamp(dateTime, -kDateTimeBound, kDateTimeBound));
}

void TRecordWriter::Write(TBaseEntry& entry, uint64_t id) {
    entry.header.id = id;
    entry.header.stamp = 0;
    entry.SetAccess(/*readOnly=*/0, /*hidden=*/0, /*owner=*/0);
    entry.WriteHeader(out_);
    entry.WriteBody(out_);
}

} // namespace tavix::legacy

bool ConvertOldDataBase(tavix::IInputStream& in, tavix::IOutputStream& out, const std::string& codePage,
                        uint8_t firstDayOfWeek) {
    using namespace tavix::legacy;
    TLegacyReader reader(in);
    if (!reader.Start()) return false;
    TLegacyIds ids = TLegacyIds::Draw();

    std::u16string password;
    if (!CheckRecordsAndMatchCurrencies(reader, ids, codePage, password)) return false;
    tavix::TDataBaseHeader header = ConvertedHeader(reader.Header(), ids, firstDayOfWeek);
    if (!StorePassword(password, header)) return false;

    TBufferedOutput buffered(out);
    buffered.Seek(0);
    const std::vector<uint8_t> prefix = ConvertedPrefix(header, reader.Header(), ids);
    buffered.Write(prefix.data(), static_cast<int32_t>(prefix.size()));
    if (!ConvertRecords(reader, ids, codePage, buffered)) return false;
    return buffered.Finish();
}
