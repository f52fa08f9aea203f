// Drives the data-base file for the kill test (bench/kill-during-save.sh): "save" adds a
// transaction and saves, over and over, until it is killed; "check" says whether the file opens.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "DataBase.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: %s save|check <file>\n", argv[0]);
        return 2;
    }
    TDataBase db;
    const DataBaseResult opened = db.Open(argv[2]);
    if (opened != DataBaseResult::Done && opened != DataBaseResult::Upgraded) {
        std::fprintf(stderr, "%s does not open: %d\n", argv[2], ResultByte(opened));
        return 1;
    }
    if (std::strcmp(argv[1], "check") == 0) return 0;
    db.SetCurrentUser(0);
    for (unsigned round = 0;; ++round) {
        tavix::TTransaction transaction;
        transaction.sourceAccount = db.defaultAccount;
        transaction.amountOut = round % 100 + 1;
        transaction.description = u"Saved under fire";
        db.BeginUndoStep(tavix::kUndoAdd);
        if (db.AddTransaction(transaction) == 0) {
            std::fprintf(stderr, "add refused\n");
            return 1;
        }
        const DataBaseResult saved = db.Save(round % 2 == 0);
        if (saved != DataBaseResult::Done) {
            std::fprintf(stderr, "save answered %d\n", ResultByte(saved));
            return 1;
        }
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
