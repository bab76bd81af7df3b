/*
 * Turns events into escaped, timestamped lines and writes them through a LogFile port, rotating
 * before a line would pass the size limit. FileLog formats each line outside its mutex, then
 * checks the size, rotates and appends inside it. A process-wide atomic pointer, set and cleared
 * by ScopedCaughtErrorLog, is what CaughtErrorLog reads, with a NullLog when it is unset.
 */
#include "core/log.h"

#include "core/text.h"

#include <array>
#include <cstdio>

namespace core {

namespace {

// Writes the low digits*4 bits as upper-case hex, most significant first: 0x1A with 2 digits gives
// "1A", and any higher bits are dropped.
void AppendHex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kDigits[(value >> shift) & 0xF]);
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), valid for every 64-bit input.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Moves the count so that each year runs from March to February, putting the leap day last.
    // That is why month indices 0 to 9 map to March to December, and why the year goes up by one
    // for January and February. An era is 400 years (era * 400 below), rounded down for days
    // before the offset start.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Rounds toward negative infinity, where C++ division truncates: FloorDiv(-1, 86400000) is -1, not
// 0, so a time just before the epoch falls on the previous day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::string EscapeLogText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\') {
            out += "\\\\";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += "\\x";
            AppendHex(out, c, 2);
        } else if (c == 0x2028 || c == 0x2029) {
            out += "\\u";
            AppendHex(out, c, 4);
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out += EncodeUtf8(text.substr(i, 2));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            out += "\\u";
            AppendHex(out, c, 4);
        } else {
            out += EncodeUtf8(text.substr(i, 1));
        }
    }
    return out;
}

std::string FormatLogTime(std::int64_t unixMs) {
    // For -1 ms, days is -1 and msOfDay is 86399999, giving 1969-12-31T23:59:59.999Z. msOfDay
    // always lies in 0 to 86399999.
    const std::int64_t days = FloorDiv(unixMs, 86400000);
    const std::int64_t msOfDay = unixMs - days * 86400000;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ",
                  static_cast<long long>(year), month, day, static_cast<int>(msOfDay / 3600000),
                  static_cast<int>(msOfDay / 60000 % 60), static_cast<int>(msOfDay / 1000 % 60),
                  static_cast<int>(msOfDay % 1000));
    return text.data();
}

std::string FormatLogLine(std::int64_t unixMs, std::string_view subsystem,
                          std::u16string_view event) {
    std::string line = FormatLogTime(unixMs);
    line += ' ';
    // Subsystem names are our own words, yet they go through the same escape: one rule for
    // everything that reaches a line.
    line += EscapeLogText(AsciiToU16(subsystem));
    line += ' ';
    // If unit 999, the last one kept, is a high surrogate, keeping it would split a pair, so only
    // 999 units stay. Escaping can still widen a unit to six bytes, which keeps every line
    // bounded.
    if (event.size() > kLogEventLimitLength) {
        std::size_t kept = kLogEventLimitLength;
        if (IsHighSurrogate(event[kept - 1]))
            --kept;
        line += EscapeLogText(event.substr(0, kept));
        line += " [cut]";
    } else {
        line += EscapeLogText(event);
    }
    line += "\r\n";
    return line;
}

std::u16string DescribeWindowForLog(std::u16string_view exePath, std::int64_t handle,
                                    std::u16string_view className) {
    const std::size_t separator = exePath.find_last_of(u"\\/");
    const std::u16string_view exeName =
        separator == exePath.npos ? exePath : exePath.substr(separator + 1);
    std::u16string text(exeName.empty() ? std::u16string_view(u"(unknown program)") : exeName);
    text += u" window 0x";
    std::string hex;
    // Only the low 32 bits of the handle are shown, without leading zeros but with at least one
    // digit. 0x1A2B prints "1A2B"; 0 prints "0", because npos is capped at the last digit.
    AppendHex(hex, static_cast<std::uint32_t>(handle), 8);
    const std::size_t firstDigit = std::min(hex.find_first_not_of('0'), hex.size() - 1);
    text += AsciiToU16(std::string_view(hex).substr(firstDigit));
    if (!className.empty()) {
        text += u" class ";
        text += className;
    }
    return text;
}

void LogCurrentException(Log& log, std::string_view subsystem, std::u16string_view what) noexcept {
    try {
        std::u16string text(what);
        try {
            // Rethrowing the exception in flight is how its type is learned; with no exception in
            // flight, a bare throw terminates.
            throw;
        } catch (const std::exception& e) {
            // what() is UTF-8 for our own errors; anything else is shown as well as it reads.
            text += u": " + DecodeUtf8Leniently(e.what());
        } catch (...) {
            text += u": an error of unknown kind";
        }
        log.Write(subsystem, text);
    } catch (...) {
        // Building the text can throw, for example when memory runs out; then `what` goes out
        // alone.
        log.Write(subsystem, what);
    }
}

namespace {

NullLog nowhere;
std::atomic<Log*> caught{nullptr};

} // namespace

Log& CaughtErrorLog() noexcept {
    Log* log = caught.load(std::memory_order_acquire);
    return log != nullptr ? *log : nowhere;
}

ScopedCaughtErrorLog::ScopedCaughtErrorLog(Log& log) noexcept : log_(&log) {
    caught.store(log_, std::memory_order_release);
}

ScopedCaughtErrorLog::~ScopedCaughtErrorLog() {
    Log* expected = log_;
    // Clears only if the pointer still holds this scope's log, so a later scope that replaced it
    // keeps its own log set.
    caught.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

FileLog::FileLog(LogFile& file, WallClock nowMs, std::uint64_t limitBytes)
    : file_(file), nowMs_(std::move(nowMs)), limitBytes_(limitBytes) {}

void FileLog::Write(std::string_view subsystem, std::u16string_view event) noexcept {
    try {
        // Clock and formatting run before the lock, so other writers wait only for the file
        // operations.
        const std::string line = FormatLogLine(nowMs_(), subsystem, event);
        std::lock_guard lock(mutex_);
        try {
            // Check, rotation and append share one lock, so two threads cannot both rotate or
            // interleave. With a limit of 1048576, a file of 1048000 bytes and a 700-byte line,
            // 576 bytes remain, so the file rotates first.
            if (NeedsRotation(file_.Size(), line.size(), limitBytes_))
                file_.Rotate();
            file_.Append(line);
        } catch (...) {
            // The line is lost; a file that cannot be rotated is not written on, so that it
            // never grows past its limit.
            ++failedCount_;
        }
    } catch (...) {
        // Formatting ran out of memory, or the lock could not be had.
        ++failedCount_;
    }
}

std::uint64_t FileLog::FailedCount() const {
    return failedCount_.load();
}

} // namespace core
