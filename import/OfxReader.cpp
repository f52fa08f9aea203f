#include "OfxReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "CodePages.h"
#include "StatementText.h"
#include "StatementValues.h"
#include "TextEncoding.h"

namespace ExportUtils {

namespace {

// A character reference by number at the front of the text ("&#233;", "&#xE9;"): its length and
// the character appended to the text; 0, and nothing appended, for anything else or a number that
// names no character.
std::size_t DecodeNumberReference(std::u16string_view value, std::u16string& text) {
    if (!value.starts_with(u"&#")) return 0;
    std::size_t at = 2;
    const bool hex = at < value.size() && (value[at] == u'x' || value[at] == u'X');
    if (hex) ++at;
    const std::size_t digitsStart = at;
    uint32_t code = 0;
    for (; at < value.size() && at - digitsStart < 8; ++at) {
        const char16_t c = value[at];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (at == digitsStart || at >= value.size() || value[at] != u';') return 0;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    AppendUtf16(text, code);
    return at + 1;
}

// The five entities every OFX writer uses and characters by number, as XML allows them; anything
// else, a bare "&" included, stays.
void DecodeEntities(std::u16string_view value, std::u16string& text) {
    text.clear();
    if (value.find(u'&') == std::u16string_view::npos) {
        text.assign(value);
        return;
    }
    static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool replaced = false;
        if (const std::size_t length = DecodeNumberReference(value.substr(i), text); length > 0) {
            i += length - 1;
            continue;
        }
        if (value[i] == u'&')
            for (const auto& [entity, character] : kEntities)
                if (value.substr(i).starts_with(entity)) {
                    text.push_back(character);
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
        if (!replaced) text.push_back(value[i]);
    }
}

class OfxScanner {
public:
    OfxScanner(const StatementOptions& options, OfxContent& content) : options_(options), content_(content) {}

    // Tags never span lines; comments, processing instructions and CDATA may, so their state is
    // carried from one line to the next.
    void Line(std::u16string_view text) {
        std::size_t at = 0;
        if (inComment_ || inInstruction_) {
            const std::u16string_view end = inComment_ ? u"-->" : u"?>";
            const std::size_t close = text.find(end);
            if (close == std::u16string_view::npos) return;
            at = close + end.size();
            inComment_ = inInstruction_ = false;
        } else if (inCdata_) {
            const std::size_t close = text.find(u"]]>");
            cdata_ += u'\n';
            cdata_ += text.substr(0, std::min(close, text.size()));
            if (close == std::u16string_view::npos) return;
            inCdata_ = false;
            value_ = TrimControls(cdata_);
            Tag(cdataTag_, value_);
            at = close + 3;
        }
        while (at < text.size()) {
            const std::size_t open = text.find(u'<', at);
            if (open == std::u16string_view::npos) break;
            at = open;
            const std::u16string_view rest = text.substr(at);
            if (rest.starts_with(u"<!--") || rest.starts_with(u"<?")) {
                const bool comment = rest.starts_with(u"<!--");
                const std::u16string_view end = comment ? u"-->" : u"?>";
                const std::size_t close = text.find(end, at + (comment ? 4 : 2));
                if (close == std::u16string_view::npos) {
                    (comment ? inComment_ : inInstruction_) = true;
                    return;
                }
                at = close + end.size();
                continue;
            }
            // A tag ends at ">"; a "<" or the line end before it leaves a broken tag that means nothing.
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != u'>' && text[end] != u'<')
                ++end;
            if (end >= text.size() || text[end] != u'>') {
                at = end;
                continue;
            }
            const std::u16string_view tag = ElementName(text.substr(at + 1, end - at - 1));
            at = end + 1;
            if (text.substr(at).starts_with(u"<![CDATA[")) {
                const std::size_t start = at + 9;
                const std::size_t close = text.find(u"]]>", start);
                if (close == std::u16string_view::npos) {
                    inCdata_ = true;
                    cdataTag_ = tag;
                    cdata_ = text.substr(start);
                    return;
                }
                value_ = TrimControls(text.substr(start, close - start));
                at = close + 3;
            } else {
                const std::size_t stop = std::min(text.find(u'<', at), text.size());
                DecodeEntities(TrimControls(text.substr(at, stop - at)), value_);
                at = stop;
            }
            Tag(tag, value_);
        }
    }

    // The file ended inside a transaction list (or a transaction of one) before the OFX element
    // closed.
    bool EndedInList() const { return !closed_ && (inList_ || inTransaction_); }

private:
    // The element a tag names. An XML file may give its tags attributes ("OFX xmlns=...") and a
    // namespace prefix ("ofx:STMTTRN", "/ofx:STMTTRN"); no OFX element's name holds a blank or a
    // colon, so both are left off.
    std::u16string_view ElementName(std::u16string_view tag) {
        const std::size_t blank =
            std::find_if(tag.begin(), tag.end(), [](char16_t c) { return c <= u' '; }) - tag.begin();
        tag = tag.substr(0, blank);
        const std::size_t colon = tag.rfind(u':');
        if (colon == std::u16string_view::npos) return tag;
        name_.assign(tag.starts_with(u'/') ? u"/" : u"");
        name_ += tag.substr(colon + 1);
        return name_;
    }

    void Tag(std::u16string_view tag, std::u16string& value) {
        if (tag == u"OFX") {
            content_.isOfx = true;
        } else if (tag == u"/OFX") {
            closed_ = true;
        } else if (tag == u"INVSTMTRS") {
            ++content_.investmentStatements;
        } else if (tag == u"ACCTINFORS") {
            content_.accountList = true;
        } else if (tag == u"STMTRS" || tag == u"CCSTMTRS") {
            ++content_.bankStatements;
            ++statementNumber_;
            signedStatements_.push_back(false);
            statement_ = tag == u"STMTRS" ? Statement::Bank : Statement::Card;
            // Each statement names its own account and brings its own list.
            account_.clear();
            place_ = 0;
            currency_.clear();
            bankListRead_ = false;
            inList_ = inTransaction_ = false;
        } else if (tag == u"/STMTRS" || tag == u"/CCSTMTRS") {
            if (inTransaction_) DeliverTransaction();
            statement_ = Statement::None;
            inList_ = inTransaction_ = false;
        } else if (tag == u"BANKACCTFROM" || tag == u"CCACCTFROM") {
            inAccountFrom_ = true;
        } else if (tag == u"/BANKACCTFROM" || tag == u"/CCACCTFROM") {
            inAccountFrom_ = false;
        } else if (tag == u"ACCTID") {
            // Only the statement's own account: a transfer's BANKACCTTO or CCACCTTO names the other.
            if (inAccountFrom_) account_ = value;
        } else if (tag == u"CURDEF") {
            // Only the statement's: a transaction's CURRENCY is read with the transaction.
            if (statement_ != Statement::None) currency_ = UpperAscii(value);
        } else if (tag == u"BANKTRANLIST") {
            // Of a bank statement only its first list counts; a card statement's lists all do.
            inList_ = statement_ == Statement::Card || (statement_ == Statement::Bank && !bankListRead_);
            if (statement_ == Statement::Bank) bankListRead_ = true;
        } else if (tag == u"/BANKTRANLIST") {
            // A transaction whose closing tag a careless writer left out ends with its list.
            if (inTransaction_) DeliverTransaction();
            inList_ = false;
        } else if (tag == u"LEDGERBAL") {
            inLedger_ = statement_ != Statement::None;
            ledgerAmount_.reset();
            ledgerDate_.reset();
            ledgerAmountText_.clear();
            ledgerDateText_.clear();
        } else if (tag == u"/LEDGERBAL") {
            const std::u16string_view type = statement_ == Statement::Card ? u"CCard" : u"Bank";
            if (inLedger_ && ledgerAmount_ && ledgerDate_)
                content_.ledgerBalances.push_back(
                    {account_, std::u16string(type), Place(), *ledgerAmount_, *ledgerDate_});
            else if (inLedger_)
                content_.unreadBalances.push_back(
                    {account_, std::u16string(type), Place(), ledgerAmountText_, ledgerDateText_});
            inLedger_ = false;
        } else if (tag == u"BALAMT" && inLedger_) {
            ledgerAmountText_ = value;
            const char16_t decimal = DecimalOrPoint(options_.decimal);
            ledgerAmount_ = ParseOfxAmount(value, decimal);
            // Some banks write the balance with the other decimal mark than their transactions:
            // a figure that reads only with that mark has one meaning and is taken so.
            if (!ledgerAmount_) ledgerAmount_ = ParseOfxAmount(value, decimal == u',' ? u'.' : u',');
        } else if (tag == u"DTASOF" && inLedger_) {
            ledgerDateText_ = value;
            ledgerDate_ = ParseOfxDate(value);
        } else if (tag == u"STATUS") {
            code_ = 0;
            severity_.clear();
            message_.clear();
        } else if (tag == u"CODE") {
            code_ = 0;
            for (char16_t c : value)
                if (c >= u'0' && c <= u'9' && code_ < 1000000000) code_ = code_ * 10 + (c - u'0');
        } else if (tag == u"SEVERITY") {
            severity_ = value;
        } else if (tag == u"MESSAGE") {
            message_ = value;
        } else if (tag == u"/STATUS") {
            // Aggregates are closed in both forms, so the whole status is known here.
            if (severity_ == u"ERROR") {
                content_.errorStatus = true;
                content_.statusCode = code_;
                content_.statusMessage = message_;
            }
        } else if (inList_) {
            ListTag(tag, value);
        }
    }

    void ListTag(std::u16string_view tag, std::u16string& value) {
        if (tag == u"STMTTRN") {
            // SGML writers leave out the closing tags of values, and a careless one that of the
            // transaction as well: the next transaction then ends it.
            if (inTransaction_) DeliverTransaction();
            inTransaction_ = true;
            record_ = ImportTransactionInfo();
            outTyped_ = false;
            record_.Date = DateTimeOfDay(options_.today);
            dated_ = false;
            foreign_ = ForeignCurrency();
            inForeign_ = false;
        } else if (tag == u"/STMTTRN") {
            if (inTransaction_) DeliverTransaction();
        } else if (!inTransaction_) {
            // Values outside a transaction belong to none.
            return;
        } else if (tag == u"DTPOSTED" || tag == u"DTUSER") {
            dated_ = true;
            if (const auto day = ParseOfxDate(value)) {
                record_.Date = DateTimeOfDay(*day);
                record_.DateUnreadable = false;
            } else {
                record_.Date = DateTimeOfDay(options_.today);
                record_.DateUnreadable = true;
            }
        } else if (tag == u"TRNAMT") {
            const std::optional<double> amount = ParseOfxAmount(value, DecimalOrPoint(options_.decimal));
            record_.Amount = amount.value_or(0);
            record_.Kind = record_.Amount >= 0 ? 1 : 0;
            record_.AmountUnreadable = !amount;
            if (record_.Amount < 0 && !signedStatements_.empty()) signedStatements_.back() = true;
            CountDecimalMark(value, content_.pointAmounts, content_.commaAmounts);
        } else if (tag == u"TRNTYPE") {
            // The kinds that only ever take money out of the account.
            const std::u16string type = UpperAscii(value);
            outTyped_ = type == u"DEBIT" || type == u"CHECK" || type == u"FEE" || type == u"SRVCHG";
        } else if (tag == u"NAME") {
            record_.Name = value;
        } else if (tag == u"MEMO") {
            record_.Comment = value;
        } else if (tag == u"FITID") {
            record_.TransactionId = value;
        } else if (tag == u"CHECKNUM") {
            record_.CheckNumber = value;
        } else if (tag == u"CURRENCY") {
            // The transaction's amounts are in this currency; ORIGCURRENCY only tells the one they
            // were converted from, so its amounts are the statement's already.
            foreign_.named = inForeign_ = true;
        } else if (tag == u"/CURRENCY") {
            inForeign_ = false;
        } else if (tag == u"CURRATE" && inForeign_) {
            foreign_.rate = ParseOfxAmount(value, DecimalOrPoint(options_.decimal));
        } else if (tag == u"CURSYM" && inForeign_) {
            foreign_.code = UpperAscii(value);
        }
    }

    // The place of the current statement among those of its kind in the file that give no account
    // number, taken when it first delivers something; 0 for a statement that names its account.
    uint32_t Place() {
        if (!account_.empty()) return 0;
        if (place_ == 0) place_ = ++(statement_ == Statement::Card ? unnumberedCards_ : unnumberedBanks_);
        return place_;
    }

    void DeliverTransaction() {
        inTransaction_ = false;
        ++content_.recordCount;
        ImportTransactionInfo record = record_;
        if (!dated_) record.DateUnreadable = true;
        ToStatementCurrency(record);
        record.StatementAccount = account_;
        record.AccountType = statement_ == Statement::Card ? u"CCard" : u"Bank";
        record.StatementPlace = Place();
        record.StatementCurrency = currency_;
        if (content_.onRecord) {
            content_.onRecord(record);
        } else {
            content_.records.push_back(std::move(record));
            statementOf_.push_back(statementNumber_);
            outTypedRecords_.push_back(outTyped_);
        }
    }

public:
    // Some banks write every amount of a statement without its sign and say the way of the money
    // by the transaction's type alone: in a statement without one amount below zero, a debit,
    // check, fee or service charge is money out. A statement that signs its amounts is taken as
    // it stands.
    void SignUnsignedStatements() {
        ImportRecords& records = content_.records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            ImportTransactionInfo& r = records[i];
            const std::size_t statement = statementOf_[i];
            if (!outTypedRecords_[i] || statement == 0 || signedStatements_[statement - 1] || !(r.Amount > 0))
                continue;
            r.Amount = -r.Amount;
            r.Kind = 0;
        }
    }

