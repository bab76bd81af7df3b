// The seam between the service logic and HTTP: one POST of a form, and the https-first order
// in which every request is tried.
#pragma once

#include "core/clock.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace services {

inline constexpr char16_t kCheckPath[] = u"/php/check2.php";
inline constexpr char16_t kFeedbackPath[] = u"/php/feedback.php";
inline constexpr int kCheckTimeoutMs = 10000;
inline constexpr int kFeedbackTimeoutMs = 3000;

// No answer was obtained; the text is the HTTP layer's message.
class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(std::u16string message);
    const std::u16string& message() const { return message_; }

private:
    std::u16string message_;
};

// A whole exchange, every attempt included, ends within twice the time-out.
constexpr int ExchangeBudgetMs(int timeoutMs) {
    return 2 * timeoutMs;
}

class ServiceClient {
public:
    virtual ~ServiceClient() = default;
    // The answer's text, or ServiceError. Over https any status gives its body; over http only a
    // success status does. Connecting and waiting for the answer each give up after timeoutMs,
    // and the whole attempt after budgetMs, whatever its phases take.
    virtual std::u16string Post(std::u16string_view url, const std::vector<std::u16string>& fields,
                                int timeoutMs, int budgetMs) = 0;
};

struct PostResult {
    std::u16string answer;
    bool httpsFailed = false; // the answer came from the plain-http retry
};

// https first; when that fails and plainHttpRetry is set, once more over plain http with the
// same fields and time-out, at once. The last attempt's error passes through. The whole
// exchange, both attempts together, lasts at most twice the time-out: the retry gets what the
// first attempt left, and none when it left nothing.
PostResult PostWithFallback(ServiceClient& client, std::u16string_view host,
                            std::u16string_view path, const std::vector<std::u16string>& fields,
                            int timeoutMs, bool plainHttpRetry,
                            const core::MonotonicClock& clock = core::SteadyMilliseconds);

// Build-time settings of this program: the service's host, the maker's web site (host only),
// and whether a failed https request is retried over plain http. The retry is off unless the
// build asks for it: in plain text anyone on the path could read the machine identifier and
// the e-mail address and forge the answer.
std::u16string ServiceHost();
std::u16string WebSite();
bool PlainHttpRetryEnabled();

} // namespace services
