// The diagnostics log: text from outside never adds a line, times read as UTC, and the two
// files stay within their limit however the lines fall.
#include "core/log.h"
#include "core/text.h"
#include "fake/memory_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Overlapping matches count too, since each search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(LogEscape, WritesEveryLineBreakingOrControlCharacterAsAnEscape) {
    const struct {
        std::u16string given;
        std::string expected;
    } cases[] = {
        {u"", ""},
        {u"plain words", "plain words"},
        {u"a\r\nb", "a\\x0D\\x0Ab"},
        {u"a\rb\nc", "a\\x0Db\\x0Ac"},
        {std::u16string(u"a\0b", 3), "a\\x00b"},
        {u"tab\there", "tab\\x09here"},
        {u"\x1b[31mred", "\\x1B[31mred"},
        {u"del\x7f", "del\\x7F"},
        {u"next\x85line", "next\\x85line"}, // C1 "next line"
        {u"\x9f", "\\x9F"},                 // last C1 control
        {u"\xa0", "\xC2\xA0"},              // no-break space is text
        {u"line\u2028sep\u2029", "line\\u2028sep\\u2029"},
        {u"back\\slash", "back\\\\slash"},
        {u"\\x0A", "\\\\x0A"}, // an escape in the text cannot pass for ours
        {u"caf\u00e9 \u65e5\u672c", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"}, // a pair is one character
        {u"x\xd800y", "x\\uD800y"},          // lone high surrogate
        {u"x\xdc00", "x\\uDC00"},            // lone low surrogate
        {u"\xd800", "\\uD800"},              // high surrogate at the end
        {u"\xdc00\xd800", "\\uDC00\\uD800"}, // a pair in the wrong order
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::EscapeLogText(c.given), c.expected) << core::EncodeUtf8(c.given);
}

TEST(LogLine, HasOneLineEndAndValidUtf8WhateverTheEventHolds) {
    // Each event tries another way to end or forge a line: bare CR or LF, many of them, NULs
    // between them, the Unicode separators and C1 next line, vertical tab and form feed, and
    // breaks around lone surrogates.
    const std::u16string hostile[] = {
        u"\r\n2026-01-01T00:00:00.000Z rules forged line",
        u"\n\n\n",
        u"\r",
        std::u16string(3000, u'\n'),
        std::u16string(u"\0\r\0\n", 4),
        u"\u2028\u2029\x85\x0b\x0c",
        u"\xd800\r\xdfff\n",
    };
    for (const std::u16string& event : hostile) {
        const std::string line = core::FormatLogLine(0, "rules", event);
        // Exactly one CR and one LF, both at the end, so every break inside the event must have
        // been escaped.
        EXPECT_EQ(CountOf(line, "\r"), 1u) << line;
        EXPECT_EQ(CountOf(line, "\n"), 1u) << line;
        EXPECT_TRUE(line.ends_with("\r\n")) << line;
        EXPECT_TRUE(core::DecodeUtf8(line).has_value()) << line;
    }
}

TEST(LogLine, ReadsTimeSubsystemAndEvent) {
    // The line reads: time, a space, the subsystem, a space, the event, then CRLF.
    EXPECT_EQ(core::FormatLogLine(1797567769123, "hotkeys", u"moved notepad.exe"),
              "2026-12-18T04:22:49.123Z hotkeys moved notepad.exe\r\n");
}

TEST(LogLine, CutsALongEventWithAMarkAndNeverSplitsAPair) {
    // The event runs 500 characters past the limit.
    const std::u16string longEvent(core::kLogEventLimitLength + 500, u'a');
    const std::string line = core::FormatLogLine(0, "x", longEvent);
    // Only the limit's worth of characters survives, followed by the mark.
    EXPECT_EQ(CountOf(line, "a"), core::kLogEventLimitLength);
    EXPECT_TRUE(line.ends_with(" [cut]\r\n")) << line;

    // A pair that straddles the limit goes whole.
    std::u16string straddling(core::kLogEventLimitLength - 1, u'b');
    // limit − 1 characters leave room for a single code unit, so keeping the pair would split it
    // at the limit. The line must hold no escaped lone high surrogate, stay valid UTF-8 and still
    // be marked as cut.
    straddling += u"\U0001F600tail";
    const std::string cut = core::FormatLogLine(0, "x", straddling);
    EXPECT_EQ(cut.find("\\uD83D"), std::string::npos) << cut;
    EXPECT_TRUE(core::DecodeUtf8(cut).has_value());
    EXPECT_TRUE(cut.ends_with(" [cut]\r\n"));

    // An event of exactly the limit is not cut.
    const std::u16string exact(core::kLogEventLimitLength, u'c');
    EXPECT_EQ(core::FormatLogLine(0, "x", exact).find("[cut]"), std::string::npos);
}