    // Leaves out of the list the transactions that an earlier statement of the same account lists
    // too: the same FITID and amount, up to kBankIdDays apart, as a line pending in one download
    // is posted a few days later in the next under its FITID. Each line of an earlier statement
    // stands for one line of a later one, the line of its own day first; so of two lines alike a
    // later statement repeats as many as an earlier one held.
    void DropRepeats() {
        if (content_.bankStatements < 2) return;
        ImportRecords& records = content_.records;
        // The lines that may repeat each other, in file order: one account, FITID and amount.
        std::unordered_map<std::u16string, std::vector<std::size_t>> alike;
        std::u16string key;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ImportTransactionInfo& r = records[i];
            if (r.TransactionId.empty() || r.DateUnreadable || r.AmountUnreadable) continue;
            AccountIdKey(r, key);
            key.append(1, u'\0');
            const auto cents = static_cast<unsigned long long>(std::llround(r.Amount * 100));
            for (int part = 0; part < 4; ++part)
                key.push_back(static_cast<char16_t>(cents >> (16 * part)));
            alike[key].push_back(i);
        }
        std::vector<bool> repeat(records.size());
        for (const auto& [unused, lines] : alike)
            MarkRepeats(lines, repeat);
        HoldPendingLines(repeat);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (repeat[i]) {
                ++content_.repeatedLines;
                --content_.recordCount;
            } else {
                if (kept != i) records[kept] = std::move(records[i]);
                ++kept;
            }
        }
        records.resize(kept);
    }

