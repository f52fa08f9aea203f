// The compressed body of a data-base file: the record stream deflated into one zlib stream, and
// inflated again within a bound.
#include "CompressedBody.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <zlib.h>

#include "DataBase.h"
#include "EntryPool.h"

namespace tavix {

namespace {

// zlib counts in 32-bit units; larger buffers are handed over in chunks of this size.
constexpr size_t kLargestZlibChunk = 1u << 30;

class InflateStream {
public:
    InflateStream() { ok_ = inflateInit(&z_) == Z_OK; }
    ~InflateStream() {
        if (ok_) inflateEnd(&z_);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    bool Ready() const { return ok_; }
    z_stream& Get() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

} // namespace

uint64_t InflateLimitFor(uint64_t compressedSize) {
    const uint64_t byRatio =
        compressedSize > kMaxBodyBytes / kMaxInflateRatio ? kMaxBodyBytes : compressedSize * kMaxInflateRatio;
    return std::min(kMaxBodyBytes, std::max(kInflateAllowance, byRatio));
}

size_t ExpectedRecordsFor(uint64_t compressedSize) {
    return static_cast<size_t>(std::min(compressedSize / kCompressedBytesPerRecord, kMostExpectedRecords));
}

struct TDeflatingStream::TZlib {
    z_stream z{};
    bool ready = false;
};

TDeflatingStream::TDeflatingStream(IOutputStream& out)
    : out_(out), zlib_(std::make_unique<TZlib>()), input_(kBodyBufferSize), output_(kBodyBufferSize) {
    zlib_->ready = deflateInit(&zlib_->z, kBodyCompressionLevel) == Z_OK;
    failed_ = !zlib_->ready;
}

TDeflatingStream::~TDeflatingStream() {
    if (zlib_->ready) deflateEnd(&zlib_->z);
}

int32_t TDeflatingStream::Write(const void* buffer, int32_t count) {
    if (count <= 0 || failed_) return 0;
    const auto* from = static_cast<const uint8_t*>(buffer);
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        const size_t chunk = std::min(left, input_.size() - pending_);
        std::memcpy(input_.data() + pending_, from, chunk);
        pending_ += chunk;
        from += chunk;
        left -= chunk;
        if (pending_ == input_.size() && !Deflate(Z_NO_FLUSH)) return 0;
    }
    written_ += count;
    return count;
}

bool TDeflatingStream::Deflate(int flush) {
    z_stream& z = zlib_->z;
    z.next_in = input_.data();
    z.avail_in = static_cast<uInt>(pending_);
    int result = Z_OK;
    do {
        z.next_out = output_.data();
        z.avail_out = static_cast<uInt>(output_.size());
        result = deflate(&z, flush);
        const auto produced = static_cast<int32_t>(output_.size() - z.avail_out);
        if (result == Z_STREAM_ERROR || (produced > 0 && out_.Write(output_.data(), produced) != produced)) {
            failed_ = true;
            return false;
        }
    } while (z.avail_out == 0);
    pending_ = 0;
    if (flush == Z_FINISH && result != Z_STREAM_END) failed_ = true;
    return !failed_;
}

bool TDeflatingStream::Finish() {
    return !failed_ && Deflate(Z_FINISH);
}

bool DeflateBody(const uint8_t* data, size_t size, IOutputStream& out) {
    TDeflatingStream deflating(out);
    for (size_t done = 0; done < size;) {
        const auto chunk = static_cast<int32_t>(std::min(size - done, kLargestZlibChunk));
        if (deflating.Write(data + done, chunk) != chunk) return false;
        done += static_cast<size_t>(chunk);
    }
    return deflating.Finish();
}

uint8_t* TInflatedBody::Room(size_t& size) {
    if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
        Chunk chunk;
        chunk.capacity = chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity * 2, kLargestChunk);
        chunk.bytes.reset(new uint8_t[chunk.capacity]); // left unset: inflating writes every byte used
        chunk.start = size_;
        chunks_.push_back(std::move(chunk));
    }
    Chunk& last = chunks_.back();
    size = last.capacity - last.used;
    return last.bytes.get() + last.used;
}

void TInflatedBody::Commit(size_t count) {
    chunks_.back().used += count;
    size_ += static_cast<int64_t>(count);
}

