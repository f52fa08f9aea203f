#include "Entry.h"

namespace tavix {

void TBaseEntry::WriteHeader(IOutputStream& out) const {
    out.Write(&header, sizeof header);
}

} // namespace tavix
