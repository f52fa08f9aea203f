#include "QifReader.h"

#include <algorithm>
#include <cmath>

#include "StatementText.h"
#include "StatementValues.h"

namespace ExportUtils {

namespace {

enum class Section { Transactions, AccountList, Categories, LeftOut, Ignored };

// An amount and whether it is one: a value that is not a plain amount ("NaN", "inf", "1-2") is
// marked, and the 0 it reads as is not imported without the user's word.
double ReadAmount(std::u16string_view value, char16_t decimal, bool& unreadable, QifContent& content) {
    CountDecimalMark(value, content.pointAmounts, content.commaAmounts);
    const std::optional<double> amount = ReadStatementAmount(value, decimal);
    unreadable = !amount;
    return amount.value_or(0);
}

// An L or S value: a category ("Food:Fresh") or a transfer account in brackets ("[Savings]"),
// either followed by a class after "/" ("Food/Private", "[Savings]/Private"), which names neither.
// A slash that belongs to a category's name is written "\/", and a bracket that begins it "\[";
// other backslashes are left to the category path.
struct QifTarget {
    bool transfer = false;
    std::u16string name;
};

QifTarget ReadQifTarget(std::u16string_view value) {
    if (value.starts_with(u'[')) {
        // The account runs to the bracket that closes the value or stands before its class, so a
        // name that holds brackets or a slash ("Depot [2]", "[Savings] Kids") stays whole; without
        // such a bracket, to the first one.
        std::size_t close = value.ends_with(u']') ? value.size() - 1 : value.rfind(u"]/");
        if (close == std::u16string_view::npos) close = value.find(u']');
        return {true, std::u16string(value.substr(
                          1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1))};
    }
    // A category whose name begins with a bracket is written with a backslash before it.
    if (value.starts_with(u"\\[")) value.remove_prefix(1);
    QifTarget target;
    for (std::size_t i = 0; i < value.size() && value[i] != u'/'; ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            if (value[i + 1] != u'/') target.name += value[i];
            target.name += value[++i];
            continue;
        }
        target.name += value[i];
    }
    return target;
}

class QifParser {
public:
    QifParser(const StatementOptions& options, QifContent& content) : options_(options), content_(content) {
        Reset();
    }

    void Line(std::u16string_view line) {
        line = TrimControls(line);
        if (line.empty()) return;
        const char16_t code = line.front();
        const std::u16string_view value = line.substr(1);
        if (code == u'!') {
            Header(UpperAscii(value), value);
            return;
        }
        switch (section_) {
        case Section::Transactions:
            TransactionLine(code, value);
            break;
        case Section::AccountList:
            if (code == u'N') accountName_ = TrimControls(value);
            break;
        case Section::Categories:
            CategoryLine(code, value);
            break;
        case Section::LeftOut:
            // Counted as the reader counts transactions: field lines closed by "^".
            if (code == u'^') {
                if (leftOutFields_) ++leftOut_->records;
                leftOutFields_ = false;
            } else if (!value.empty()) {
                leftOutFields_ = true;
            }
            break;
        case Section::Ignored:
            break;
        }
    }

    // A file cut short after its last record's fields still holds that record.
    void Finish() {
        if (fields_) Emit();
        if (section_ == Section::LeftOut && leftOutFields_) ++leftOut_->records;
    }

private:
    void Header(const std::u16string& upper, std::u16string_view value) {
        // A record whose "^" is missing ends at the next header: kept open, it would take the next
        // account's name and be overwritten field by field by the next section's first record.
        if (section_ == Section::Transactions && fields_) Emit();
        if (section_ == Section::LeftOut && leftOutFields_) ++leftOut_->records;
        leftOutFields_ = false;
        // Other assets and liabilities (a house, a mortgage) hold transactions as a bank does.
        static constexpr std::u16string_view kTransactionTypes[] = {u"TYPE:BANK", u"TYPE:CASH", u"TYPE:CCARD",
                                                                    u"TYPE:OTH A", u"TYPE:OTH L"};
        for (const auto type : kTransactionTypes)
            if (upper == type) {
                section_ = Section::Transactions;
                accountType_ = value.substr(5);
                return;
            }
        static constexpr std::u16string_view kLeftOutTypes[] = {u"TYPE:INVST"};
        for (const auto type : kLeftOutTypes)
            if (upper == type) {
                section_ = Section::LeftOut;
                const std::u16string_view name = value.substr(5);
                leftOut_ = nullptr;
                for (QifLeftOut& known : content_.leftOut)
                    if (known.section == name) leftOut_ = &known;
                if (!leftOut_) leftOut_ = &content_.leftOut.emplace_back(QifLeftOut{std::u16string(name), 0});
                leftOutFields_ = false;
                return;
            }
        if (upper == u"ACCOUNT")
            section_ = Section::AccountList;
        else if (upper == u"TYPE:CAT")
            section_ = Section::Categories;
        else
            section_ = Section::Ignored;
    }

