#include "services/http_win32.h"

#include "core/text.h"
#include "services/http_body.h"
#include "win32/handle.h"
#include "win32/error.h"
#include "win32/text.h"

#include <windows.h>
#include <winhttp.h>

#include <array>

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

} // namespace

std::u16string ServicePost(std::u16string_view url, const std::vector<std::u16string>& fields,
                           int timeoutMs) {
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

    // No user agent: the program sends no header of its own beyond those below.
    UniqueInternet session(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                         WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        ThrowHttpError(u"Session");
    if (!::WinHttpSetTimeouts(session.get(), timeoutMs, timeoutMs, timeoutMs, timeoutMs))
        ThrowHttpError(u"Time-outs");
    UniqueInternet connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        ThrowHttpError(u"Connect");
    UniqueInternet request(::WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        ThrowHttpError(u"Request");

    // Wine's WinHTTP does not decompress, so gzip is asked for and decoded here.
    const std::wstring headers =
        secure ? L"Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                 L"Connection: close\r\nAccept-Encoding: gzip\r\n"
               : L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip\r\n";
    std::string body = EncodeFormBody(fields);
    const ULONGLONG started = ::GetTickCount64();
    if (!::WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                              body.data(), static_cast<DWORD>(body.size()),
                              static_cast<DWORD>(body.size()), 0))
        ThrowHttpError(u"Send");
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
        DWORD read = 0;
        if (!::WinHttpReadData(request.get(), chunk.data(), static_cast<DWORD>(chunk.size()),
                               &read))
            ThrowHttpError(u"Read");
        if (read == 0)
            break;
        if (raw.size() + read > kAnswerLimitSize)
            throw ServiceError(u"The answer is larger than 1 MiB");
        raw.append(chunk.data(), read);
        // The secure attempt bounds the whole exchange, not only each read: a connect time-out
        // and a response time-out, so at most twice the time-out in all.
        if (secure && ::GetTickCount64() - started > static_cast<ULONGLONG>(timeoutMs) * 2)
            throw ServiceError(u"The answer took too long");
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

} // namespace services