private:
    // The key of a line's account and FITID; statements without an account number are each an
    // account of their own, told apart by their place.
    static void AccountIdKey(const ImportTransactionInfo& r, std::u16string& key) {
        key.assign(r.AccountType).append(1, u'\0').append(r.StatementAccount).append(1, u'\0');
        key.append(1, static_cast<char16_t>(r.StatementPlace))
            .append(1, static_cast<char16_t>(r.StatementPlace >> 16));
        key.append(r.TransactionId);
    }

    // A line pending in one statement and posted in another of the same account under its FITID at
    // another amount (a card payment held at 49.90 and charged at 50.00 two days later): the line of
    // the later day stands, of one day the later statement's, and the other is held with the amount
    // it was posted at. On its own day always; days apart only where the account's FITIDs are the
    // bank's own for each line, as ids that count each statement's lines from 1, or one id written
    // for several lines of a statement, name other lines days apart.
    void HoldPendingLines(const std::vector<bool>& repeat) {
        ImportRecords& records = content_.records;
        std::unordered_map<std::u16string, std::vector<std::size_t>> alike; // by account and FITID
        struct Ids {
            std::unordered_map<std::u16string, std::size_t> statementOf; // an id's statement
            unsigned long long largest = 0;
            bool counted = true;
            bool shared = false;
        };
        std::unordered_map<std::u16string, Ids> accounts;
        std::u16string key;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ImportTransactionInfo& r = records[i];
            if (repeat[i] || r.TransactionId.empty() || r.DateUnreadable || r.AmountUnreadable) continue;
            AccountIdKey(r, key);
            alike[key].push_back(i);
            Ids& ids = accounts[key.substr(0, key.size() - r.TransactionId.size())];
            const auto [seen, added] = ids.statementOf.emplace(r.TransactionId, statementOf_[i]);
            ids.shared = ids.shared || (!added && seen->second == statementOf_[i]);
            unsigned long long value = 0;
            for (const char16_t c : r.TransactionId) {
                if (c < u'0' || c > u'9' || value > 1'000'000'000) {
                    ids.counted = false;
                    break;
                }
                value = value * 10 + static_cast<unsigned long long>(c - u'0');
            }
            ids.largest = std::max(ids.largest, value);
        }
        const auto dayOf = [&](std::size_t line) {
            return static_cast<long long>(std::floor(records[line].Date));
        };
        for (const auto& [lineKey, lines] : alike) {
            if (lines.size() < 2) continue;
            const Ids& ids =
                accounts[lineKey.substr(0, lineKey.size() - records[lines.front()].TransactionId.size())];
            const long long reach =
                ids.shared || (ids.counted && ids.largest <= ids.statementOf.size()) ? 0 : kBankIdDays;
            // A line is held once; the line that stands stands for one line of each other statement,
            // so that a line pending in two downloads before it posts leaves the posted one alone.
            std::vector<bool> held(lines.size());
            std::vector<std::vector<std::size_t>> stoodFor(lines.size());
            for (long long apart = 0; apart <= reach; ++apart)
                for (std::size_t i = 0; i < lines.size(); ++i)
                    for (std::size_t j = 0; j < i; ++j) {
                        const std::size_t a = lines[j], b = lines[i]; // b lies later in the file
                        if (held[i] || held[j] || statementOf_[a] == statementOf_[b] ||
                            std::llabs(dayOf(a) - dayOf(b)) != apart ||
                            std::llround(records[a].Amount * 100) == std::llround(records[b].Amount * 100))
                            continue;
                        const bool bStands = dayOf(b) >= dayOf(a);
                        const std::size_t stands = bStands ? i : j, pending = bStands ? j : i;
                        auto& stood = stoodFor[stands];
                        const std::size_t statement = statementOf_[lines[pending]];
                        if (std::find(stood.begin(), stood.end(), statement) != stood.end()) continue;
                        stood.push_back(statement);
                        held[pending] = true;
                        records[lines[pending]].PostedLater = records[lines[stands]].Amount;
                    }
        }
    }

    // Over lines of one account, FITID and amount in file order: each statement's lines take the
    // lines of the statements before it, nearest day first, at most one of each earlier statement
    // per line; a line that took one is a repeat.
    void MarkRepeats(const std::vector<std::size_t>& lines, std::vector<bool>& repeat) const {
        if (lines.size() < 2) return;
        const auto dayOf = [&](std::size_t line) {
            return static_cast<long long>(std::floor(content_.records[line].Date));
        };
        std::vector<bool> taken;
        std::vector<std::vector<std::size_t>> takenFrom; // the earlier statements each line took from
        for (std::size_t from = 0; from < lines.size();) {
            const std::size_t statement = statementOf_[lines[from]];
            std::size_t to = from;
            while (to < lines.size() && statementOf_[lines[to]] == statement)
                ++to;
            taken.assign(from, false);
            takenFrom.assign(to - from, {});
            for (long long apart = 0; apart <= kBankIdDays; ++apart)
                for (std::size_t i = from; i < to; ++i)
                    for (std::size_t j = 0; j < from; ++j) {
                        const std::size_t earlier = statementOf_[lines[j]];
                        auto& mine = takenFrom[i - from];
                        if (taken[j] || std::llabs(dayOf(lines[i]) - dayOf(lines[j])) != apart ||
                            std::find(mine.begin(), mine.end(), earlier) != mine.end())
                            continue;
                        taken[j] = true;
                        mine.push_back(earlier);
                        repeat[lines[i]] = true;
                    }
            from = to;
        }
    }

    // An amount in another currency than the statement's becomes the statement's by the rate the
    // transaction gives, to the cent as the bank books it; without a usable rate it is no amount
    // of this statement and is marked, never booked as it stands.
    void ToStatementCurrency(ImportTransactionInfo& record) const {
        if (!foreign_.named || foreign_.code == currency_) return;
        if (!foreign_.rate || !(*foreign_.rate > 0)) {
            record.AmountUnreadable = true;
            return;
        }
        record.Amount = std::round(record.Amount * *foreign_.rate * 100) / 100;
        record.Kind = record.Amount >= 0 ? 1 : 0;
    }

    enum class Statement { None, Bank, Card };

    // A transaction's own CURRENCY aggregate.
    struct ForeignCurrency {
        bool named = false;
        std::u16string code;
        std::optional<double> rate;
    };

    const StatementOptions& options_;
    OfxContent& content_;
    Statement statement_ = Statement::None;
    bool inList_ = false;
    bool inTransaction_ = false;
    bool inLedger_ = false; // inside a statement's LEDGERBAL (not AVAILBAL, whose BALAMT is another)
    std::optional<double> ledgerAmount_;
    std::optional<DayCount> ledgerDate_;
    std::u16string ledgerAmountText_; // as the file writes them, to name a balance that does not read
    std::u16string ledgerDateText_;
    bool closed_ = false; // the OFX element's closing tag was read
    bool bankListRead_ = false;
    bool inAccountFrom_ = false;
    bool inComment_ = false;
    bool inInstruction_ = false;
    bool inCdata_ = false;
    std::u16string name_; // an element's name without its prefix
    std::u16string cdataTag_;
    std::u16string cdata_;
    std::u16string value_;
    std::u16string account_;
    std::u16string currency_;
    std::size_t statementNumber_ = 0;
    uint32_t place_ = 0; // of the current statement, as Place() gives it
    uint32_t unnumberedBanks_ = 0;
    uint32_t unnumberedCards_ = 0;
    std::vector<std::size_t> statementOf_; // the statement of each record kept in the list
    std::vector<bool> outTypedRecords_;    // and whether its type only ever takes money out
    std::vector<bool> signedStatements_;   // by statement: an amount below zero was read
    bool outTyped_ = false;
    ImportTransactionInfo record_;
    bool dated_ = false;
    ForeignCurrency foreign_;
    bool inForeign_ = false;
    int64_t code_ = 0;
    std::u16string severity_;
    std::u16string message_;
};

} // namespace

