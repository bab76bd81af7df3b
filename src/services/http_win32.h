// ServicePost on WinHTTP: one POST of a form to the maker's service.
#pragma once

#include "services/service_port.h"

#include <string>
#include <string_view>
#include <vector>

namespace services {

// https: "Connection: close", connect and whole-response time-outs, redirects followed, the
// certificate validated by the system, and any status gives its body. Any other scheme: connect
// and read time-outs, and only a success status gives the body. Every call builds its own
// session and frees it, also on failure. Raises ServiceError with WinHTTP's message.
// The call returns within budgetMs whatever the server does, and at once when the worker it runs
// on is stopped: the exchange runs on a worker of its own, which is then asked to stop and kept
// for the program to end on its way out (win32::KeepUntilExit).
std::u16string ServicePost(std::u16string_view url, const std::vector<std::u16string>& fields,
                           int timeoutMs, int budgetMs);
// One attempt on its own, with the whole exchange's budget.
inline std::u16string ServicePost(std::u16string_view url,
                                  const std::vector<std::u16string>& fields, int timeoutMs) {
    return ServicePost(url, fields, timeoutMs, ExchangeBudgetMs(timeoutMs));
}

class WinHttpServiceClient : public ServiceClient {
public:
    std::u16string Post(std::u16string_view url, const std::vector<std::u16string>& fields,
                        int timeoutMs, int budgetMs) override {
        return ServicePost(url, fields, timeoutMs, budgetMs);
    }
};

} // namespace services