void TInflatedBody::Append(const void* bytes, size_t count) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        size_t room = 0;
        uint8_t* to = Room(room);
        const size_t chunk = std::min(room, count);
        std::memcpy(to, from, chunk);
        Commit(chunk);
        from += chunk;
        count -= chunk;
    }
}

void TInflatedBody::Clear() {
    chunks_.clear();
    size_ = position_ = 0;
    lastChunk_ = 0;
}

size_t TInflatedBody::ChunkAt(int64_t position) const {
    if (lastChunk_ < chunks_.size()) {
        const Chunk& last = chunks_[lastChunk_];
        if (position >= last.start && position < last.start + static_cast<int64_t>(last.used))
            return lastChunk_;
    }
    const auto after =
        std::upper_bound(chunks_.begin(), chunks_.end(), position,
                         [](int64_t value, const Chunk& chunk) { return value < chunk.start; });
    lastChunk_ = static_cast<size_t>(after - chunks_.begin()) - 1;
    return lastChunk_;
}

int64_t TInflatedBody::Read(void* buffer, int64_t count) {
    auto* to = static_cast<uint8_t*>(buffer);
    // Records are read a header or a body at a time, nearly always from inside the chunk read last.
    if (lastChunk_ < chunks_.size() && count > 0) {
        const Chunk& chunk = chunks_[lastChunk_];
        const int64_t offset = position_ - chunk.start;
        if (offset >= 0 && count <= static_cast<int64_t>(chunk.used) - offset) {
            std::memcpy(to, chunk.bytes.get() + offset, static_cast<size_t>(count));
            position_ += count;
            return count;
        }
    }
    int64_t done = 0;
    while (done < count && position_ < size_) {
        const Chunk& chunk = chunks_[ChunkAt(position_)];
        const auto offset = static_cast<size_t>(position_ - chunk.start);
        const size_t take = std::min(chunk.used - offset, static_cast<size_t>(count - done));
        std::memcpy(to + done, chunk.bytes.get() + offset, take);
        done += static_cast<int64_t>(take);
        position_ += static_cast<int64_t>(take);
    }
    return done;
}

std::vector<uint8_t> TInflatedBody::Bytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(size_));
    for (const Chunk& chunk : chunks_)
        bytes.insert(bytes.end(), chunk.bytes.get(), chunk.bytes.get() + chunk.used);
    return bytes;
}

TInflateResult InflateBody(InputStream& in, TInflatedBody& out, uint64_t limit) {
    return InflateBody(in, out, limit, {});
}

TInflateResult InflateBody(InputStream& in, TInflatedBody& out, uint64_t limit,
                           const std::function<bool(TInflatedBody&)>& keepGoing) {
    out.Clear();
    InflateStream stream;
    if (!stream.Ready()) return TInflateResult::Damaged;
    z_stream& z = stream.Get();
    std::vector<uint8_t> input(kBodyBufferSize);
    for (;;) {
        if (z.avail_in == 0) {
            const int32_t got = in.Read(input.data(), static_cast<int32_t>(input.size()));
            if (got <= 0) return TInflateResult::Damaged; // the file ends inside the zlib stream
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(got);
        }
        size_t room = 0;
        z.next_out = out.Room(room);
        z.avail_out = static_cast<uInt>(std::min(room, kLargestZlibChunk));
        const uInt before = z.avail_out;
        const int result = inflate(&z, Z_NO_FLUSH);
        out.Commit(before - z.avail_out);
        if (static_cast<uint64_t>(out.Size()) > limit) return TInflateResult::TooLarge;
        if (keepGoing && !keepGoing(out)) return TInflateResult::TooLarge;
        if (result == Z_STREAM_END) break;
        if (result == Z_BUF_ERROR && z.avail_in > 0) return TInflateResult::Damaged; // room was given
        if (result != Z_OK && result != Z_BUF_ERROR) return TInflateResult::Damaged;
    }
    out.SetPosition(0);
    return TInflateResult::Done;
}

struct TInflatingInput::TZlib {
    z_stream z{};
    bool ready = false;
};

// The windows passed from the thread that inflates to the reader, in order, around a ring. A few
// are enough to carry the reader over a slow moment; more would only cost memory. The two sides
// meet through two counters alone, and each wakes the other only every kWakeEvery windows: a
// window is handed over a thousand times a second, and a wake-up is a system call.
struct TInflatingInput::TBackground {
    // The ring and the input fill one chunk of the entry pool's size: a single huge page to fault
    // in on the thread that sets the pace, instead of hundreds of small ones.
    static constexpr size_t kWindows = 7;
    static_assert((kWindows * kWindowBytes) + kInputBytes == TBlockPool::kChunkBytes);
    // With the ring twice as long, neither side waits for the other while it still has work.
    static constexpr uint32_t kWakeEvery = 2;
    static_assert(kWindows >= 2 * kWakeEvery);
    static constexpr uint32_t kStopped = UINT32_MAX;

