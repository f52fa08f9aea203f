#pragma once
// The zlib stream that holds a data-base file's record stream from format 430 on: deflated at the
// fastest level, inflated within a bound so that a crafted file cannot exhaust memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ByteStreams.h"

namespace tavix {

constexpr int kBodyCompressionLevel = 1;
constexpr size_t kBodyBufferSize = 65536;
// No real data base comes near these; a record stream compresses a few times, not hundreds.
constexpr uint64_t kMaxBodyBytes = 4ull << 30;
constexpr uint64_t kMaxInflateRatio = 256;
constexpr uint64_t kInflateAllowance = 64ull << 20; // what any small file may inflate to

enum class TInflateResult { Done, Damaged, TooLarge };

// An inflated body, read like a memory stream. It grows in chunks that are neither zeroed nor
// moved, so a large body costs one pass of writing and no copy.
class TInflatedBody final : public TByteStream {
public:
    // Room for at least one byte at the end; Commit says how much of it was filled.
    uint8_t* Room(size_t& size);
    void Commit(size_t count);
    void Append(const void* bytes, size_t count);
    void Clear();

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override { return 0; } // filled through Room and Append only
    int64_t Position() const override { return position_; }
    void SetPosition(int64_t position) override { position_ = position < 0 ? 0 : position; }
    int64_t Size() const override { return size_; }

    std::vector<uint8_t> Bytes() const;

private:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
        int64_t start = 0;
    };
    static constexpr size_t kFirstChunk = 64 << 10;
    static constexpr size_t kLargestChunk = 4 << 20;

    size_t ChunkAt(int64_t position) const;

    std::vector<Chunk> chunks_;
    int64_t size_ = 0;
    int64_t position_ = 0;
    mutable size_t lastChunk_ = 0; // reading is mostly sequential
};

// Deflates what is written to it into another stream, so that a body is compressed as it is
// serialised and never held whole in memory. It can only move forward.
class TDeflatingStream final : public IOutputStream {
public:
    explicit TDeflatingStream(IOutputStream& out);
    ~TDeflatingStream() override;
    TDeflatingStream(const TDeflatingStream&) = delete;
    TDeflatingStream& operator=(const TDeflatingStream&) = delete;

    int32_t Write(const void* buffer, int32_t count) override;
    // The bytes written so far, before compression.
    int64_t GetPosition() override { return written_; }
    // Only to the current position.
    bool Seek(int64_t position) override { return position == written_; }
    // Ends the zlib stream; false when zlib or a write to the other stream failed at any time.
    bool Finish();

private:
    bool Deflate(int flush);

    IOutputStream& out_;
    struct TZlib;
    std::unique_ptr<TZlib> zlib_;
    std::vector<uint8_t> input_;
    size_t pending_ = 0;
    std::vector<uint8_t> output_;
    int64_t written_ = 0;
    bool failed_ = false;
};

// The most bytes a body of that compressed size may inflate to.
uint64_t InflateLimitFor(uint64_t compressedSize);

// Records of one table that a body of that compressed size is expected to hold at most, to size
// the tables before loading. Generated data bases take about 19 compressed bytes per record, all
// tables together; what a table does not fill of it is never touched.
constexpr uint64_t kCompressedBytesPerRecord = 16;
constexpr uint64_t kMostExpectedRecords = uint64_t{1} << 26;
size_t ExpectedRecordsFor(uint64_t compressedSize);

// Writes one complete zlib stream of the bytes at the stream's position; false when zlib or a
// write fails.
bool DeflateBody(const uint8_t* data, size_t size, IOutputStream& out);

// Inflates the zlib stream from the position to the end of the input into `out`. Damaged: not a
// zlib stream, a check sum that fails, or a stream that ends early. TooLarge: more than `limit`
// bytes. Bytes after the end of the zlib stream are ignored.
TInflateResult InflateBody(InputStream& in, TInflatedBody& out, uint64_t limit);
// The same with the limit for the compressed size that the input holds.
TInflateResult InflateBody(InputStream& in, TInflatedBody& out);
// The same, asking `keepGoing` after every step whether what has been inflated so far is worth
// inflating further; TooLarge as soon as it says no.
TInflateResult InflateBody(InputStream& in, TInflatedBody& out, uint64_t limit,
                           const std::function<bool(TInflatedBody&)>& keepGoing);