    void CategoryLine(char16_t code, std::u16string_view value) {
        if (code == u'N') {
            categoryName_ = TrimControls(value);
        } else if (code == u'^') {
            if (!categoryName_.empty()) content_.categoryPaths.push_back(std::move(categoryName_));
            categoryName_.clear();
        }
    }

    void TransactionLine(char16_t code, std::u16string_view value) {
        if (code == u'^') {
            Emit();
            return;
        }
        // A split line whose category is left blank still begins a split line of its own: Quicken
        // writes a blank row of a split so, and its "$0.00" must not take the next row's category.
        if (value.empty() && code != u'S') return;
        switch (code) {
        case u'D':
            fields_ = true;
            content_.dateOrder.Count(value);
            // Split lines carry the transaction's date: a D line among them is not the record's.
            if (!inSplit_) {
                if (const auto day =
                        ReadStatementDate(value, options_.datePattern, options_.formats, options_.today)) {
                    date_ = DateTimeOfDay(*day);
                    dateUnreadable_ = false;
                } else {
                    date_ = DateTimeOfDay(options_.today);
                    dateUnreadable_ = true;
                }
            }
            break;
        case u'T':
            fields_ = true;
            total_ = ReadAmount(value, options_.decimal, totalUnreadable_, content_);
            hasTotal_ = true;
            totalFromU_ = false;
            break;
        case u'U':
            // The same total to more places; some programs write it alone. T wins where both are.
            fields_ = true;
            if (hasTotal_ && !totalFromU_) break;
            total_ = ReadAmount(value, options_.decimal, totalUnreadable_, content_);
            hasTotal_ = true;
            totalFromU_ = true;
            break;
        case u'P':
            fields_ = true;
            if (UpperAscii(value) == u"OPENING BALANCE")
                memo_ = kOpeningBalanceMarker;
            else
                payee_ = value;
            break;
        case u'M':
            fields_ = true;
            memo_ = value;
            break;
        case u'N':
            fields_ = true;
            checkNumber_ = value;
            break;
        case u'C': {
            fields_ = true;
            const std::u16string upper = UpperAscii(value);
            status_ = upper == u"R" || upper == u"X" ? 2 : (value == u"*" || upper == u"C") ? 1 : 0;
            break;
        }
        case u'L':
            fields_ = true;
            if (QifTarget target = ReadQifTarget(value); target.transfer) {
                if (memo_ != kOpeningBalanceMarker) transfer_ = std::move(target.name);
            } else {
                category_ = std::move(target.name);
            }
            break;
        case u'S':
            SplitCode(0);
            if (QifTarget target = ReadQifTarget(value); target.transfer)
                splitTransfer_ = std::move(target.name);
            else
                splitCategory_ = std::move(target.name);
            break;
        case u'E':
            SplitCode(1);
            splitMemo_ = value;
            break;
        case u'$':
            SplitCode(2);
            splitAmount_ = ReadAmount(value, options_.decimal, splitUnreadable_, content_);
            break;
        case u'%':
            SplitCode(3);
            splitAmount_ = ReadAmount(value, options_.decimal, splitUnreadable_, content_) * total_ * 0.01;
            splitUnreadable_ = splitUnreadable_ || totalUnreadable_;
            break;
        default:
            break;
        }
    }

    void SplitCode(int code) {
        fields_ = true;
        if (!inSplit_) {
            inSplit_ = true;
            ++splitGroup_;
        }
        if (seen_[code]) {
            EmitSplit();
            splitAmount_ = 0;
            splitUnreadable_ = false;
            splitMemo_.clear();
            splitTransfer_.clear();
            splitCategory_.clear();
            seen_[0] = seen_[1] = seen_[2] = seen_[3] = false;
        }
        seen_[code] = true;
    }

    // One record is built at a time and then handed on or moved into the list.
    ImportTransactionInfo& Common() {
        record_ = ImportTransactionInfo();
        ImportTransactionInfo& record = record_;
        record.Date = date_;
        record.DateUnreadable = dateUnreadable_;
        record.Status = status_;
        record.Payee = payee_;
        record.CheckNumber = checkNumber_;
        record.StatementAccount = accountName_;
        record.AccountType = accountType_;
        return record;
    }

    void EmitSplit() {
        // A blank row of the split (no category, account, memo or amount) books nothing.
        if (splitCategory_.empty() && splitTransfer_.empty() && splitMemo_.empty() && splitAmount_ == 0 &&
            !splitUnreadable_)
            return;
        ++partsDelivered_;
        ImportTransactionInfo& record = Common();
        record.SplitGroup = splitGroup_;
        record.Kind = !splitTransfer_.empty() ? 2 : splitAmount_ >= 0 ? 1 : 0;
        record.Amount = splitAmount_;
        record.AmountUnreadable = splitUnreadable_;
        record.Account = splitTransfer_;
        record.Name = splitMemo_;
        record.Comment = memo_;
        record.Category = splitCategory_;
        splitSum_ += splitAmount_;
        partsUnreadable_ = partsUnreadable_ || splitUnreadable_;
        Deliver();
    }