    struct TUnmap {
        void operator()(uint8_t* chunk) const { UnmapLargeChunk(chunk, TBlockPool::kChunkBytes); }
    };
    std::unique_ptr<uint8_t, TUnmap> memory{static_cast<uint8_t*>(MapLargeChunk(TBlockPool::kChunkBytes))};
    std::array<size_t, kWindows> used{};
    // Windows made so far, times two, plus one once the last is made.
    std::atomic<uint32_t> made{0};
    // Windows the reader is done with; kStopped when it wants no more.
    std::atomic<uint32_t> released{0};
    bool holding = false; // the reader reads window `released` (the reader's own)
    std::thread thread;

    uint8_t* Window(size_t index) const { return memory.get() + (index % kWindows) * kWindowBytes; }
    uint8_t* Input() const { return memory.get() + kWindows * kWindowBytes; }
};

TInflatingInput::TInflatingInput(InputStream& in, uint64_t limit, bool inBackground)
    : in_(in), zlib_(std::make_unique<TZlib>()), limit_(limit) {
    // Raw deflate data: the stream's header and check sum are taken here, so that the check sum is
    // worked out by the reader as it takes each window, beside the inflating instead of inside it.
    zlib_->ready = inflateInit2(&zlib_->z, -MAX_WBITS) == Z_OK;
    if (!zlib_->ready) Fail(TInflateResult::Damaged);
    if (inBackground && zlib_->ready) {
        try {
            background_ = std::make_unique<TBackground>();
            if (background_->memory) {
                input_ = background_->Input();
                background_->thread = std::thread([this] { RunInBackground(); });
            }
        } catch (...) {
        }
        if (background_ && !background_->thread.joinable()) background_.reset(); // this one inflates
    }
    if (!background_) {
        ownMemory_.reset(new uint8_t[kInputBytes + kWindowBytes]);
        input_ = ownMemory_.get();
    }
}

TInflatingInput::~TInflatingInput() {
    if (background_) StopBackground();
    if (zlib_->ready) inflateEnd(&zlib_->z);
}

bool TInflatingInput::ReadInput() {
    const int32_t got = in_.Read(input_, static_cast<int32_t>(kInputBytes));
    if (got <= 0) return false;
    zlib_->z.next_in = input_;
    zlib_->z.avail_in = static_cast<uInt>(got);
    return true;
}

bool TInflatingInput::TakeStreamBytes(uint8_t* to, size_t count) {
    z_stream& z = zlib_->z;
    for (size_t i = 0; i < count; ++i) {
        if (z.avail_in == 0 && !ReadInput()) return false;
        to[i] = *z.next_in++;
        --z.avail_in;
    }
    return true;
}

bool TInflatingInput::TakeStreamHeader() {
    uint8_t header[2] = {};
    if (!TakeStreamBytes(header, 2)) return false;
    // Deflate with a window of at most 32 KiB, no preset dictionary, and the header's own check.
    constexpr unsigned kDeflate = 8;
    constexpr unsigned kLargestWindowCode = 7;
    constexpr unsigned kPresetDictionary = 0x20;
    return (header[0] & 0x0F) == kDeflate && (header[0] >> 4) <= kLargestWindowCode &&
           (header[1] & kPresetDictionary) == 0 && ((header[0] << 8) | header[1]) % 31 == 0;
}

