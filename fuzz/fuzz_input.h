// Helpers shared by the fuzz targets: turning fuzzer bytes into UTF-16 text and reporting a
// broken property so that libFuzzer keeps the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes below 0xF0 stand for themselves (ASCII, controls, Latin-1), so commas, quotes and line
// breaks are cheap for the fuzzer to find; 0xEF ends the text, and 0xF0 and above take two more
// bytes as any code unit, surrogates included.
inline std::u16string ConsumeText(FuzzedDataProvider& input, std::size_t maxLength = 64) {
    std::u16string text;
    while (text.size() < maxLength && input.remaining_bytes() > 0) {
        const auto b = input.ConsumeIntegral<unsigned char>();
        if (b == 0xEF)
            break;
        if (b < 0xF0) {
            text.push_back(b);
        } else {
            text.push_back(input.ConsumeIntegral<char16_t>());
        }
    }
    return text;
}

// The text as it reads back from UTF-8: each unpaired surrogate written as U+FFFD.
inline std::u16string WithReplacedSurrogates(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
        } else {
            out += (c >= 0xD800 && c <= 0xDFFF) ? u'\uFFFD' : c;
        }
    }
    return out;
}

inline bool HasUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            return true;
    }
    return false;
}

// Stands in for the code page where a reader falls back to it: every byte one character, as in
// Windows-1252's Latin-1 range.
inline std::u16string Latin1(std::string_view bytes) {
    std::u16string text;
    for (char c : bytes)
        text.push_back(static_cast<unsigned char>(c));
    return text;
}

inline bool HasLineBreak(std::u16string_view text) {
    return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

// Ends the run with a message; libFuzzer saves the input that got here.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds)
        Fail(what);
}

} // namespace fuzz
