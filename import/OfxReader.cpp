#include "OfxReader.h"

#include "StatementText.h"
#include "StatementValues.h"

namespace ExportUtils {

namespace {

bool IsLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// Only the five entities every OFX writer uses; anything else, a bare "&" included, stays.
std::u16string DecodeEntities(std::u16string_view value) {
    if (value.find(u'&') == std::u16string_view::npos) return std::u16string(value);
    static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    std::u16string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool replaced = false;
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
    return text;
}

class OfxScanner {
public:
    OfxScanner(const StatementOptions& options, OfxContent& content) : options_(options), content_(content) {}

    void Run(std::u16string_view text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find(u'<', at);
            if (open == std::u16string_view::npos) break;
            at = open;
            if (text.substr(at).starts_with(u"<!--")) {
                const std::size_t close = text.find(u"-->", at + 4);
                at = close == std::u16string_view::npos ? text.size() : close + 3;
                continue;
            }
            if (text.substr(at).starts_with(u"<?")) {
                const std::size_t close = text.find(u"?>", at + 2);
                at = close == std::u16string_view::npos ? text.size() : close + 2;
                continue;
            }
            // A tag ends at ">"; a "<" or a line end before it leaves a broken tag that means nothing.
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != u'>' && text[end] != u'<' && !IsLineEnd(text[end]))
                ++end;
            if (end >= text.size() || text[end] != u'>') {
                at = end;
                continue;
            }
            const std::u16string_view tag = text.substr(at + 1, end - at - 1);
            at = end + 1;
            std::u16string value;
            if (text.substr(at).starts_with(u"<![CDATA[")) {
                const std::size_t start = at + 9;
                const std::size_t close = text.find(u"]]>", start);
                const std::size_t stop = close == std::u16string_view::npos ? text.size() : close;
                value = TrimControls(text.substr(start, stop - start));
                at = close == std::u16string_view::npos ? text.size() : close + 3;
            } else {
                std::size_t stop = at;
                while (stop < text.size() && text[stop] != u'<' && !IsLineEnd(text[stop]))
                    ++stop;
                value = DecodeEntities(TrimControls(text.substr(at, stop - at)));
                at = stop;
            }
            Tag(tag, value);
        }
    }

private:
    void Tag(std::u16string_view tag, std::u16string& value) {
        if (tag == u"OFX") {
            content_.isOfx = true;
        } else if (tag == u"STMTRS") {
            statement_ = Statement::Bank;
        } else if (tag == u"CCSTMTRS") {
            statement_ = Statement::Card;
        } else if (tag == u"/STMTRS" || tag == u"/CCSTMTRS") {
            statement_ = Statement::None;
            inList_ = false;
        } else if (tag == u"ACCTID") {
            account_ = value;
        } else if (tag == u"BANKTRANLIST") {
            // Of bank statements only the first list counts; a card statement's lists all do.
            inList_ = statement_ == Statement::Card || (statement_ == Statement::Bank && !bankListRead_);
            if (statement_ == Statement::Bank) bankListRead_ = true;
        } else if (tag == u"/BANKTRANLIST") {
            inList_ = false;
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
            record_ = ImportTransactionInfo();
            record_.Date = DateTimeOfDay(options_.today);
            dated_ = false;
        } else if (tag == u"/STMTTRN") {
            ImportTransactionInfo& record = content_.records.emplace_back(record_);
            if (!dated_) record.DateUnreadable = true;
            record.StatementAccount = account_;
            record.AccountType = statement_ == Statement::Card ? u"CCard" : u"Bank";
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
            record_.Amount = ParseStatementAmount(value, options_.decimal);
            record_.Kind = record_.Amount >= 0 ? 1 : 0;
        } else if (tag == u"NAME") {
            record_.Name = std::move(value);
        } else if (tag == u"MEMO") {
            record_.Comment = std::move(value);
        } else if (tag == u"FITID") {
            record_.TransactionId = std::move(value);
        } else if (tag == u"CHECKNUM") {
            record_.CheckNumber = std::move(value);
        }
    }

    enum class Statement { None, Bank, Card };

    const StatementOptions& options_;
    OfxContent& content_;
    Statement statement_ = Statement::None;
    bool inList_ = false;
    bool bankListRead_ = false;
    std::u16string account_;
    ImportTransactionInfo record_;
    bool dated_ = false;
    int64_t code_ = 0;
    std::u16string severity_;
    std::u16string message_;
};

} // namespace

void ParseOfxText(std::u16string_view text, const StatementOptions& options, OfxContent& content) {
    // Cleared field by field, so a list read into before keeps its room.
    content.records.clear();
    content.errorStatus = false;
    content.statusCode = 0;
    content.statusMessage.clear();
    content.isOfx = false;
    // Every record is delivered at a closing tag, so their count bounds the records.
    std::size_t closings = 0;
    for (std::size_t at = text.find(u"</STMTTRN>"); at != std::u16string_view::npos;
         at = text.find(u"</STMTTRN>", at + 1))
        ++closings;
    content.records.reserve(RecordsToReserve(closings, text.size()));
    OfxScanner scanner(options, content);
    scanner.Run(text);
}

StatementResult ParseOfxFile(const std::filesystem::path& path, const StatementOptions& options,
                             OfxContent& content) {
    std::u16string text;
    if (const auto loaded = LoadStatementText(path, options.encoding, options.ansiCodePage, text);
        loaded != StatementResult::Ok)
        return loaded;
    ParseOfxText(text, options, content);
    if (!content.isOfx) return StatementResult::NotStatement;
    if (content.errorStatus && content.records.empty()) return StatementResult::ErrorResponse;
    return StatementResult::Ok;
}

} // namespace ExportUtils
