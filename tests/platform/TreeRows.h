#pragma once

// Finding a row of the list's tree by what it shows.

#include "VirtualNodes.h"

#include <cstdint>

// The first row below `from`, depth first, of the kind and key; nullptr when there is none.
inline TVTNode* FindRowBelow(TVTNode* from, int kind, std::uint64_t key) {
    for (const auto& child : from->Children) {
        if (child->Row.Kind == kind && child->Row.Key == key) return child.get();
        if (TVTNode* found = FindRowBelow(child.get(), kind, key)) return found;
    }
    return nullptr;
}
