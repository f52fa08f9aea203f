/*
 * Checks how the kind of a chosen file is decided from its first bytes, its extension and the
 * filter picked in the dialog. Recognized content wins over both names, the extension comes next,
 * and the filter settles what is left. A table of cases passes through one function, which keeps
 * no state between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "StatementFileKind.h"

using namespace ExportUtils;

TEST(StatementFileKindTest, ContentThenExtensionThenTheChosenFilter) {
    // The data base is known by this marker at offset 8; replacing 9 bytes by 9 keeps the length
    // at 1024.
    std::string dataBase(1024, '\0');
    dataBase.replace(8, 9, "Tavix DBE");
    // Given its length because of the zero bytes: 2 for the mark and 22 for eleven characters.
    const std::string utf16Qif("\xFF\xFE!\0T\0y\0p\0e\0:\0B\0a\0n\0k\0\n\0", 24);
    struct Case {
        const char* name;
        std::string head;
        const char* extension;
        StatementFileKind chosen;
        StatementFileKind kind;
    };
    // Two cases bend the order: zero bytes named .lgd stay a data base instead of binary, and the
    // data-base filter alone does not make one of plain text, which becomes Text.
    const Case cases[] = {
        {"a data base under All files", dataBase, "lgd", StatementFileKind::Text,
         StatementFileKind::DataBase},
        {"a data base without its extension", dataBase, "bak", StatementFileKind::Csv,
         StatementFileKind::DataBase},
        {"a CSV typed under the data-base filter", "Date;Amount\n01/02/2026;1.00\n", "csv",
         StatementFileKind::DataBase, StatementFileKind::Csv},
        {"text of no known extension under the data-base filter", "a;b\n", "dat", StatementFileKind::DataBase,
         StatementFileKind::Text},
        {"a QIF named .csv", "!Type:Bank\nD01/02/2026\nT-1.00\n^\n", "csv", StatementFileKind::Csv,
         StatementFileKind::Qif},
        {"a QIF with an account list first", "\xEF\xBB\xBF!Account\nNCash\n^\n", "txt",
         StatementFileKind::Text, StatementFileKind::Qif},
        {"a QIF in UTF-16", utf16Qif, "dat", StatementFileKind::Csv, StatementFileKind::Qif},
        {"an OFX 1 header", "OFXHEADER:100\nDATA:OFXSGML\n", "txt", StatementFileKind::Csv,
         StatementFileKind::Ofx},
        {"an OFX 2 file", "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>", "xml",
         StatementFileKind::Text, StatementFileKind::Ofx},
        {"a .qfx", "", "qfx", StatementFileKind::Csv, StatementFileKind::Ofx},
        {"an empty .qif", "", "qif", StatementFileKind::Csv, StatementFileKind::Qif},
        {"a binary file chosen as CSV", std::string("PK\x03\x04\0\0", 6), "csv", StatementFileKind::Csv,
         StatementFileKind::Binary},
        {"a binary file named .qif",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0",
                     8),
         "qif", StatementFileKind::Qif, StatementFileKind::Binary},
        {"a damaged data base keeps going to the data-base import", std::string(64, '\0'), "lgd",
         StatementFileKind::Text, StatementFileKind::DataBase},
        {"plain text goes by the filter", "a\tb\n", "", StatementFileKind::Text, StatementFileKind::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatementFileKindOf(c.head, c.extension, c.chosen), c.kind);
    }
}