// -1 must land on the last millisecond of the day before, so negative times round down, not toward
// zero. 86399999 is one millisecond short of a day's 86,400,000.
TEST(LogTime, IsUtcWithMillisecondsAcrossTheEdges) {
    const struct {
        std::int64_t unixMs;
        const char* expected;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {1797567769123, "2026-12-18T04:22:49.123Z"},
        {1709251199999, "2024-02-29T23:59:59.999Z"}, // leap day, last millisecond
        {951868800000, "2000-03-01T00:00:00.000Z"},  // after the 400-year leap day
        {86399999, "1970-01-01T23:59:59.999Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::FormatLogTime(c.unixMs), c.expected) << c.unixMs;
}

// A rotation happens only when the file already holds something and the line would take it past
// the limit; a total equal to the limit still fits.
TEST(LogRotation, StartsANewFileOnlyWhenTheLineWouldPassTheLimit) {
    const struct {
        std::uint64_t fileBytes;
        std::uint64_t lineBytes;
        std::uint64_t limitBytes;
        bool expected;
    } cases[] = {
        {0, 50, 100, false},  // an empty file takes any line
        {0, 500, 100, false}, // even one longer than the limit: a rotation would not help
        {50, 50, 100, false}, // exactly at the limit
        {51, 50, 100, true},  // one byte over
        {100, 1, 100, true},  // a full file
        {150, 1, 100, true},  // a file already over (written by an older run)
        {UINT64_MAX, 1, 100, true},
        {1, UINT64_MAX, UINT64_MAX, true},
        {1, UINT64_MAX - 1, UINT64_MAX, false},
    };
    // 1 plus UINT64_MAX does not fit in 64 bits, yet the answer must be true, so the check cannot
    // rest on a sum that wraps; one byte less lands exactly on the limit.
    for (const auto& c : cases)
        EXPECT_EQ(core::NeedsRotation(c.fileBytes, c.lineBytes, c.limitBytes), c.expected)
            << c.fileBytes << " + " << c.lineBytes << " / " << c.limitBytes;
}

// Each line here is 24 (time) + 1 + 4 ("test") + 1 + 10 (event) + 2 = 42 bytes.
std::u16string Event(int n) {
    std::u16string text = core::IntToText(n);
    return std::u16string(10 - text.size(), u'0') + text;
}

TEST(FileLog, RotatesAtTheSizeLimitAndKeepsEveryLineWhole) {
    fake::MemoryLogFile file;
    std::int64_t now = 0;
    // The clock gives 0, 1, 2 and so on, one step each time it is read; the limit of 100 bytes
    // leaves room for two lines.
    core::FileLog log(
        file, [&] { return now++; }, 100);
    log.Write("test", Event(1));
    log.Write("test", Event(2));
    EXPECT_EQ(file.current.size(), 84u);
    EXPECT_EQ(file.rotationCount, 0);

    log.Write("test", Event(3)); // 126 bytes would pass 100
    EXPECT_EQ(file.rotationCount, 1);
    EXPECT_EQ(CountOf(file.older, "\r\n"), 2u);
    EXPECT_NE(file.older.find("0000000002\r\n"), std::string::npos);
    EXPECT_EQ(file.current.size(), 42u);
    EXPECT_NE(file.current.find("0000000003\r\n"), std::string::npos);

    for (int n = 4; n <= 50; ++n) {
        log.Write("test", Event(n));
        EXPECT_LE(file.current.size(), 100u);
        EXPECT_LE(file.older.size(), 100u);
    }
    // Only the newest lines are kept (two a file: 47 and 48, then 49 and 50), all whole.
    EXPECT_EQ(file.current.find("0000000049\r\n"), 30u);
    EXPECT_NE(file.current.find("0000000050\r\n"), std::string::npos);
    EXPECT_EQ(file.older.find("0000000047\r\n"), 30u);
    EXPECT_NE(file.older.find("0000000048\r\n"), std::string::npos);
    EXPECT_EQ(file.older.find("0000000046"), std::string::npos);
    EXPECT_EQ(file.current.size() % 42, 0u);
    EXPECT_EQ(file.older.size() % 42, 0u);
    EXPECT_EQ(log.FailedCount(), 0u);
}

TEST(FileLog, ALineLargerThanTheLimitGoesIntoAFileOfItsOwn) {
    fake::MemoryLogFile file;
    core::FileLog log(
        file, [] { return 0; }, 60);
    log.Write("test", Event(1));
    log.Write("test", std::u16string(100, u'z'));
    EXPECT_EQ(file.rotationCount, 1);
    EXPECT_NE(file.current.find(std::string(100, 'z')), std::string::npos);
    log.Write("test", Event(2));
    EXPECT_EQ(file.rotationCount, 2);
    EXPECT_EQ(file.current.size(), 42u);
}

TEST(FileLog, AFailingFileLosesTheLineButNeverThrowsOrGrowsPastTheLimit) {
    fake::MemoryLogFile file;
    core::FileLog log(
        file, [] { return 0; }, 100);
    log.Write("test", Event(1));
    log.Write("test", Event(2));

    file.failRotate = true;
    log.Write("test", Event(3));
    EXPECT_EQ(file.current.size(), 84u);
    EXPECT_EQ(log.FailedCount(), 1u);

    file.failRotate = false;
    file.failAppend = true;
    // A failing append also costs only its own line.
    log.Write("test", Event(4));
    EXPECT_EQ(log.FailedCount(), 2u);

    file.failAppend = false;
    // Once the file works again, writing resumes with no further failure counted.
    log.Write("test", Event(5));
    EXPECT_EQ(log.FailedCount(), 2u);
    EXPECT_NE(file.current.find("0000000005\r\n"), std::string::npos);
}

TEST(FileLog, AClockThatThrowsCostsTheLineOnly) {
    fake::MemoryLogFile file;
    bool fail = true;
    // No limit is passed here, so the default applies. The first Write loses its line to the
    // throwing clock and returns normally, since an escaping exception would fail the test.
    core::FileLog log(file, [&]() -> std::int64_t {
        if (fail)
            throw std::runtime_error("no time");
        return 0;
    });
    log.Write("test", u"lost");
    EXPECT_EQ(log.FailedCount(), 1u);
    EXPECT_TRUE(file.current.empty());
    fail = false;
    log.Write("test", u"kept");
    EXPECT_NE(file.current.find("kept"), std::string::npos);
}

// Only the file name after the last backslash or slash is kept, so folder names never reach the
// log, and a path ending in a separator counts as no program. The handle is written as 32 bits in
// upper-case hex, and the class is added only when it is not empty.
TEST(LogWindowName, NamesProgramFileHandleAndClassNeverMore) {
    const struct {
        std::u16string exe;
        std::int64_t handle;
        std::u16string className;
        std::u16string expected;
    } cases[] = {
        {u"notepad.exe", 0x1A2B, u"Notepad", u"notepad.exe window 0x1A2B class Notepad"},
        {u"", 0x10, u"", u"(unknown program) window 0x10"},
        {u"a.exe", 0, u"C", u"a.exe window 0x0 class C"},
        {u"a.exe", -2, u"", u"a.exe window 0xFFFFFFFE"}, // sign-extended handles read as 32 bits
        {u"a.exe", 0x7FFFFFFF, u"", u"a.exe window 0x7FFFFFFF"},
        {u"C:\\Users\\alice\\Tools\\b.exe", 0x20, u"W", u"b.exe window 0x20 class W"},
        {u"Z:/tmp/alice/c.exe", 0x20, u"", u"c.exe window 0x20"},
        {u"C:\\Users\\alice\\", 0x20, u"", u"(unknown program) window 0x20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::DescribeWindowForLog(c.exe, c.handle, c.className), c.expected);
}

// The line holds the subsystem, the given text, a colon and the exception's message with log
// escaping. An invalid UTF-8 byte in the message is replaced, and an exception that is not a
// std::exception, such as an int, gets a fixed text. It is called from inside a catch block, where
// the current exception is set.
TEST(LogCaughtError, NamesWhatFailedAndWhyForEveryKindOfException) {
    const struct {
        std::function<void()> raise;
        std::string expected;
    } cases[] = {
        {[] { throw std::runtime_error("C:\\x.csv: access denied"); },
         "events a sink failed: C:\\\\x.csv: access denied\r\n"},
        {[] { throw std::runtime_error("line\r\nforged"); },
         "events a sink failed: line\\x0D\\x0Aforged\r\n"},
        {[] { throw std::runtime_error("caf\xC3\xA9 \xFF"); },
         "events a sink failed: caf\xC3\xA9 \xEF\xBF\xBD\r\n"},
        {[] { throw 42; }, "events a sink failed: an error of unknown kind\r\n"},
    };
    for (const auto& c : cases) {
        fake::MemoryLog log;
        try {
            c.raise();
        } catch (...) {
            core::LogCurrentException(log, "events", u"a sink failed");
        }
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].ends_with(c.expected)) << log.lines[0];
    }
}

// Each scope sets where caught errors go. Ending the latest scope sets none rather than restoring
// the one before, and a scope that ends out of order leaves the latest in place.
TEST(LogCaughtError, GoesToTheLatestLogSetUntilItsScopeEndsAndNeverToAnEndedOne) {
    fake::MemoryLog first, second;
    core::CaughtErrorLog().Write("x", u"before"); // nowhere, and no failure
    {
        core::ScopedCaughtErrorLog setFirst(first);
        core::CaughtErrorLog().Write("x", u"one");
        {
            core::ScopedCaughtErrorLog setSecond(second);
            core::CaughtErrorLog().Write("x", u"two");
        }
        core::CaughtErrorLog().Write("x", u"three"); // the latest ended: nowhere
    }
    // Ended out of order: the first's end leaves the second in place.
    auto third = std::make_unique<fake::MemoryLog>();
    auto setThird = std::make_unique<core::ScopedCaughtErrorLog>(*third);
    {
        core::ScopedCaughtErrorLog setFirst(first);
        // third's scope and its log both end while first is the latest, so four still goes to
        // first.
        setThird.reset();
        third.reset();
        core::CaughtErrorLog().Write("x", u"four");
    }
    core::CaughtErrorLog().Write("x", u"after");
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_TRUE(first.lines[0].ends_with(" one\r\n"));
    EXPECT_TRUE(first.lines[1].ends_with(" four\r\n"));
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_TRUE(second.lines[0].ends_with(" two\r\n"));
}

} // namespace
