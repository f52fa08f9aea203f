#pragma once

// The columns of a list as a test shows them: every column visible, in tag order, 100 wide.

#include "Settingsstorage.h"

#include <vector>

inline std::vector<Settings::TColumn> EveryColumnInTagOrder(int count) {
    std::vector<Settings::TColumn> columns;
    for (int tag = 0; tag < count; ++tag) {
        Settings::TColumn column;
        column.Tag = static_cast<std::uint32_t>(tag);
        column.Position = tag;
        column.Visible = true;
        column.Width = 100;
        columns.push_back(column);
    }
    return columns;
}
