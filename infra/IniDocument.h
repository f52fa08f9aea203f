#pragma once
// The text of an INI file: "[section]" lines open sections, "key=value" lines hold values, lines
// starting with ";" are comments. Sections and keys compare without regard to ASCII case; the
// first of repeated sections or keys wins. Lines are kept as they are, so a write changes one line
// and leaves comments, order and unknown lines alone.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniDocument {
public:
    static IniDocument Parse(std::string_view utf8Text);

    // Values are trimmed; a value written with surrounding double quotes loses that one pair.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // False (and nothing changed) when the section, key or value cannot be written as one line.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    std::string Serialize() const;

    static bool IsWritableSection(std::string_view section);
    static bool IsWritableKey(std::string_view key);
    static bool IsWritableValue(std::string_view value);

private:
    struct Location {
        std::size_t sectionLine = 0;
        bool sectionFound = false;
        std::size_t keyLine = 0;
        bool keyFound = false;
        std::size_t insertAt = 0; // after the section's last entry
    };
    Location Locate(std::string_view section, std::string_view key) const;

    std::vector<std::string> lines_;
    bool byteOrderMark_ = false;
};