    // The transaction's total is what left or entered the account: what its parts do not cover
    // becomes a part of its own, without category, instead of being lost.
    void EmitSplitRest() {
        if (!hasTotal_ || totalUnreadable_ || partsUnreadable_) return;
        const double rest = total_ - splitSum_;
        if (std::fabs(rest) <= 1e-9 * std::max(1.0, std::fabs(total_))) return;
        ImportTransactionInfo& record = Common();
        record.SplitGroup = splitGroup_;
        record.Kind = rest >= 0 ? 1 : 0;
        record.Amount = rest;
        record.Comment = memo_;
        Deliver();
    }

    void Deliver() {
        if (content_.onRecord)
            content_.onRecord(record_);
        else
            content_.records.push_back(std::move(record_));
    }

    void Emit() {
        // A "^" with no field line since the last one closes nothing ("^^", or a "^" right after
        // a header): it is no transaction.
        if (fields_) {
            if (inSplit_) EmitSplit();
            // A transaction whose split lines are all blank is a whole one.
            if (inSplit_ && partsDelivered_ > 0) {
                EmitSplitRest();
            } else {
                ImportTransactionInfo& record = Common();
                record.Kind = !transfer_.empty() ? 2 : total_ >= 0 ? 1 : 0;
                record.Amount = total_;
                // A transaction without an amount line has no amount: its 0 would be booked unseen.
                record.AmountUnreadable = totalUnreadable_ || !hasTotal_;
                record.Account = std::move(transfer_);
                record.Name = std::move(memo_);
                record.Category = std::move(category_);
                Deliver();
            }
        }
        Reset();
    }

    void Reset() {
        date_ = DateTimeOfDay(options_.today);
        dateUnreadable_ = false;
        total_ = 0;
        hasTotal_ = false;
        totalFromU_ = false;
        totalUnreadable_ = false;
        memo_.clear();
        payee_.clear();
        checkNumber_.clear();
        // QIF leaves the status blank for an uncleared transaction.
        status_ = 0;
        transfer_.clear();
        category_.clear();
        inSplit_ = false;
        splitAmount_ = 0;
        splitUnreadable_ = false;
        splitSum_ = 0;
        partsDelivered_ = 0;
        partsUnreadable_ = false;
        splitMemo_.clear();
        splitTransfer_.clear();
        splitCategory_.clear();
        seen_[0] = seen_[1] = seen_[2] = seen_[3] = false;
        fields_ = false;
    }

    const StatementOptions& options_;
    QifContent& content_;
    Section section_ = Section::Transactions;
    std::u16string accountName_;
    std::u16string accountType_;
    std::u16string categoryName_;
    QifLeftOut* leftOut_ = nullptr;
    bool leftOutFields_ = false;
    ImportTransactionInfo record_;

    double date_ = 0;
    bool dateUnreadable_ = false;
    double total_ = 0;
    bool hasTotal_ = false;
    bool totalFromU_ = false; // the total was read from a U line, which a T line replaces
    bool totalUnreadable_ = false;
    std::u16string memo_;
    std::u16string payee_;
    std::u16string checkNumber_;
    uint8_t status_ = 1;
    std::u16string transfer_;
    std::u16string category_;
    bool inSplit_ = false;
    uint64_t splitGroup_ = 0;
    double splitAmount_ = 0;
    bool splitUnreadable_ = false;
    double splitSum_ = 0;
    std::size_t partsDelivered_ = 0;
    bool partsUnreadable_ = false;
    std::u16string splitMemo_;
    std::u16string splitTransfer_;
    std::u16string splitCategory_;
    bool seen_[4] = {false, false, false, false};
    bool fields_ = false;
};

} // namespace

void ParseQifLines(TLineSource& lines, const StatementOptions& options, QifContent& content) {
    content.records.clear();
    content.categoryPaths.clear();
    content.leftOut.clear();
    content.pointAmounts = content.commaAmounts = 0;
    content.dateOrder = {};
    QifParser parser(options, content);
    for (std::u16string_view line; lines.Next(line);)
        parser.Line(line);
    parser.Finish();
}

void ParseQifText(std::u16string_view text, const StatementOptions& options, QifContent& content) {
    // A record per "^" line.
    if (!content.onRecord)
        ReserveRecords(content.records, CountMarks(text, u"\n^") + (text.starts_with(u'^') ? 1 : 0),
                       text.size());
    TLineCursor cursor(text);
    ParseQifLines(cursor, options, content);
}

StatementResult ParseQifFile(const std::filesystem::path& path, const StatementOptions& options,
                             QifContent& content) {
    TStatementLines lines;
    if (const auto opened = OpenStatementLines(path, options.encoding, options.ansiCodePage, lines);
        opened != StatementResult::Ok)
        return opened;
    // A record per "^" line; the first line may be one.
    if (!content.onRecord) ReserveRecords(content.records, lines.CountAscii("\n^") + 1, lines.Size());
    ParseQifLines(lines, options, content);
    return StatementResult::Ok;
}

} // namespace ExportUtils
