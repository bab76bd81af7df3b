/*
 * Checks feedback e-mail addresses against one PCRE2 pattern, compiled on first use and kept until
 * the program ends; each check matches the text's UTF-8 form against the whole pattern.
 */
#include "services/email_win32.h"

#include "core/text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace services {
namespace {

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

const pcre2_code* EmailPattern() {
    static constexpr char kPattern[] =
        "^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$";
    // "$" would also match before a final newline; the whole text has to match.
    static const std::unique_ptr<pcre2_code, CodeFree> compiled = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        return std::unique_ptr<pcre2_code, CodeFree>(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                          PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr));
    }();
    return compiled.get();
}

} // namespace

bool IsValidEmail(std::u16string_view text) {
    const pcre2_code* pattern = EmailPattern();
    if (pattern == nullptr)
        return false;
    // The code unit width is 8, so the UTF-16 text is matched as UTF-8 bytes; a non-ASCII
    // character never fits the ASCII classes.
    const std::string subject = core::EncodeUtf8(text);
    const std::unique_ptr<pcre2_match_data, MatchDataFree> match(
        pcre2_match_data_create_from_pattern(pattern, nullptr));
    if (!match)
        return false;
    // A negative code means no match or a match error, and both count as invalid.
    return pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                       PCRE2_NOTEMPTY, match.get(), nullptr) >= 0;
}

} // namespace services
