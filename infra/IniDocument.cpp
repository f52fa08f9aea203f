/*
 * Edits INI text held as a list of raw lines, with no separate table of sections or keys. Parse
 * splits the text into lines. Find and Set both go through Locate, which classifies the lines
 * afresh with SectionName and EntryOf on each call, so a lookup works on the same lines Serialize
 * writes. Set checks its arguments first, then replaces a line, inserts one or appends a new
 * section. QuoteIfNeeded and Unquote are a matched pair, so a change to one needs a change to the
 * other.
 */
#include "IniDocument.h"

#include "TextEncoding.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ContainsLineBreakOrNul(std::string_view text) {
    // The explicit length 3 keeps the NUL in the search set; a view built from the literal alone
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The name of a section line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const auto close = line.find(']');
    // A header without its closing bracket still opens a section, and anything after the bracket
    // is ignored: "[Main" and "[Main] x" both give Main.
    if (close != std::string_view::npos) line = line.substr(0, close);
    return Trim(line);
}

// Both views point into the line given to EntryOf, so an Entry is valid only while that line is
// unchanged.
struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') return std::nullopt;
    // The first equals sign splits the line, so a value may hold more of them: "a = b=c" gives key
    // a and value b=c.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
    // The length check stops a lone quote from counting as both ends of a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// Quotes a value whose blanks or quotes at the ends would otherwise be lost on reading.
std::string QuoteIfNeeded(std::string_view value) {
    if (!value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"' || value.back() == '"'))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

} // namespace

IniDocument IniDocument::Parse(std::string_view utf8Text) {
    IniDocument document;
    if (utf8Text.substr(0, 3) == "\xEF\xBB\xBF") {
        document.byteOrderMark_ = true;
        utf8Text.remove_prefix(3);
    }
    std::size_t start = 0;
    while (start < utf8Text.size()) {
        const auto end = utf8Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            document.lines_.emplace_back(utf8Text.substr(start));
            break;
        }
        document.lines_.emplace_back(utf8Text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one break; otherwise each such line would be followed by an extra empty
        // one.
        if (utf8Text[end] == '\r' && start < utf8Text.size() && utf8Text[start] == '\n') ++start;
    }
    return document;
}

IniDocument::Location IniDocument::Locate(std::string_view section, std::string_view key) const {
    Location location;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = SectionName(lines_[i])) {
            if (inSection) break; // only the first section of that name counts
            if (EqualsIgnoringAsciiCase(*name, section)) {
                inSection = true;
                location.sectionFound = true;
                location.sectionLine = i;
                location.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        const auto entry = EntryOf(lines_[i]);
        if (!entry) continue;
        // Moves past entries only, so a new key lands above the blank lines and comments that end
        // the section.
        location.insertAt = i + 1;
        if (EqualsIgnoringAsciiCase(entry->key, key)) {
            location.keyFound = true;
            location.keyLine = i;
            return location;
        }
    }
    return location;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const Location location = Locate(section, key);
    if (!location.keyFound) return std::nullopt;
    // keyFound is set only for a line that EntryOf accepted, so the optional holds a value here.
    return std::string(Unquote(EntryOf(lines_[location.keyLine])->value));
}

bool IniDocument::IsWritableSection(std::string_view section) {
    return !section.empty() && Trim(section) == section && !ContainsLineBreakOrNul(section) &&
           section.find(']') == std::string_view::npos;
}

bool IniDocument::IsWritableKey(std::string_view key) {
    // An equals sign would cut the key short on reading, and a leading ";" or "[" would turn the
    // line into a comment or a section header.
    return !key.empty() && Trim(key) == key && !ContainsLineBreakOrNul(key) &&
           key.find('=') == std::string_view::npos && key.front() != ';' && key.front() != '[';
}

bool IniDocument::IsWritableValue(std::string_view value) {
    return !ContainsLineBreakOrNul(value);
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsWritableSection(section) || !IsWritableKey(key) || !IsWritableValue(value)) return false;
    const Location location = Locate(section, key);
    if (location.keyFound) {
        // Keep the key as the file spells it; only the value changes.
        const std::string spelled(EntryOf(lines_[location.keyLine])->key);
        // The key was copied out first because an Entry's views point into the line overwritten
        // here. Blanks around the key and the equals sign are not kept.
        lines_[location.keyLine] = spelled + "=" + QuoteIfNeeded(value);
        return true;
    }
    std::string line = std::string(key) + "=" + QuoteIfNeeded(value);
    if (location.sectionFound) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(location.insertAt), std::move(line));
        return true;
    }
    // A blank line sets the new section off, unless the text is empty or already ends in one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
    return true;
}

std::string IniDocument::Serialize() const {
    std::string text = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    for (const auto& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}
