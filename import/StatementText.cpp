#include "StatementText.h"

#include "FileAccess.h"
#include "TextEncoding.h"

namespace ExportUtils {

StatementResult LoadStatementBytes(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    FileContent content = ReadFileBounded(path, static_cast<std::size_t>(kMaxStatementBytes));
    switch (content.outcome) {
    case ReadOutcome::Read:
        bytes = std::move(content.bytes);
        return StatementResult::Ok;
    case ReadOutcome::Missing:
        return StatementResult::FileNotFound;
    case ReadOutcome::TooLarge:
        return StatementResult::TooLarge;
    case ReadOutcome::Failed:
        break;
    }
    return StatementResult::Unreadable;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string_view WithoutMark(std::string_view bytes, std::string_view mark) {
    return bytes.starts_with(mark) ? bytes.substr(mark.size()) : bytes;
}

} // namespace

StatementResult DecodeStatement(std::string_view bytes, int32_t encoding, const std::string& ansiCodePage,
                                std::u16string& text) {
    text.clear();
    if (encoding < kEncodingAnsi || encoding > kEncodingUtf8) {
        if (bytes.starts_with(kUtf8Mark))
            encoding = kEncodingUtf8;
        else if (bytes.starts_with(kUtf16LeMark))
            encoding = kEncodingUtf16Le;
        else if (bytes.starts_with(kUtf16BeMark))
            encoding = kEncodingUtf16Be;
        else
            encoding = kEncodingAnsi;
    }
    switch (encoding) {
    case kEncodingUtf8:
        text = Utf8ToUtf16(WithoutMark(bytes, kUtf8Mark));
        break;
    case kEncodingUtf16Le:
        text = Utf16LeBytesToText(WithoutMark(bytes, kUtf16LeMark));
        break;
    case kEncodingUtf16Be:
        text = Utf16BeBytesToText(WithoutMark(bytes, kUtf16BeMark));
        break;
    default: {
        auto decoded = DecodeCodePage(bytes, ansiCodePage);
        if (!decoded) return StatementResult::BadEncoding;
        text = std::move(*decoded);
    }
    }
    return StatementResult::Ok;
}

bool TLineCursor::Next(std::u16string_view& line) {
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    std::size_t end = start;
    while (end < text_.size() && text_[end] != u'\r' && text_[end] != u'\n')
        ++end;
    line = text_.substr(start, end - start);
    at_ = end;
    if (at_ < text_.size()) {
        if (text_[at_] == u'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == u'\n') ++at_;
        ++at_;
    }
    return true;
}

std::vector<std::u16string_view> SplitStatementLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    TLineCursor cursor(text);
    for (std::u16string_view line; cursor.Next(line);)
        lines.push_back(line);
    return lines;
}

std::u16string_view TrimControls(std::u16string_view text) {
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

StatementResult LoadStatementText(const std::filesystem::path& path, int32_t encoding,
                                  const std::string& ansiCodePage, std::u16string& text) {
    std::string bytes;
    if (const auto loaded = LoadStatementBytes(path, bytes); loaded != StatementResult::Ok) return loaded;
    return DecodeStatement(bytes, encoding, ansiCodePage, text);
}

} // namespace ExportUtils
