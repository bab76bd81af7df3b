// What travels in the body of a service request and its answer: the form that is sent, and the
// decoding of what comes back (content encoding and character set).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// No answer of the service comes near this; a larger body (also once decompressed) is cut off
// and the request fails rather than pass on part of an answer.
inline constexpr std::size_t kAnswerLimitSize = 1024 * 1024;

// Each field is a line "name=value", split at its first "="; a line without one is a name
// with an empty value. The pairs are serialised as the HTML standard's urlencoded serializer
// does from UTF-8: bytes outside *-._ and ASCII letters and digits become %XX, a space becomes
// "+", and an unpaired surrogate becomes U+FFFD first.
std::string EncodeFormBody(const std::vector<std::u16string>& fields);

// The code page named by the charset parameter of a Content-Type value; UTF-8 (65001) when
// there is none or it is not one we know.
std::uint32_t AnswerCodePage(std::u16string_view contentType);

enum class GunzipStatus { Ok, Corrupt, TooLarge };

struct GunzipResult {
    GunzipStatus status = GunzipStatus::Corrupt;
    std::string bytes;
};

// Decompresses a gzip body (one or more members), never producing more than limitSize bytes.
GunzipResult Gunzip(std::string_view compressed, std::size_t limitSize = kAnswerLimitSize);

} // namespace services
