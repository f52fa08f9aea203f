#pragma once

// The tags cell a plain user's row shows: a tag hidden from him stays off his rows, by name and by
// icon, alone or beside one he sees; a tag he may only read shows as any other. The lists of
// budgets, events and loans each run these cases over their own rows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NamedTag {
    std::uint64_t id;
    std::u16string name;
};

struct HiddenTagCase {
    const char* name;
    std::vector<std::uint64_t> tags;
    std::u16string text; // the cell's text
    std::size_t icons;   // the cell's icons
};

// `seen` is open to the user, `hidden` hidden from him and `readOnly` read-only for him.
inline std::vector<HiddenTagCase> HiddenTagCases(const NamedTag& seen, std::uint64_t hidden,
                                                 const NamedTag& readOnly) {
    return {
        {"the hidden tag alone", {hidden}, u"", 0},
        {"beside one he sees", {seen.id, hidden}, seen.name, 1},
        {"a tag he may only read", {readOnly.id}, readOnly.name, 1},
    };
}
