#pragma once
// The references a list or the calendar groups its rows under, as the Group by menu chooses them;
// none chosen: no reference groups.
struct TGroupBy {
    bool byCategory = false;
    bool byFamilyMember = false;
    bool byPayee = false;
    bool byProject = false;

    bool operator==(const TGroupBy&) const = default;
};
