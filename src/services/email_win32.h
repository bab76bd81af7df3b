// The e-mail address check of the feedback window, on PCRE2.
#pragma once

#include <string_view>

namespace services {

// The whole text matches ^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$
// (case-sensitive, ASCII only, an empty match not allowed).
bool IsValidEmail(std::u16string_view text);

} // namespace services
