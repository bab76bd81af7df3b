#include "services/http_win32.h"

#include "core/clock.h"
#include "core/text.h"
#include "services/http_body.h"
#include "win32/handle.h"
#include "win32/error.h"
#include "win32/text.h"
#include "win32/worker.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace services {
namespace {

using UniqueInternet = win32::UniqueAny<HINTERNET, &::WinHttpCloseHandle>;

std::u16string HttpMessage(DWORD code) {
    // WinHTTP's own errors (12001 and up) are described by winhttp.dll, not by the system.
    return win32::U16(win32::SystemMessage(code, ::GetModuleHandleW(L"winhttp.dll")));
}

[[noreturn]] void ThrowHttpError(std::u16string_view step) {
    const DWORD code = ::GetLastError();
    throw ServiceError(std::u16string(step) + u": " + HttpMessage(code));
}

std::wstring QueryHeader(HINTERNET request, DWORD which) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                               WINHTTP_NO_HEADER_INDEX))
        return {};
    value.resize(size / sizeof(wchar_t));
    return value;
}

bool IsGzip(std::wstring encoding) {
    for (wchar_t& c : encoding)
        c = static_cast<wchar_t>(::towlower(c));
    return encoding.find(L"gzip") != std::wstring::npos;
}

std::u16string DecodeText(const std::string& bytes, std::uint32_t codePage) {
    if (bytes.empty())
        return {};
    // Without MB_ERR_INVALID_CHARS a malformed byte becomes U+FFFD instead of failing the answer.
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        throw ServiceError(u"The answer's character set cannot be decoded");
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                          length);
    return win32::U16(text);
}

void FreeGlobalText(LPWSTR text) {
    ::GlobalFree(text);
}
// A string that WinHTTP allocated with GlobalAlloc.
using UniqueGlobalText = win32::UniqueAny<LPWSTR, &FreeGlobalText>;

// The session of one request and how it finds its proxy.
struct UserProxy {
    UniqueInternet session;
    std::wstring scriptUrl; // an auto-configuration script to ask for the request's proxy
    bool autoDetect = false;
};

UniqueInternet OpenWith(DWORD access, const wchar_t* proxy = WINHTTP_NO_PROXY_NAME,
                        const wchar_t* bypass = WINHTTP_NO_PROXY_BYPASS) {
    // No user agent: the program sends no header of its own beyond those below.
    return UniqueInternet(::WinHttpOpen(nullptr, access, proxy, bypass, 0));
}

// The session of one request, through the proxy the user set in Windows' settings. WinHTTP's
// default access reads only WinHTTP's own configuration, which few users ever set.
// - An auto-configuration (a script or auto-detection): Windows 8.1 and later resolve it
//   themselves (WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY); earlier systems refuse that access type,
//   and the request asks the script for its proxy (ApplyProxyScript), on the fixed proxy if
//   there is one.
// - A fixed proxy alone: that proxy with the user's bypass list.
// - Nothing: the system's automatic proxy where it exists, else WinHTTP's own configuration.
UserProxy OpenSession() {
    UserProxy result;
    std::wstring fixed;
    std::wstring bypass;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (::WinHttpGetIEProxyConfigForCurrentUser(&user)) {
        const UniqueGlobalText proxyText(user.lpszProxy);
        const UniqueGlobalText bypassText(user.lpszProxyBypass);
        const UniqueGlobalText scriptText(user.lpszAutoConfigUrl);
        if (proxyText)
            fixed = proxyText.get();
        if (bypassText)
            bypass = bypassText.get();
        if (scriptText)
            result.scriptUrl = scriptText.get();
        result.autoDetect = user.fAutoDetect != FALSE;
    }
    const bool automatic = !result.scriptUrl.empty() || result.autoDetect;
    if (automatic || fixed.empty()) {
        result.session = OpenWith(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY);
        if (result.session) {
            result.scriptUrl.clear(); // the system follows the configuration itself
            result.autoDetect = false;
            return result;
        }
    }
    if (!fixed.empty())
        result.session = OpenWith(WINHTTP_ACCESS_TYPE_NAMED_PROXY, fixed.c_str(),
                                  bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str());
    if (!result.session)
        result.session = OpenWith(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
    if (!result.session)
        ThrowHttpError(u"Session");
    return result;
}

// Asks the user's auto-configuration for the request's proxy; without an answer the session's
// own choice stands.
void ApplyProxyScript(const UserProxy& proxy, HINTERNET request, const std::wstring& address) {
    if (proxy.scriptUrl.empty() && !proxy.autoDetect)
        return;
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (!proxy.scriptUrl.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = proxy.scriptUrl.c_str();
    }
    if (proxy.autoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!::WinHttpGetProxyForUrl(proxy.session.get(), address.c_str(), &options, &info))
        return;
    const UniqueGlobalText name(info.lpszProxy);
    const UniqueGlobalText bypass(info.lpszProxyBypass);
    ::WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof(info));
}

