/*
 * Carries out the https-first request and the build-time settings. PostWithFallback tries https
 * with the whole budget. On a ServiceError it retries once over plain http, only when retrying is
 * enabled and time is left. The macros supply a default host and leave the retry off unless the
 * build defines them.
 */
#include "services/service_port.h"

#include "core/text.h"

#include <utility>

#ifndef PANEWRIGHT_SERVICE_HOST
#define PANEWRIGHT_SERVICE_HOST "service.panewright.example"
#endif
#ifndef PANEWRIGHT_PLAIN_HTTP_RETRY
#define PANEWRIGHT_PLAIN_HTTP_RETRY 0
#endif

namespace services {

ServiceError::ServiceError(std::u16string message)
    : std::runtime_error(core::EncodeUtf8(message)), message_(std::move(message)) {}

PostResult PostWithFallback(ServiceClient& client, std::u16string_view host,
                            std::u16string_view path, const std::vector<std::u16string>& fields,
                            int timeoutMs, bool plainHttpRetry, const core::MonotonicClock& clock) {
    const std::u16string address = std::u16string(host) + std::u16string(path);
    const std::int64_t budgetMs = ExchangeBudgetMs(timeoutMs);
    const std::int64_t started = clock();
    std::int64_t leftMs = 0;
    try {
        return {client.Post(u"https://" + address, fields, timeoutMs, static_cast<int>(budgetMs)),
                false};
    } catch (const ServiceError&) {
        // For example, a time-out of 10000 gives a budget of 20000. If https fails after 7000 ms,
        // the retry gets 13000. After 20000 ms or more, nothing is left and the error is rethrown.
        leftMs = budgetMs - (clock() - started);
        // Rethrows the caught ServiceError unchanged; exceptions of other types are not caught and
        // leave at once.
        if (!plainHttpRetry || leftMs <= 0)
            throw;
    }
    // true marks that the answer came over plain http.
    return {client.Post(u"http://" + address, fields, timeoutMs, static_cast<int>(leftMs)), true};
}

std::u16string ServiceHost() {
    return core::AsciiToU16(PANEWRIGHT_SERVICE_HOST);
}

std::u16string WebSite() {
    return core::AsciiToU16(PANEWRIGHT_WEB_SITE);
}

bool PlainHttpRetryEnabled() {
    return PANEWRIGHT_PLAIN_HTTP_RETRY != 0;
}

} // namespace services