size_t TInflatingInput::Inflate(uint8_t* to, size_t room) {
    z_stream& z = zlib_->z;
    if (state_ == TState::Running && !headerTaken_) {
        headerTaken_ = true;
        if (!TakeStreamHeader()) Fail(TInflateResult::Damaged);
    }
    size_t made = 0;
    while (state_ == TState::Running && made < room) {
        if (z.avail_in == 0 && !ReadInput()) {
            Fail(TInflateResult::Damaged); // the file ends inside the zlib stream
            break;
        }
        z.next_out = to + made;
        z.avail_out = static_cast<uInt>(room - made);
        const uInt before = z.avail_out;
        const int result = inflate(&z, Z_NO_FLUSH);
        made += before - z.avail_out;
        inflated_ += before - z.avail_out;
        if (inflated_ > limit_) {
            Fail(TInflateResult::TooLarge);
        } else if (result == Z_STREAM_END) {
            uint8_t sum[4] = {};
            if (!TakeStreamBytes(sum, 4)) {
                Fail(TInflateResult::Damaged); // cut inside the check sum
                break;
            }
            expectedSum_ = uint32_t{sum[0]} << 24 | uint32_t{sum[1]} << 16 | uint32_t{sum[2]} << 8 | sum[3];
            state_ = TState::Ended;
        } else if ((result == Z_BUF_ERROR && z.avail_in > 0) || (result != Z_OK && result != Z_BUF_ERROR)) {
            Fail(TInflateResult::Damaged); // room was given, or the stream is no zlib stream
        }
    }
    // Nothing inflated into a window that fails is handed out: the whole body is refused anyway.
    return state_ == TState::Failed ? 0 : made;
}

void TInflatingInput::TakeWindow(const uint8_t* window, size_t used) {
    window_ = window;
    used_ = used;
    sum_ = adler32_z(sum_, window, used);
    summed_ += used;
}

void TInflatingInput::RunInBackground() {
    TBackground& background = *background_;
    for (uint32_t index = 0;; ++index) {
        uint32_t released = background.released.load(std::memory_order_acquire);
        while (released != TBackground::kStopped && index >= released + TBackground::kWindows) {
            background.released.wait(released, std::memory_order_acquire);
            released = background.released.load(std::memory_order_acquire);
        }
        if (released == TBackground::kStopped) break;
        const size_t made = Inflate(background.Window(index), kWindowBytes);
        const bool last = state_ != TState::Running;
        background.used[index % TBackground::kWindows] = made;
        const uint32_t count = made > 0 ? index + 1 : index;
        background.made.store(count * 2 + (last ? 1 : 0), std::memory_order_release);
        if (last || count % TBackground::kWakeEvery == 0) background.made.notify_one();
        if (last) return;
    }
    background.made.store(background.made.load(std::memory_order_relaxed) | 1, std::memory_order_release);
    background.made.notify_one();
}

void TInflatingInput::StopBackground() {
    TBackground& background = *background_;
    if (!background.thread.joinable()) return;
    background.released.store(TBackground::kStopped, std::memory_order_release);
    background.released.notify_one();
    background.thread.join();
}

bool TInflatingInput::Fill() {
    windowStart_ += static_cast<int64_t>(used_);
    used_ = offset_ = 0;
    if (!background_) {
        uint8_t* window = ownMemory_.get() + kInputBytes;
        TakeWindow(window, Inflate(window, kWindowBytes));
        return used_ > 0;
    }
    TBackground& background = *background_;
    uint32_t released = background.released.load(std::memory_order_relaxed);
    if (released == TBackground::kStopped) return false; // the thread is gone: Result was asked for
    if (background.holding) {
        background.holding = false;
        background.released.store(++released, std::memory_order_release);
        if (released % TBackground::kWakeEvery == 0) background.released.notify_one();
    }
    uint32_t made = background.made.load(std::memory_order_acquire);
    while (made / 2 == released && (made & 1) == 0) {
        background.made.wait(made, std::memory_order_acquire);
        made = background.made.load(std::memory_order_acquire);
    }
    if (made / 2 == released) return false;
    background.holding = true;
    TakeWindow(background.Window(released), background.used[released % TBackground::kWindows]);
    return true;
}

int32_t TInflatingInput::ReadAcross(void* buffer, int32_t count) {
    auto* to = static_cast<uint8_t*>(buffer);
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    size_t done = 0;
    while (done < wanted) {
        if (offset_ == used_ && !Fill()) break;
        const size_t take = std::min(used_ - offset_, wanted - done);
        std::memcpy(to + done, window_ + offset_, take);
        offset_ += take;
        done += take;
    }
    return static_cast<int32_t>(done);
}

bool TInflatingInput::Seek(int64_t position) {
    if (position < windowStart_) return false; // already passed
    while (position > windowStart_ + static_cast<int64_t>(used_))
        if (!Fill()) return false;
    offset_ = static_cast<size_t>(position - windowStart_);
    return true;
}

bool TInflatingInput::AtEnd() {
    return offset_ == used_ && !Fill();
}