// The request's handle, closed by whichever comes first: the exchange when it is done, or a
// stop from another thread, which makes a WinHTTP call blocked on it return at once.
class ClosableRequest {
public:
    explicit ClosableRequest(UniqueInternet request) : request_(std::move(request)) {}
    // The handle for the next call; ServiceError once the request has been stopped, so that a
    // closed handle is never used again.
    HINTERNET get() {
        const std::lock_guard lock(mutex_);
        if (!request_)
            throw ServiceError(u"The request was stopped");
        return request_.get();
    }
    void close() {
        const std::lock_guard lock(mutex_);
        request_.reset();
    }

private:
    std::mutex mutex_;
    UniqueInternet request_;
};

// One exchange, on the worker that ServicePost waits for. Each phase gives up after the
// time-out or what is left of the budget, whichever is less, and reading stops at the deadline
// or when the worker is stopped.
std::u16string Exchange(const std::u16string& url, const std::vector<std::u16string>& fields,
                        int timeoutMs, std::int64_t deadline, std::stop_token stop) {
    const auto leftMs = [deadline]() -> int {
        const std::int64_t now = core::SteadyMilliseconds();
        if (now >= deadline)
            throw ServiceError(u"The answer took too long");
        return static_cast<int>(std::min<std::int64_t>(deadline - now, INT_MAX));
    };
    std::u16string lowered;
    for (char16_t c : url)
        lowered.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    const bool secure = lowered.starts_with(u"https://");

    const std::wstring address = win32::W(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts))
        ThrowHttpError(u"Address");
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty())
        path = L"/";

    const UserProxy proxy = OpenSession();
    const int phaseMs = std::min(timeoutMs, leftMs());
    if (!::WinHttpSetTimeouts(proxy.session.get(), phaseMs, phaseMs, phaseMs, phaseMs))
        ThrowHttpError(u"Time-outs");
    UniqueInternet connection(::WinHttpConnect(proxy.session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        ThrowHttpError(u"Connect");
    UniqueInternet opened(::WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                               secure ? WINHTTP_FLAG_SECURE : 0));
    if (!opened)
        ThrowHttpError(u"Request");
    ClosableRequest request(std::move(opened));
    const std::stop_callback onStop(stop, [&request] { request.close(); });
    ApplyProxyScript(proxy, request.get(), address);

    // Wine's WinHTTP does not decompress, so gzip is asked for and decoded here.
    const std::wstring headers =
        secure ? L"Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                 L"Connection: close\r\nAccept-Encoding: gzip\r\n"
               : L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip\r\n";
    std::string body = EncodeFormBody(fields);
    const auto limitPhase = [&request, timeoutMs, &leftMs] {
        const int ms = std::min(timeoutMs, leftMs());
        ::WinHttpSetTimeouts(request.get(), ms, ms, ms, ms);
    };
    limitPhase();
    if (!::WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                              body.data(), static_cast<DWORD>(body.size()),
                              static_cast<DWORD>(body.size()), 0))
        ThrowHttpError(u"Send");
    limitPhase();
    if (!::WinHttpReceiveResponse(request.get(), nullptr))
        ThrowHttpError(u"Receive");

    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                               WINHTTP_NO_HEADER_INDEX))
        ThrowHttpError(u"Status");
    if (!secure && (status < 200 || status > 299))
        throw ServiceError(u"HTTP status " + core::IntToText(status));

    std::string raw;
    std::array<char, 16384> chunk{};
    for (;;) {
        limitPhase();
        DWORD read = 0;
        if (!::WinHttpReadData(request.get(), chunk.data(), static_cast<DWORD>(chunk.size()),
                               &read))
            ThrowHttpError(u"Read");
        if (read == 0)
            break;
        if (raw.size() + read > kAnswerLimitSize)
            throw ServiceError(u"The answer is larger than 1 MiB");
        raw.append(chunk.data(), read);
    }

    if (IsGzip(QueryHeader(request.get(), WINHTTP_QUERY_CONTENT_ENCODING))) {
        GunzipResult unpacked = Gunzip(raw);
        if (unpacked.status == GunzipStatus::TooLarge)
            throw ServiceError(u"The answer is larger than 1 MiB");
        if (unpacked.status != GunzipStatus::Ok)
            throw ServiceError(u"The compressed answer is damaged");
        raw = std::move(unpacked.bytes);
    }
    const std::wstring contentType = QueryHeader(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
    return DecodeText(raw, AnswerCodePage(win32::U16(contentType)));
}

