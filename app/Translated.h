#pragma once

// Every visible text is fetched from the language table by id, with the English text as fallback.

#include "Localizationkit.h"
#include "QtStrings.h"

#include <cstdint>
#include <string_view>

inline QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}
