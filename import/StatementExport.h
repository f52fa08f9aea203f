#pragma once
// Writing transactions out as a statement: QIF, CSV or tab-separated text, in a chosen encoding.
// The QIF is written so that the program's own QIF reader gives the same transactions back.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CivilDate.h"
#include "FormatSettings.h"
#include "StatementRecord.h"
#include "TavixDB.h"

namespace ExportUtils {

// One transaction as one account sees it: a transfer between two exported accounts gives a line
// in each, as a bank statement of each would show it.
struct ExportLine {
    DayCount date = 0;
    std::u16string account;
    std::u16string transferAccount; // the other account of a transfer; empty otherwise
    double amount = 0;              // into (+) or out of (-) the account, in its currency
    uint8_t status = 1;             // 0 uncleared, 1 cleared, 2 reconciled
    std::u16string description;
    std::u16string comment;
    std::u16string category; // a path of names joined by ":"
    std::u16string payee;
    std::u16string familyMember;
    std::u16string project;
    std::vector<std::u16string> tags;
    std::u16string checkNumber;
    // The QIF section of the account: "Bank", "Cash", "CCard", "Oth A" or "Oth L".
    std::u16string accountType = u"Bank";
    // The parts of one split share its id and follow each other in their account; the split's
    // own description goes with them.
    uint64_t split = 0;
    std::u16string splitDescription;

    bool operator==(const ExportLine&) const = default;
};

// Where the check number of a transaction is kept: the custom text the QIF import files it in
// (1 or 2); any other value writes none.
struct ExportSources {
    int32_t checkNumberText = 2;
};

// The QIF section of an account. The data base keeps no kind of account; its picture tells a card
// (the credit card) and cash (the wallets) from a bank account.
std::u16string QifAccountType(int32_t icon);

// The names from the top of its tree down to the entry, joined by ":", each as EscapePathLevel
// writes it, so that the import finds the same entry; empty for 0 or an id that names no category.
std::u16string CategoryPath(const tavix::TTavixDB& db, uint64_t categoryId);

// The lines of the transactions for the accounts (empty: every account), grouped by account in
// the order the accounts are first met, each account's lines in the transactions' order, the
// parts of a split together at its first part. Tags hidden from the current user are left out,
// as the register leaves them out, and so is the name of a transfer's other account hidden from him.
std::vector<ExportLine> MakeExportLines(const tavix::TTavixDB& db,
                                        const std::vector<tavix::TTransaction>& transactions,
                                        const std::set<uint64_t>& accounts,
                                        const ExportSources& sources = {});

enum class ExportFormat { Qif, Csv, Text };

struct ExportOptions {
    ExportFormat format = ExportFormat::Qif;
    // CSV and text: dates in the pattern, always with four-digit years, amounts with the decimal
    // character, no grouping. QIF keeps to its own MM/dd/yyyy and ".". Numbers never follow the
    // process's locale.
    std::u16string datePattern = u"yyyy-MM-dd";
    Settings::TFormatSettings formats;
    char16_t separator = u','; // CSV only; text separates by tabs
    // The captions of the CSV and text columns, in order: date, account, transfer account,
    // description, category, payee, family member, project, tags, amount, status, comment.
    std::vector<std::u16string> captions;
};

// The header and the lines, each ending in CR LF. QIF writes one record per transaction, a split
// with its parts as S, E and $ lines; a blank status is uncleared. CSV and text cells of text that
// begins with "=", "+", "-", "@", a tab or a carriage return carry a leading apostrophe, so that a
// spreadsheet shows them as text and never runs them.
std::u16string WriteStatement(const std::vector<ExportLine>& lines, const ExportOptions& options);

// The amount as the readers take it back: "." or the given decimal, as many decimals as it needs
// and at least two, never the process's locale.
std::u16string PlainAmount(double amount, char16_t decimal = u'.');

// A cell read back from a CSV or text file without the apostrophe that guards a formula.
std::u16string_view WithoutFormulaGuard(std::u16string_view cell);

// How many texts of the lines (names, descriptions, paths, tags, ...) hold a character the code
// page cannot hold exactly, and so would change when written in it; 0 for an unknown code page.
std::size_t CountTextsTheCodePageChanges(const std::vector<ExportLine>& lines, const ExportOptions& options,
                                         const std::string& codePage);

// The text in the encoding (StatementEncoding; automatic means UTF-8): UTF-8 and UTF-16 begin
// with their byte-order mark, so that a reader finds the encoding again. False when the code
// page is unknown; characters it lacks become "?".
bool EncodeStatement(std::u16string_view text, int32_t encoding, const std::string& ansiCodePage,
                     std::string& bytes);

} // namespace ExportUtils