TInflateResult TInflatingInput::Result() {
    if (background_) StopBackground();
    if (state_ != TState::Ended) return failure_;
    // Every byte must have passed the check sum, so a stream not read to its end is not whole.
    return summed_ == inflated_ && sum_ == expectedSum_ ? TInflateResult::Done : TInflateResult::Damaged;
}

TInflateResult InflateBody(InputStream& in, TInflatedBody& out) {
    const int64_t compressed = std::max<int64_t>(in.GetSize() - in.GetPosition(), 0);
    return InflateBody(in, out, InflateLimitFor(static_cast<uint64_t>(compressed)));
}

} // namespace tavix

bool TDataBase::WriteCompressedBody(tavix::IOutputStream& out) const {
    tavix::TDeflatingStream deflating(out);
    const bool written = WriteRecords(deflating);
    return deflating.Finish() && written;
}

namespace {

// Walks the record headers of a body while it is being inflated, adding up the bytes of records
// that no reader keeps. Stops walking at a header that cannot be right; the reader refuses it later.
class TIgnoredRecordScan {
public:
    explicit TIgnoredRecordScan(tavix::TCoreDB& factory) : factory_(factory) {}

    bool operator()(tavix::TInflatedBody& body) {
        tavix::THeader header;
        while (!stopped_ && next_ + kHeaderSize <= body.Size()) {
            body.SetPosition(next_);
            if (body.Read(&header, kHeaderSize) != kHeaderSize) break;
            next_ += kHeaderSize;
            if (header.typeCode == tavix::kTypeDeletionMarker) continue; // no body, whatever its size says
            if (header.bodySize < 0) {
                stopped_ = true;
                break;
            }
            next_ += header.bodySize;
            if (!Kept(header.typeCode)) {
                ignored_ += static_cast<uint64_t>(kHeaderSize) + static_cast<uint64_t>(header.bodySize);
                if (ignored_ > tavix::kMaxIgnoredRecordBytes) return false;
            }
        }
        return true;
    }

private:
    static constexpr int64_t kHeaderSize = sizeof(tavix::THeader);

    bool Kept(int32_t typeCode) {
        if (typeCode == tavix::kTypeText) return true;
        if (typeCode == 0) return false;
        auto known = kinds_.find(typeCode);
        if (known == kinds_.end())
            known = kinds_.emplace(typeCode, factory_.CreateEntry(typeCode) != nullptr).first;
        return known->second;
    }

    tavix::TCoreDB& factory_;
    std::unordered_map<int32_t, bool> kinds_;
    int64_t next_ = 0;
    uint64_t ignored_ = 0;
    bool stopped_ = false;
};

} // namespace

bool TDataBase::ReadCompressedBody(tavix::InputStream& in, TBodyMode mode,
                                   std::unique_ptr<tavix::TByteStream>* keep) {
    const int64_t compressed = std::max<int64_t>(in.GetSize() - in.GetPosition(), 0);
    const uint64_t limit = tavix::InflateLimitFor(static_cast<uint64_t>(compressed));
    if (mode == TBodyMode::Load) {
        // A load takes the records as they are inflated and never holds the body whole; should
        // anything be wrong with it, the caller empties the store again.
        const bool large = static_cast<uint64_t>(compressed) >= tavix::kLargeBodyBytes;
        tavix::TInflatingInput records(in, limit, large);
        TReadOptions options;
        options.load = true;
        options.large = large;
        options.sizeTablesFirst = false;
        options.maxIgnoredBytes = tavix::kMaxIgnoredRecordBytes;
        options.expectedRecords = tavix::ExpectedRecordsFor(static_cast<uint64_t>(compressed));
        const TReadResult read = ReadRecords(records, options);
        if (!read.complete || records.Result() != tavix::TInflateResult::Done) return false;
        largestIdRead_ = read.largestId;
        return true;
    }
    // A merge is checked whole before it changes anything, so its body is held.
    auto body = std::make_unique<tavix::TInflatedBody>();
    TIgnoredRecordScan scan(*this);
    const auto inflated =
        tavix::InflateBody(in, *body, limit, [&scan](tavix::TInflatedBody& sofar) { return scan(sofar); });
    if (inflated != tavix::TInflateResult::Done) return false;
    if (!TakeRecords(*body, mode)) return false;
    if (keep != nullptr) *keep = std::move(body);
    return true;
}
