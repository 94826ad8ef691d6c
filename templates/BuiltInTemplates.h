#pragma once

#include <string_view>

namespace pellorin {

// Page "ASX-1": an entry with a banner block (17 lines, 421 bytes).
std::string_view bannerTemplate();
// Page "ASX-2": the same entry without the banner block (11 lines, 220 bytes).
std::string_view noBannerTemplate();

} // namespace pellorin
