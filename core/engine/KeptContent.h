#pragma once

namespace tavix {

// The groups of entries a reset keeps; the rest of the data base goes. Everything goes by default.
struct TKeptContent {
    bool currencies = false;
    bool accounts = false;
    bool categories = false;
    // Kept users keep everyone's owner and access marks; without them every entry is free.
    bool users = false;
};

} // namespace tavix
