#pragma once
// The thematic groups of the icon picker: which icon indexes each shows, in display order.

#include <cstdint>
#include <string>
#include <vector>

struct IconGroup {
    std::uint32_t nameId = 0;
    std::u16string defaultName;
    std::int32_t shownIcon = 0;
    std::vector<std::int32_t> indexes;
};

// The thirteen fixed groups, and "Custom" with the indexes from 1001 up when the list holds more
// than 1000 images. Names are not translated here.
std::vector<IconGroup> IconGroupsFor(int imageCount);

// Where the category icon pictures lie beside the program, one file per index.
std::string CategoryIconFileName(int index);
