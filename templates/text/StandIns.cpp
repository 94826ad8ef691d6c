#include "text/StandIns.h"

#include "text/Cp932Table.h"

#include <array>

namespace pellorin {

using namespace editor_codec;

char16_t drawnAs(char16_t c)
{
    static const auto table = [] {
        std::array<char16_t, kSharedCodeEnd - kSharedCodeBase> t{};
        for (const Cp932Table::SharedCode& shared : Cp932Table::instance().sharedCodes())
            t[shared.standIn - kSharedCodeBase] = shared.drawnAs;
        return t;
    }();
    // A zero entry means no shared code.
    if (c >= kSharedCodeBase && c < kSharedCodeEnd && table[c - kSharedCodeBase] != 0)
        return table[c - kSharedCodeBase];
    return c;
}

} // namespace pellorin
