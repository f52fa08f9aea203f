// Several writers of one file: plain saves that find another writer's work merge it first, savers
// are serialised, the temporary file is always one the saver made itself, and readers wait for a
// short lock instead of failing.
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "DataBaseTestKit.h"

namespace tavix::testing {
namespace {

class DataBaseWritersTest : public UnsavedChangeTest {
protected:
    static size_t CountDescriptions(TDataBase& db, const std::u16string& prefix) {
        std::vector<TTransaction> all;
        db.GetTransactions(all, true);
        size_t count = 0;
        for (const TTransaction& t : all)
            count += t.description.Str().rfind(prefix, 0) == 0;
        return count;
    }
};

// Another program saved the file after this one opened it; a plain save keeps that program's work.
TEST_F(DataBaseWritersTest, APlainSaveMergesWhatAnotherWriterSavedMeanwhile) {
    TDataBase other;
    ASSERT_EQ(other.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(other.SetCurrentUser(0));
    Later();
    const uint64_t theirs = AddExpense(other, u"Theirs", 2);
    ASSERT_EQ(other.Save(true), DataBaseResult::Done);

    Later();
    const uint64_t mine = AddExpense(db, u"Mine", 3);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(Description(db, theirs), u"Theirs");

    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(Description(reopened, theirs), u"Theirs");
    EXPECT_EQ(Description(reopened, mine), u"Mine");

    // The other program, saving plainly in turn, keeps this one's work as well.
    Later();
    ASSERT_EQ(other.Save(true), DataBaseResult::Done);
    EXPECT_EQ(Description(other, mine), u"Mine");
}

// Nobody else wrote: the plain save writes without reading the file (it could not read a file
// that is not a data base any more, and it does not need to).
TEST_F(DataBaseWritersTest, APlainSaveOfAnUntouchedFileDoesNotReadIt) {
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes first = ReadFileBytes(file);
    Later();
    AddExpense(db, u"More", 1);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_NE(ReadFileBytes(file), first);
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(WrittenRecords(reopened), WrittenRecords(db));
}

// Another program's save renames its file over the path while this one opens it, after the body
// was read: what was read is the file before that save, so a later plain save must merge the
// other program's work first instead of writing over it.
TEST_F(DataBaseWritersTest, AnOpenDuringAnotherSaveStillMergesThatSaveLater) {
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    Later();
    const uint64_t theirs = AddExpense(db, u"Saved while the other opened", 2);
    bool saved = false;
    SetFileFaultHook([&](TFileStep step) {
        if (step == TFileStep::Read && !saved) {
            saved = true;
            EXPECT_EQ(db.Save(true), DataBaseResult::Done);
        }
        return false;
    });
    TDataBase opening;
    ASSERT_EQ(opening.Open(file), DataBaseResult::Done);
    SetFileFaultHook({});
    ASSERT_TRUE(saved);
    ASSERT_TRUE(opening.SetCurrentUser(0));
    EXPECT_EQ(Description(opening, theirs), u"<missing>") << "it read the file before that save";

    Later();
    const uint64_t mine = AddExpense(opening, u"Saved after", 3);
    ASSERT_EQ(opening.Save(true), DataBaseResult::Done);
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(Description(reopened, theirs), u"Saved while the other opened");
    EXPECT_EQ(Description(reopened, mine), u"Saved after");
}

// Two programs add and save plainly at random moments; every transaction of both is in the file.
TEST_F(DataBaseWritersTest, TwoProcessesSavingOneFileLoseNothing) {
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    constexpr int kWriters = 2;
    constexpr int kAdds = 25;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each program has a clock of its own, far from the other's, so their ids never meet.
            clock.seconds += (writer + 1) * 100'000'000;
            clock.runPart = static_cast<uint64_t>(writer) + 1; // two programs, two parts
            SetLastEntryId(0);
            std::mt19937 pauses(static_cast<unsigned>(writer * 7919 + ::getpid()));
            TDataBase mine;
            int failures = mine.Open(file) != DataBaseResult::Done || !mine.SetCurrentUser(0);
            const std::u16string name = writer == 0 ? u"First " : u"Second ";
            for (int i = 0; i < kAdds && failures == 0; ++i) {
                clock.seconds += 10;
                failures += AddExpense(mine, name + char16_t(u'A' + i % 26), 1) == 0;
                std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 3000));
                failures += mine.Save(true) != DataBaseResult::Done;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save answered 0";
    }
    TDataBase result;
    ASSERT_EQ(result.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(result.SetCurrentUser(0));
    EXPECT_EQ(CountDescriptions(result, u"First "), static_cast<size_t>(kAdds));
    EXPECT_EQ(CountDescriptions(result, u"Second "), static_cast<size_t>(kAdds));
}

// A saver of the same file at work holds the save lock: this save waits, then says the file is
// in use, and touches neither the data base nor the other saver's temporary file.
TEST_F(DataBaseWritersTest, ASaveThatFindsAnotherSaverAtWorkLeavesEverythingAsItWas) {
    WriteFileBytes(Temporary(), Bytes{1, 2, 3});
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    ASSERT_EQ(::flock(folderFd, LOCK_EX), 0);
    const auto wait = SetFileLockWait(std::chrono::milliseconds(50));
    EXPECT_EQ(db.Save(true), DataBaseResult::Locked);
    EXPECT_EQ(db.Save(false), DataBaseResult::Locked);
    EXPECT_EQ(db.SaveToStream(file), DataBaseResult::Locked);
    EXPECT_EQ(ReadFileBytes(file), saved);
    EXPECT_EQ(ReadFileBytes(Temporary()), (Bytes{1, 2, 3}));
    ::close(folderFd);
    SetFileLockWait(wait);
    EXPECT_EQ(db.Save(true), DataBaseResult::Done);
}

// What lies at the temporary path was left by a saver that died or was planted there: a file
// still locked by some program, a link to another file, a link to the data base itself. The save
// makes a file of its own and writes through none of them.
TEST_F(DataBaseWritersTest, WhateverLiesAtTheTemporaryPathIsNeverWrittenThrough) {
    const fs::path victim = folder / "Victim.txt";
    const Bytes victimBytes{9, 8, 7, 6};
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    int lockedFd = -1;
    const Case cases[] = {
        {"a stale file locked by another program",
         [&] {
             WriteFileBytes(Temporary(), Bytes{1, 2, 3});
             lockedFd = ::open(Temporary().c_str(), O_RDWR);
             ASSERT_EQ(::flock(lockedFd, LOCK_EX), 0);
         }},
        {"a link to another file", [&] { fs::create_symlink(victim, Temporary()); }},
        {"a link to the data base", [&] { fs::create_symlink(file, Temporary()); }},
        {"a dangling link", [&] { fs::create_symlink(folder / "Nowhere" / "x", Temporary()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(victim, victimBytes);
        c.plant();
        Later();
        AddExpense(db, u"Another change", 1);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        EXPECT_EQ(ReadFileBytes(victim), victimBytes);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(Temporary())));
        if (lockedFd >= 0) {
            Bytes held(3);
            EXPECT_EQ(::pread(lockedFd, held.data(), 3, 0), 3);
            EXPECT_EQ(held, (Bytes{1, 2, 3})) << "the old file was not reused";
            ::close(lockedFd);
            lockedFd = -1;
        }
        TDataBase reopened;
        ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
        EXPECT_EQ(WrittenRecords(reopened), WrittenRecords(db));
    }
}

// A program that does not take the save lock renames its file over the temporary path while this
// save writes: the save fails and leaves the data base byte for byte as it was.
TEST_F(DataBaseWritersTest, ARacingRenameAtTheTemporaryPathLeavesTheFileAsItWas) {
    const fs::path theirs = folder / "Theirs.tmp";
    WriteFileBytes(theirs, Bytes(17, 0));
    SetFileFaultHook([&](TFileStep step) {
        if (step == TFileStep::TemporaryCreated) fs::rename(theirs, Temporary());
        return false;
    });
    EXPECT_EQ(db.Save(true), DataBaseResult::FileError);
    SetFileFaultHook({});
    EXPECT_EQ(ReadFileBytes(file), saved);
    EXPECT_EQ(ReadFileBytes(Temporary()), Bytes(17, 0)) << "not ours: neither renamed nor removed";
}

// A reader that waited for a saver's lock holds the file that was at the path when it began; it
// opens again the one now there.
TEST_F(DataBaseWritersTest, AReaderThatWaitedReadsTheFileNowAtThePath) {
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The old file is held while a saver puts a new one in its place, then let go.
    const fs::path newer = folder / "Newer.lgd";
    Later();
    const uint64_t added = AddExpense(db, u"Newer", 5);
    ASSERT_EQ(db.SaveToStream(newer), DataBaseResult::Done);
    std::thread saver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fs::rename(newer, file);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(fd);
    });
    TDataBase reader;
    EXPECT_EQ(reader.Open(file), DataBaseResult::Done);
    saver.join();
    EXPECT_EQ(Description(reader, added), u"Newer");
}

} // namespace
} // namespace tavix::testing
