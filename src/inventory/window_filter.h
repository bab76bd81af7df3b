#pragma once

#include "core/text.h"

#include <string_view>

namespace inventory {

// A window is listed only when its title has something besides blanks and control characters.
// The title itself is listed untrimmed.
inline bool IsListedTitle(std::u16string_view title) {
    return !core::Trim(title).empty();
}

} // namespace inventory
