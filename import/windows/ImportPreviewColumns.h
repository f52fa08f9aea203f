#pragma once
// The preview's default column widths, worked out from what each column wants and needs.
#include <vector>

// Default widths that fit `room` pixels: when the columns want more, the widest give way first,
// down to a common width but never below their least widths; the last shown column (width above
// 0) takes what the others leave. Hidden columns (0) stay hidden.
std::vector<int> FitPreviewColumns(const std::vector<int>& wanted, const std::vector<int>& least, int room);
