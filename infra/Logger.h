#pragma once
// Leveled log lines wrapped in coloured HTML mark-up, written as UTF-16 little-endian code units.
// With no stream set (the normal run) every call does nothing.
#include <cstdint>
#include <ostream>
#include <string_view>

// What a log file begins with, for whoever opens a stream for it.
inline constexpr std::u16string_view kLogDocumentHead =
    u"<html><head><title>Log file</title></head><body bgcolor=\"#000000\">"
    u"<font face=\"Courier New\"><font size=2>";

// The stream is borrowed; pass nullptr to stop logging.
void SetLogStream(std::ostream* stream);

// Levels: 0 trace, 1 information, 2 warning, 3 error; other values are written as plain lines.
void WriteLog(std::uint8_t level, std::u16string_view text);
void LogTrace(std::u16string_view text);
void LogInfo(std::u16string_view text);
void LogError(std::u16string_view text);

// The text made safe to stand between HTML tags.
std::u16string EscapeForLog(std::u16string_view text);
