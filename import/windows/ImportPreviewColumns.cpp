#include "ImportPreviewColumns.h"

#include <algorithm>

std::vector<int> FitPreviewColumns(const std::vector<int>& wanted, const std::vector<int>& least, int room) {
    std::vector<int> widths = wanted;
    int last = -1;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] > 0) last = static_cast<int>(i);
    if (last < 0) return widths;
    const std::size_t lastIndex = static_cast<std::size_t>(last);
    const auto leastOf = [&](std::size_t i) {
        return std::max(0, std::min(i < least.size() ? least[i] : 0, wanted[i]));
    };
    // The width of each column under a common cap: what it wants, but no more than the cap and
    // no less than its least width.
    const auto capped = [&](std::size_t i, int cap) {
        return std::max(leastOf(i), std::min(wanted[i], cap));
    };
    const auto sumUnder = [&](int cap) {
        long long sum = 0;
        for (std::size_t i = 0; i <= lastIndex; ++i)
            if (wanted[i] > 0) sum += capped(i, cap);
        return sum;
    };
    // The widest columns give way first: the largest cap under which all fit.
    int cap = *std::max_element(wanted.begin(), wanted.end());
    if (sumUnder(cap) > room) {
        int low = 0, high = cap;
        while (low < high) {
            const int middle = low + (high - low + 1) / 2;
            if (sumUnder(middle) <= room)
                low = middle;
            else
                high = middle - 1;
        }
        cap = low;
    }
    long long others = 0;
    for (std::size_t i = 0; i < lastIndex; ++i) {
        if (wanted[i] <= 0) continue;
        widths[i] = capped(i, cap);
        others += widths[i];
    }
    // The last takes what the others leave.
    widths[lastIndex] = static_cast<int>(std::max<long long>(capped(lastIndex, cap), room - others));
    return widths;
}
