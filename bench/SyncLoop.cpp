// Drives two copies of one data base for the stress test of Sync now (bench/sync-copies.sh):
// "work <mine> <other> <name>" adds, edits and deletes transactions of its own with pauses, saves,
// and runs Sync now with the other copy, printing each change once a save or a synchronisation
// that holds it answered 0; "finish <mine> <other>" synchronises once; "verify <a> <b> <log>..."
// says whether both copies open, hold the same transactions, and hold what the logs say.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DataBase.h"

namespace {

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text)
        out += static_cast<char>(unit);
    return out;
}

bool Open(TDataBase& db, const char* file) {
    const DataBaseResult opened = db.Open(file);
    if (opened != DataBaseResult::Done) {
        std::fprintf(stderr, "%s does not open: %d\n", file, ResultByte(opened));
        return false;
    }
    return db.SetCurrentUser(0);
}

// The transactions of the data base by description.
std::map<std::string, uint64_t> Described(TDataBase& db) {
    std::vector<tavix::TTransaction> all;
    db.GetTransactions(all, true);
    std::map<std::string, uint64_t> byName;
    for (const tavix::TTransaction& t : all)
        byName[Narrow(t.description.Str())] = t.header.id;
    return byName;
}

int Work(const char* mine, const char* other, const std::string& name) {
    TDataBase db;
    if (!Open(db, mine)) return 1;
    std::mt19937 random(static_cast<unsigned>(::getpid()) * 7919u);
    std::vector<std::string> pending; // changes not yet in a file
    const std::string program = name + "-" + std::to_string(::getpid());
    for (unsigned round = 0;; ++round) {
        const std::map<std::string, uint64_t> now = Described(db);
        std::vector<std::pair<std::string, uint64_t>> own;
        for (const auto& [description, id] : now)
            if (description.rfind(name + "-", 0) == 0) own.emplace_back(description, id);
        const unsigned roll = random() % 10;
        const std::string mark = program + "." + std::to_string(round);
        db.BeginUndoStep(roll < 5 || own.empty() ? tavix::kUndoAdd : tavix::kUndoEdit);
        if (roll < 5 || own.empty()) {
            tavix::TTransaction transaction;
            transaction.sourceAccount = db.defaultAccount;
            transaction.amountOut = round % 100 + 1;
            transaction.description = Wide(mark);
            const uint64_t id = db.AddTransaction(transaction);
            if (id == 0) return 1;
            pending.push_back("added " + std::to_string(id) + " " + mark);
        } else {
            const auto& [description, id] = own[random() % own.size()];
            if (roll < 8) {
                auto edited = std::make_unique<tavix::TTransaction>(
                    static_cast<const tavix::TTransaction&>(*db.FindEntry(id, tavix::kTableTransactions)));
                edited->GetStrings(db);
                edited->description = Wide(mark);
                if (!db.StoreEntry(edited)) return 1;
                pending.push_back("edited " + std::to_string(id) + " " + mark);
            } else {
                if (!db.DeleteEntry(tavix::kTableTransactions, id, true)) return 1;
                pending.push_back("deleted " + std::to_string(id) + " -");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
        DataBaseResult result = DataBaseResult::Done;
        if (random() % 4 == 0) {
            // Sync now: the other copy may not be there yet, or be written by its program.
            result = db.MergeFile(other, db.GetPassword(), false);
            if (result == DataBaseResult::Locked) continue;
        } else {
            result = db.Save(true);
        }
        if (result != DataBaseResult::Done) {
            std::fprintf(stderr, "%s answered %d\n", name.c_str(), ResultByte(result));
            return 1;
        }
        for (const std::string& change : pending)
            std::printf("%s\n", change.c_str());
        std::fflush(stdout);
        pending.clear();
    }
}

int Finish(const char* mine, const char* other) {
    TDataBase db;
    if (!Open(db, mine)) return 1;
    const DataBaseResult merged = db.MergeFile(other, db.GetPassword(), false);
    const DataBaseResult saved = db.Save(true);
    if (merged != DataBaseResult::Done || saved != DataBaseResult::Done) {
        std::fprintf(stderr, "finishing %s answered %d, %d\n", mine, ResultByte(merged), ResultByte(saved));
        return 1;
    }
    return 0;
}

int Verify(const char* a, const char* b, const std::vector<const char*>& logs, std::size_t& changes) {
    TDataBase first, second;
    if (!Open(first, a) || !Open(second, b)) return 1;
    const std::map<std::string, uint64_t> inFirst = Described(first);
    int faults = 0;
    if (inFirst != Described(second)) {
        std::fprintf(stderr, "the two copies differ\n");
        ++faults;
    }
    // Each program changes only its own transactions, so the last change of an id in its log is
    // what the copies must hold, even where a program worked on a copy that had not yet seen an
    // earlier change of it.
    std::map<uint64_t, std::string> last; // "-" deleted
    for (const char* log : logs) {
        std::ifstream in(log);
        std::string word, mark;
        uint64_t id = 0;
        while (in >> word >> id >> mark) {
            ++changes;
            last[id] = word == "deleted" ? "-" : mark;
        }
    }
    std::map<uint64_t, std::string> byId;
    for (const auto& [description, id] : inFirst)
        byId[id] = description;
    for (const auto& [id, mark] : last) {
        const auto found = byId.find(id);
        if (mark == "-" && found != byId.end()) {
            std::fprintf(stderr, "back again: %llu\n", static_cast<unsigned long long>(id));
            ++faults;
        } else if (mark != "-" && (found == byId.end() || found->second != mark)) {
            std::fprintf(stderr, "lost: %llu %s\n", static_cast<unsigned long long>(id), mark.c_str());
            ++faults;
        }
    }
    std::printf("transactions: %zu, changes logged: %zu, faults: %d\n", inFirst.size(), changes, faults);
    return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "work") == 0) return Work(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "finish") == 0) return Finish(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "verify") == 0) {
        std::size_t changes = 0;
        return Verify(argv[2], argv[3], std::vector<const char*>(argv + 4, argv + argc), changes);
    }
    std::fprintf(stderr,
                 "usage: %s work <mine> <other> <name> | finish <mine> <other> | verify <a> <b> <logs>\n",
                 argv[0]);
    return 2;
}