// Reads the record stream while inflating it: the inflated bytes pass through windows of
// kWindowBytes, so that reading a body never holds it whole. It moves forward only; a seek back
// reaches no further than the window being read. Result says whether the zlib stream ended whole.
class TInflatingInput final : public IInputStream {
public:
    static constexpr size_t kWindowBytes = 256 << 10;
    // The compressed bytes are read from the file in pieces of this size.
    static constexpr size_t kInputBytes = 256 << 10;

    // Inflates the zlib stream from the input's position; more than `limit` bytes is TooLarge.
    // In the background a thread of its own inflates the next windows while the reader takes the
    // records of this one, so that opening a large body costs about its inflating alone; the
    // input is then the thread's until Result is known or this object is gone.
    TInflatingInput(InputStream& in, uint64_t limit, bool inBackground = false);
    ~TInflatingInput() override;
    TInflatingInput(const TInflatingInput&) = delete;
    TInflatingInput& operator=(const TInflatingInput&) = delete;

    int32_t Read(void* buffer, int32_t count) override {
        // Nearly every read is a header or a small body inside the window.
        if (count > 0 && static_cast<size_t>(count) <= used_ - offset_) {
            std::memcpy(buffer, window_ + offset_, static_cast<size_t>(count));
            offset_ += static_cast<size_t>(count);
            return count;
        }
        return ReadAcross(buffer, count);
    }
    int64_t GetPosition() override { return windowStart_ + static_cast<int64_t>(offset_); }
    bool Seek(int64_t position) override;
    bool AtEnd() override;

    // Done once the zlib stream ended within the limit and every window of it was taken and
    // matched its check sum; Damaged while it has not, and after a failure. Inflating in the
    // background stops here: what was not read by now is not asked for.
    TInflateResult Result();

private:
    enum class TState { Running, Ended, Failed };

    int32_t ReadAcross(void* buffer, int32_t count);
    // Moves the window past its bytes to the next ones; false at the end or on a failure.
    bool Fill();
    // Inflates into `to` until `room` bytes are made or the stream ends or fails; the bytes made,
    // none after a failure. Only the thread that inflates calls it.
    size_t Inflate(uint8_t* to, size_t room);
    // Reads the next compressed bytes from the file; false at its end.
    bool ReadInput();
    // Bytes of the zlib stream around its deflate data: the header before, the check sum after.
    bool TakeStreamBytes(uint8_t* to, size_t count);
    bool TakeStreamHeader();
    // Makes a window the one being read and adds its bytes to the check sum.
    void TakeWindow(const uint8_t* window, size_t used);
    void Fail(TInflateResult why) {
        state_ = TState::Failed;
        failure_ = why;
    }
    void RunInBackground();
    void StopBackground();

    InputStream& in_;
    struct TZlib;
    std::unique_ptr<TZlib> zlib_;
    struct TBackground;
    std::unique_ptr<TBackground> background_;
    uint8_t* input_ = nullptr; // kInputBytes of compressed bytes read from the file
    // The input and the window when inflating in the reader's own thread.
    std::unique_ptr<uint8_t[]> ownMemory_;
    const uint8_t* window_ = nullptr;
    size_t used_ = 0;
    size_t offset_ = 0;
    int64_t windowStart_ = 0;
    uint64_t inflated_ = 0;
    // The reader's check sum of the windows taken, and the bytes it covers.
    uint32_t sum_ = 1;
    uint64_t summed_ = 0;
    uint64_t limit_;
    // Written by the thread that inflates; read by the reader once that thread has finished.
    TState state_ = TState::Running;
    bool headerTaken_ = false;
    uint32_t expectedSum_ = 0;
    TInflateResult failure_ = TInflateResult::Damaged;
};

// A compressed body from this size on is large: it is inflated in the background and its entries
// are taken in huge pages. A smaller one opens in a few milliseconds; the memory of the windows and
// of huge pages it would not fill would cost it more than they save.
constexpr uint64_t kLargeBodyBytes = 1u << 20;

// Bytes of records that no reader keeps (type code 0, kinds this program does not know) that a
// body may hold. A writer never makes them; a forged body made of them (zeros inflate to nothing
// but such records) is refused once past this, long before the size limit.
constexpr uint64_t kMaxIgnoredRecordBytes = 1u << 20;

} // namespace tavix