std::optional<double> ParseOfxAmount(std::u16string_view text, char16_t decimal) {
    return ReadStatementAmount(text, decimal);
}

void ParseOfxLines(TLineSource& lines, const StatementOptions& options, OfxContent& content) {
    // Cleared field by field, so a list read into before keeps its room.
    content.records.clear();
    content.ledgerBalances.clear();
    content.unreadBalances.clear();
    content.errorStatus = false;
    content.statusCode = 0;
    content.statusMessage.clear();
    content.isOfx = false;
    content.recordCount = 0;
    content.repeatedLines = 0;
    content.investmentStatements = 0;
    content.bankStatements = 0;
    content.accountList = false;
    content.pointAmounts = 0;
    content.commaAmounts = 0;
    content.cancelled = false;
    content.truncated = false;
    OfxScanner scanner(options, content);
    std::size_t count = 0;
    for (std::u16string_view line; lines.Next(line);) {
        if (content.progress && ++count % 16384 == 0 && !content.progress(lines.Position(), lines.Extent())) {
            content.cancelled = true;
            return;
        }
        scanner.Line(line);
    }
    content.truncated = scanner.EndedInList();
    scanner.SignUnsignedStatements();
    scanner.DropRepeats();
}

void ParseOfxText(std::u16string_view text, const StatementOptions& options, OfxContent& content) {
    // Every record is delivered at a closing tag, so their count bounds the records.
    if (!content.onRecord) ReserveRecords(content.records, CountMarks(text, u"</STMTTRN>"), text.size());
    TLineCursor cursor(text);
    ParseOfxLines(cursor, options, content);
}

StatementResult ParseOfxFile(const std::filesystem::path& path, const StatementOptions& options,
                             OfxContent& content) {
    std::string bytes;
    if (const auto loaded = LoadStatementBytes(path, bytes); loaded != StatementResult::Ok) return loaded;
    // A file that names its code page is read in it, whatever the user's code page is; one the
    // system does not know leaves the user's.
    std::string codePage = DeclaredCodePage(bytes);
    if (codePage.empty() || !DecodeCodePage("A", codePage)) codePage = options.ansiCodePage;
    TStatementLines lines;
    if (const auto opened = lines.Open(std::move(bytes), options.encoding, codePage);
        opened != StatementResult::Ok)
        return opened;
    if (!content.onRecord) ReserveRecords(content.records, lines.CountAscii("</STMTTRN>"), lines.Size());
    ParseOfxLines(lines, options, content);
    if (content.cancelled) return StatementResult::Cancelled;
    if (!content.isOfx) return StatementResult::NotStatement;
    if (content.errorStatus && content.recordCount == 0) return StatementResult::ErrorResponse;
    return StatementResult::Ok;
}

} // namespace ExportUtils
