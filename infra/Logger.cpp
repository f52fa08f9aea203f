/*
 * Writes log messages as HTML fragments in UTF-16 LE to a stream set by the caller. The level
 * functions go through WriteLog, which puts the escaped text between a colored opening tag and the
 * closing markup.
 */
#include "Logger.h"

#include <string>

#include "TextEncoding.h"

namespace {

// Not owned: the stream must outlive its use here, or be replaced through SetLogStream first.
// While it is null, messages are dropped.
std::ostream* g_logStream = nullptr;

std::u16string_view OpeningMarkup(std::uint8_t level) {
    switch (level) {
    case 0:
        return u"<font color=\"#8f8f8f\"><b>";
    case 1:
        return u"<font color=\"#4f4f4f\"><b>";
    case 2:
        return u"<font color=\"#ffff00\"><b>";
    case 3:
        return u"<font color=\"#ff0000\"><b>";
    default:
        return u"<font color=\"#ffffff\"><b>";
    }
}

// Closes the tags in reverse of the order OpeningMarkup opens them, so the two must change
// together.
constexpr std::u16string_view kClosingMarkup = u"</b></font><br>";

void WriteUnits(std::ostream& stream, std::u16string_view text) {
    const std::string bytes = TextToUtf16LeBytes(text);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void SetLogStream(std::ostream* stream) {
    g_logStream = stream;
}

std::u16string EscapeForLog(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    // A single pass leaves the ampersands of new entities alone: "<b>" becomes "&lt;b&gt;".
    for (char16_t c : text) {
        switch (c) {
        case u'&':
            escaped += u"&amp;";
            break;
        case u'<':
            escaped += u"&lt;";
            break;
        case u'>':
            escaped += u"&gt;";
            break;
        case u'"':
            escaped += u"&quot;";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

void WriteLog(std::uint8_t level, std::u16string_view text) {
    if (g_logStream == nullptr) return;
    WriteUnits(*g_logStream, OpeningMarkup(level));
    // Only the message is escaped; escaping the markup too would show its tags as text.
    WriteUnits(*g_logStream, EscapeForLog(text));
    WriteUnits(*g_logStream, kClosingMarkup);
}

void LogTrace(std::u16string_view text) {
    WriteLog(0, text);
}
void LogInfo(std::u16string_view text) {
    WriteLog(1, text);
}
void LogError(std::u16string_view text) {
    WriteLog(3, text);
}
