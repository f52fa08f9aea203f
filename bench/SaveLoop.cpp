// Drives the data-base file for the kill test (bench/kill-during-save.sh): "save" adds a
// transaction and saves, over and over, until it is killed, printing the mark of each
// transaction whose save answered 0; "check" says whether the file opens; "holds" says whether
// it holds every transaction whose mark a list gives.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DataBase.h"

namespace {

constexpr char16_t kDescription[] = u"Saved under fire ";

std::u16string Widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The marks of the list, one a line after the word "saved".
std::vector<std::string> ReadMarks(const char* list) {
    std::vector<std::string> marks;
    std::ifstream in(list);
    std::string word;
    std::string mark;
    while (in >> word >> mark)
        if (word == "saved") marks.push_back(mark);
    return marks;
}

int Holds(TDataBase& db, const char* list) {
    std::vector<tavix::TTransaction> all;
    db.GetTransactions(all, true);
    std::set<std::u16string> descriptions;
    for (const tavix::TTransaction& transaction : all)
        descriptions.insert(transaction.description.Str());
    int missing = 0;
    for (const std::string& mark : ReadMarks(list)) {
        if (descriptions.count(kDescription + Widened(mark)) != 0) continue;
        std::fprintf(stderr, "a save that answered 0 is lost: %s\n", mark.c_str());
        ++missing;
    }
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const bool save = argc == 3 && std::strcmp(argv[1], "save") == 0;
    const bool check = argc == 3 && std::strcmp(argv[1], "check") == 0;
    const bool holds = argc == 4 && std::strcmp(argv[1], "holds") == 0;
    if (!save && !check && !holds) {
        std::fprintf(stderr, "usage: %s save|check <file>, or %s holds <file> <list of saves>\n", argv[0],
                     argv[0]);
        return 2;
    }
    TDataBase db;
    const DataBaseResult opened = db.Open(argv[2]);
    if (opened != DataBaseResult::Done && opened != DataBaseResult::Upgraded) {
        std::fprintf(stderr, "%s does not open: %d\n", argv[2], ResultByte(opened));
        return 1;
    }
    if (check) return 0;
    db.SetCurrentUser(0);
    if (holds) return Holds(db, argv[3]);
    const std::string program = std::to_string(::getpid());
    for (unsigned round = 0;; ++round) {
        // The program and the round: two savers never write the same mark.
        const std::string mark = program + "." + std::to_string(round);
        tavix::TTransaction transaction;
        transaction.sourceAccount = db.defaultAccount;
        transaction.amountOut = round % 100 + 1;
        transaction.description = kDescription + Widened(mark);
        db.BeginUndoStep(tavix::kUndoAdd);
        if (db.AddTransaction(transaction) == 0) {
            std::fprintf(stderr, "add refused\n");
            return 1;
        }
        const DataBaseResult saved = db.Save(round % 2 == 0);
        if (saved != DataBaseResult::Done) {
            const int error = db.LastFileReport().error;
            std::fprintf(stderr, "save answered %d%s%s\n", ResultByte(saved), error != 0 ? ": " : "",
                         error != 0 ? std::strerror(error) : "");
            return 1;
        }
        std::printf("saved %s\n", mark.c_str());
        std::fflush(stdout);
    }
}