// What the exchange's worker and the caller share; the last of the two frees it.
struct PendingExchange {
    std::u16string url;
    std::vector<std::u16string> fields;
    int timeoutMs = 0;
    std::int64_t deadline = 0;
    std::u16string answer;
    std::u16string error;
};

void RunExchange(PendingExchange& exchange, std::stop_token stop) {
    try {
        exchange.answer =
            Exchange(exchange.url, exchange.fields, exchange.timeoutMs, exchange.deadline, stop);
    } catch (const ServiceError& e) {
        exchange.error = e.message().empty() ? u"The request failed" : e.message();
    } catch (...) {
        exchange.error = u"The request failed";
    }
}

} // namespace

std::u16string ServicePost(std::u16string_view url, const std::vector<std::u16string>& fields,
                           int timeoutMs, int budgetMs) {
    // WinHTTP's time-outs bound each phase, not the whole: resolving, connecting, sending, the
    // answer's head and every read each wait anew, and a server that trickles its answer keeps
    // a request alive for ever. The exchange runs on a worker of its own, and this waits for it
    // only as long as the budget allows, and only until the worker this runs on is stopped.
    const std::stop_token callerStop = win32::CurrentWorkerStop();
    if (callerStop.stop_requested())
        throw ServiceError(u"The request was stopped");
    auto exchange = std::make_shared<PendingExchange>();
    exchange->url = std::u16string(url);
    exchange->fields = fields;
    exchange->timeoutMs = timeoutMs;
    exchange->deadline = core::SteadyMilliseconds() + std::max(budgetMs, 0);
    const win32::UniqueHandle stopped(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stopped)
        ThrowHttpError(u"Event");
    std::optional<win32::Worker> worker;
    try {
        worker.emplace([exchange](std::stop_token stop) { RunExchange(*exchange, stop); });
    } catch (const win32::Win32Error& e) {
        throw ServiceError(u"Thread: " + win32::U16(e.message()));
    }
    const std::stop_callback onStop(callerStop, [&stopped] { ::SetEvent(stopped.get()); });
    const HANDLE waits[] = {worker->handle(), stopped.get()};
    const DWORD wait =
        ::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(std::max(budgetMs, 0)));
    if (wait != WAIT_OBJECT_0) {
        // The exchange is asked to stop (its request is closed) and not waited for here: the
        // program ends it on its way out if it has not ended by then.
        worker->requestStop();
        win32::KeepUntilExit(std::move(*worker));
        throw ServiceError(wait == WAIT_OBJECT_0 + 1 ? u"The request was stopped"
                                                     : u"The answer took too long");
    }
    if (!exchange->error.empty())
        throw ServiceError(exchange->error);
    return std::move(exchange->answer);
}

} // namespace services
