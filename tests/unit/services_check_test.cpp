/*
 * Unit tests for the update check, its answer parsing and notice rules, and the feedback exchange,
 * run against scripted implementations of the client, settings and system interfaces.
 * ScriptedClient records every POST and replays a queue of answers or failures. MemorySettings
 * keeps values in a map and can be told to fail on open or write. StubSystem returns a fixed
 * machine id, OS text, locale and date. CheckFixture passes all three by reference to
 * RunUpdateCheck, so a test scripts the answers, runs the check, then inspects what was sent,
 * stored and returned. A test that reuses one fixture across runs sees the settings carry over.
 */
#include "services/feedback.h"
#include "services/service_text.h"
#include "services/update_check.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace services;

// Answers each POST from a script: an answer text, or a ServiceError.
class ScriptedClient : public ServiceClient {
public:
    // Marks a scripted attempt that throws ServiceError instead of returning an answer.
    struct Fail {};
    // Consumed front first, one entry per Post; an empty queue also throws, so scripting too few
    // answers shows up as a failed attempt.
    std::deque<std::variant<std::u16string, Fail>> script;
    // This and the next three vectors record each call's arguments in call order, so index 0 is
    // the first (secure) attempt and index 1 the retry.
    std::vector<std::u16string> urls;
    std::vector<std::vector<std::u16string>> sentFields;
    std::vector<int> timeouts;
    std::vector<int> budgets;
    // How long each attempt takes on `clock`.
    std::int64_t attemptMs = 0;
    // Simulated time, advanced by attemptMs on every Post; the PostWithFallback test reads it
    // through a lambda to measure what the first attempt used.
    std::int64_t clock = 0;

    // Records the arguments before consulting the script, so failed attempts still appear in urls,
    // which tests count to tell whether a retry happened.
    std::u16string Post(std::u16string_view url, const std::vector<std::u16string>& fields,
                        int timeoutMs, int budgetMs) override {
        urls.emplace_back(url);
        sentFields.push_back(fields);
        timeouts.push_back(timeoutMs);
        budgets.push_back(budgetMs);
        // Advanced before any throw, so a failing attempt still uses up time from the shared
        // budget.
        clock += attemptMs;
        if (script.empty())
            throw ServiceError(u"no answer scripted");
        // Copied before pop_front, since a reference to the front would dangle after the pop.
        auto next = script.front();
        script.pop_front();
        if (std::holds_alternative<Fail>(next))
            throw ServiceError(u"connection refused");
        return std::get<std::u16string>(next);
    }
};

// Settings held in a map; Read returns nullopt for absent names, which the check treats as its
// defaults; writesFail makes every Write throw and leaves the map unchanged.
class MemorySettings : public UpdateSettings {
public:
    std::map<std::u16string, std::u16string> values;
    bool openFails = false;
    bool writesFail = false;
    bool opened = false;

    void Open() override {
        if (openFails)
            throw std::runtime_error("access denied");
        opened = true;
    }
    std::optional<std::u16string> Read(std::u16string_view name) override {
        const auto found = values.find(std::u16string(name));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void Write(std::u16string_view name, std::u16string_view value) override {
        if (writesFail)
            throw std::runtime_error("write failed");
        values[std::u16string(name)] = std::u16string(value);
    }
};

// guidFails makes ReadMachineGuid throw, which the tests expect to yield an empty guid field and a
// failed run; each ShowImportant message is collected in important.
class StubSystem : public CheckerSystem {
public:
    std::u16string guid = u"{6f1c2f3e-3d2a-4e7b-9a51-0c9d6b2e8f10}";
    bool guidFails = false;
    // Day.month.year text, the same form the check writes to LastUpdateCheck and compares against
    // it.
    std::u16string today = u"15.12.2026";
    std::vector<std::u16string> important;

    std::u16string ReadMachineGuid() override {
        if (guidFails)
            throw std::runtime_error("MachineGuid is not a string");
        return guid;
    }
    std::u16string OsDescription() override {
        return u"Windows 10 (Version 10.0, Build 19045, 64-bit Edition)";
    }
    std::u16string SystemLocaleName() override { return u"de-DE"; }
    std::u16string Today() override { return today; }
    void ShowImportant(std::u16string_view message) override { important.emplace_back(message); }
};

// Builds a well-formed answer of six CRLF-ended lines: version, url, date, result, info,
// important. The defaults give an empty url, result 1 and an empty important text, so
// Answer(u"3.4") is a valid answer offering 3.4 with no address.
std::u16string Answer(std::u16string_view version, std::u16string_view url = u"",
                      std::u16string_view result = u"1", std::u16string_view important = u"") {
    return u"<version>" + std::u16string(version) + u"</version>\r\n<url>" + std::u16string(url) +
           u"</url>\r\n<date>2026-12-01</date>\r\n<result>" + std::u16string(result) +
           u"</result>\r\n<info></info>\r\n<important>" + std::u16string(important) +
           u"</important>\r\n";
}

// The identity holds the application name, running version 3.3, service host and plainHttpRetry
// set to false; Run hands every part over by reference, so state stays inspectable and persists
// between runs on one fixture.
struct CheckFixture {
    CheckerIdentity identity{u"ZELTANA - Panewright", u"3.3", u"service.panewright.example", false};
    ScriptedClient client;
    MemorySettings settings;
    StubSystem system;

    CheckerResult Run() { return RunUpdateCheck(identity, client, settings, system); }
};

// The answer must have at least four lines, must not start with the case-sensitive text ERROR, and
// must carry exactly 0 or 1 in the result tag on the fourth line; a blank, spaced or other digit
// fails.
TEST(ParseCheckAnswer, AcceptsOnlyAnAnswerWithAValidResultLine) {
    const struct {
        const char* name;
        std::u16string answer;
        bool valid;
    } cases[] = {
        {"full answer", Answer(u"3.4", u"https://x/y"), true},
        {"four lines", u"<version>3.4</version>\n<url></url>\n\n<result>0</result>", true},
        {"three lines", u"<version>3.4</version>\n<url></url>\n<result>0</result>", false},
        {"empty", u"", false},
        {"ERROR", u"ERROR: unknown application", false},
        {"ERROR before valid lines", u"ERROR" + Answer(u"3.4"), false},
        {"lower-case error is no error", u"error\n\n\n<result>1</result>", true},
        {"result 2", Answer(u"3.4", u"", u"2"), false},
        {"result empty", Answer(u"3.4", u"", u""), false},
        {"result with a space", Answer(u"3.4", u"", u" 1"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCheckAnswer(c.answer).has_value(), c.valid) << c.name;

    // The important text comes back verbatim, spaces included, while an answer with no important
    // tag line parses with important left empty (nullopt).
    const auto parsed = ParseCheckAnswer(Answer(u"3.4", u"https://x/y", u"1", u" Read me "));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, u"3.4");
    EXPECT_EQ(parsed->url, u"https://x/y");
    EXPECT_EQ(parsed->important, std::optional<std::u16string>(u" Read me "));
    EXPECT_FALSE(ParseCheckAnswer(u"<version>3.4</version>\n\n\n<result>1</result>\n\n")
                     ->important.has_value());
}

// Any version differing from the running one raises a notice, older ones included, as long as it
// reads as dot-separated signed 32-bit numbers: 2147483647 passes, 2147483648 does not, and
// letters, blanks, empty text or bare dots fail. Only showUpdate 1 gives a notice. On the same day
// as lastDate, a count after this answer of 4 still notices and 5 does not; on another day the
// count is ignored.
TEST(NoticeDue, FollowsEveryConditionOfTheDecision) {
    const std::u16string today = u"15.12.2026";
    const struct {
        const char* name;
        std::u16string server;
        std::int32_t showUpdate;
        std::u16string lastDate;
        std::int32_t countAfter;
        bool due;
    } cases[] = {
        {"newer", u"3.4", 1, u"", 1, true},
        {"same", u"3.3", 1, u"", 1, false},
        {"older raises it too", u"3.2", 1, u"", 1, true},
        {"letters", u"3.4b", 1, u"", 1, false},
        {"beyond 32 bits", u"10.0.19045.3803", 1, u"", 1, false},
        {"32-bit edge", u"2147483647", 1, u"", 1, true},
        {"one past the edge", u"2147483648", 1, u"", 1, false},
        {"signed", u"-3.4", 1, u"", 1, true},
        {"empty", u"", 1, u"", 1, false},
        {"dots only", u"..", 1, u"", 1, false},
        {"leading blank", u" 3.4", 1, u"", 1, false},
        {"notices off", u"3.4", 0, u"", 1, false},
        {"show 2: stored but no notice", u"3.4", 2, u"", 1, false},
        {"fourth answer today", u"3.4", 1, today, 4, true},
        {"fifth answer today", u"3.4", 1, today, 5, false},
        {"fifth count but another day", u"3.4", 1, u"14.12.2026", 5, true},
        {"case differs", u"3.3", 1, u"", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoticeDue(c.server, u"3.3", c.showUpdate, c.lastDate, today, c.countAfter), c.due)
            << c.name;
}

// A first run on empty settings sends one POST over https to the check path with a 10000 ms
// time-out and six fields in fixed order, then stores the date, a count of 1, the offered version
// and the address.
TEST(UpdateCheck, FirstStartSendsTheFieldsAndStoresTheAnswer) {
    CheckFixture f;
    f.client.script = {Answer(u"3.4", u"https://www.panewright.example/get")};
    const CheckerResult result = f.Run();

    ASSERT_EQ(f.client.urls.size(), 1u);
    EXPECT_EQ(f.client.urls[0], u"https://service.panewright.example/php/check2.php");
    EXPECT_EQ(f.client.timeouts[0], 10000);
    const std::vector<std::u16string> expectedFields{
        u"cmd=check",   u"appname=ZELTANA - Panewright",
        u"version=3.3", u"os=Windows 10 (Version 10.0, Build 19045, 64-bit Edition)",
        u"local=de-DE", u"guid={6f1c2f3e-3d2a-4e7b-9a51-0c9d6b2e8f10}"};
    EXPECT_EQ(f.client.sentFields[0], expectedFields);

    EXPECT_FALSE(result.CheckFailed);
    EXPECT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(result.ServerVersion, u"3.4");
    EXPECT_EQ(result.DownloadUrl, u"https://www.panewright.example/get");
    EXPECT_EQ(result.ShowUpdateValue, 1);
    EXPECT_EQ(f.settings.values[u"LastUpdateCheck"], u"15.12.2026");
    EXPECT_EQ(f.settings.values[u"LastUpdateCheckCount"], u"1");
    EXPECT_EQ(f.settings.values[u"CurrentVersion"], u"3.4");
    // CurrentURL is stored scrambled, so the comparison goes through UnscrambleText.
    EXPECT_EQ(UnscrambleText(f.settings.values[u"CurrentURL"]),
              u"https://www.panewright.example/get");
    EXPECT_FALSE(f.settings.values.contains(u"ShowUpdate")); // only the menu command writes it
    EXPECT_TRUE(f.system.important.empty());
}

// One fixture runs six times on the same day, each answer offering a newer version. Runs one to
// four notice; the fifth sends and stores but gives no notice, its count reaching 5; the sixth
// finds the count at 5, sends nothing and leaves its scripted answer unused. That is why
// CurrentVersion ends at 3.8 from the fifth run rather than 3.9.
TEST(UpdateCheck, SixStartsOnOneDay) {
    CheckFixture f;
    std::vector<bool> notices;
    for (int start = 1; start <= 6; ++start) {
        // IntToText(3 + start) gives 4 to 9, so the runs offer 3.4 up to 3.9, each newer than 3.3.
        f.client.script = {Answer(u"3." + core::IntToText(3 + start))};
        notices.push_back(f.Run().UpdateAvailable);
    }
    EXPECT_EQ(f.client.urls.size(), 5u); // nothing at all on the sixth start
    EXPECT_EQ(notices, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(f.settings.values[u"LastUpdateCheckCount"], u"5");
    EXPECT_EQ(f.settings.values[u"CurrentVersion"], u"3.8");
}

// Stored values are read with fallbacks: a stale day restarts the count at 1 even from 9, a
// non-numeric count reads as 0 and so becomes 1, and a count of 4 today becomes 5 without a
// notice. ShowUpdate 0 skips the request, 2 stores without a notice, and a non-numeric value reads
// as 1.
TEST(UpdateCheck, ReadsStoredValuesWithTheirDefaults) {
    const struct {
        const char* name;
        std::map<std::u16string, std::u16string> stored;
        bool requestSent;
        std::u16string countAfter;
        bool notice;
        std::int32_t showUpdateValue;
    } cases[] = {
        {"yesterday with count 9 starts again at 1",
         {{u"LastUpdateCheck", u"14.12.2026"}, {u"LastUpdateCheckCount", u"9"}},
         true,
         u"1",
         true,
         1},
        {"a count that is no number reads as 0",
         {{u"LastUpdateCheck", u"15.12.2026"}, {u"LastUpdateCheckCount", u"lots"}},
         true,
         u"1",
         true,
         1},
        {"today with count 4",
         {{u"LastUpdateCheck", u"15.12.2026"}, {u"LastUpdateCheckCount", u"4"}},
         true,
         u"5",
         false,
         1},
        {"ShowUpdate 0 sends nothing", {{u"ShowUpdate", u"0"}}, false, u"", false, 0},
        {"ShowUpdate 2 stores without notice", {{u"ShowUpdate", u"2"}}, true, u"1", false, 2},
        {"ShowUpdate no number reads as 1", {{u"ShowUpdate", u"on"}}, true, u"1", true, 1},
    };
    for (const auto& c : cases) {
        CheckFixture f;
        f.settings.values = c.stored;
        f.client.script = {Answer(u"3.4")};
        const CheckerResult result = f.Run();
        EXPECT_EQ(!f.client.urls.empty(), c.requestSent) << c.name;
        // With no request sent, the whole map must match what was stored, which proves the run
        // wrote nothing at all.
        if (c.requestSent)
            EXPECT_EQ(f.settings.values[u"LastUpdateCheckCount"], c.countAfter) << c.name;
        else
            EXPECT_EQ(f.settings.values, c.stored) << c.name;
        EXPECT_EQ(result.UpdateAvailable, c.notice) << c.name;
        EXPECT_EQ(result.ShowUpdateValue, c.showUpdateValue) << c.name;
    }
}

// Every failure path is expected to report CheckFailed with no notice, leave the stored values
// untouched, and still return the earlier address, read back from the scrambled CurrentURL.
TEST(UpdateCheck, InvalidAnswersAndFailuresStoreNothing) {
    // Yesterday with a count of 2 means a successful run would have rewritten both values, so map
    // equality shows that no write happened.
    const std::map<std::u16string, std::u16string> before{
        {u"LastUpdateCheck", u"14.12.2026"},
        {u"LastUpdateCheckCount", u"2"},
        {u"CurrentURL", ScrambleText(u"https://old/")}};
    const struct {
        const char* name;
        std::variant<std::u16string, ScriptedClient::Fail> answer;
    } cases[] = {
        {"ERROR", std::u16string(u"ERROR: unknown")},
        {"three lines", std::u16string(u"<version>3.4</version>\n<url></url>\n<result>1</result>")},
        {"empty", std::u16string(u"")},
        {"no answer", ScriptedClient::Fail{}},
    };
    for (const auto& c : cases) {
        CheckFixture f;
        f.settings.values = before;
        f.client.script = {c.answer};
        const CheckerResult result = f.Run();
        EXPECT_TRUE(result.CheckFailed) << c.name;
        EXPECT_FALSE(result.UpdateAvailable) << c.name;
        EXPECT_EQ(f.settings.values, before) << c.name;
        // The address kept from an earlier run is still offered.
        EXPECT_EQ(result.DownloadUrl, u"https://old/") << c.name;
        EXPECT_EQ(f.client.urls.size(), 1u) << c.name; // no plain-http retry by default
    }
}

// With plainHttpRetry set, a failed https attempt is followed by exactly one plain http attempt on
// the same path, with the same fields and time-out; without it the run stops after one attempt and
// fails.
TEST(UpdateCheck, PlainHttpRetryOnlyWhenTheBuildAsksForIt) {
    for (bool retry : {false, true}) {
        CheckFixture f;
        f.identity.plainHttpRetry = retry;
        f.client.script = {ScriptedClient::Fail{}, Answer(u"3.4")};
        const CheckerResult result = f.Run();
        ASSERT_EQ(f.client.urls.size(), retry ? 2u : 1u);
        if (retry) {
            EXPECT_EQ(f.client.urls[1], u"http://service.panewright.example/php/check2.php");
            EXPECT_EQ(f.client.sentFields[1], f.client.sentFields[0]);
            EXPECT_EQ(f.client.timeouts[1], 10000);
        }
        EXPECT_EQ(result.CheckFailed, !retry);
        EXPECT_EQ(result.UpdateAvailable, retry);
    }
}

// A machine id that cannot be read, or settings that cannot be opened, still lets the request go
// out. The run fails and stores nothing, whether the https attempt or the http retry answers; the
// two loops cover all four combinations.
TEST(UpdateCheck, AFailedSetupFailsTheRunWhicheverAttemptAnswers) {
    for (bool httpsAnswers : {true, false}) {
        for (int failing = 0; failing < 2; ++failing) {
            CheckFixture f;
            f.identity.plainHttpRetry = true;
            if (failing == 0)
                f.system.guidFails = true;
            else
                f.settings.openFails = true;
            if (httpsAnswers)
                f.client.script = {Answer(u"3.4")};
            else
                f.client.script = {ScriptedClient::Fail{}, Answer(u"3.4")};
            const CheckerResult result = f.Run();
            EXPECT_FALSE(f.client.urls.empty()); // the request is still sent
            if (failing == 0) {
                // guid is the last field sent, so back() reads it, and a failed read leaves its
                // value empty.
                EXPECT_EQ(f.client.sentFields[0].back(), u"guid=");
            }
            EXPECT_TRUE(result.CheckFailed);
            EXPECT_FALSE(result.UpdateAvailable);
            // The settings start empty, so a map still empty after a valid answer shows nothing
            // was written.
            EXPECT_TRUE(f.settings.values.empty());
        }
    }
}

// A non-blank important text is shown verbatim even with result 0 and the running version; an
// empty url tag replaces the stored address; a blank important text is not shown; and failing
// writes do not stop the notice.
TEST(UpdateCheck, ImportantMessageAndStoredAddress) {
    CheckFixture f;
    f.client.script = {Answer(u"3.3", u"", u"0", u"  Please update: security fix  ")};
    f.settings.values[u"CurrentURL"] = ScrambleText(u"https://old/");
    const CheckerResult result = f.Run();
    EXPECT_EQ(f.system.important, std::vector<std::u16string>{u"  Please update: security fix  "});
    EXPECT_FALSE(result.UpdateAvailable); // the running version
    EXPECT_EQ(result.DownloadUrl, u"");   // <url></url> replaces the stored address
    // Empty text scrambles to empty text, so the replaced address is stored as an empty value.
    EXPECT_EQ(f.settings.values[u"CurrentURL"], u"");

    CheckFixture blank;
    blank.client.script = {Answer(u"3.4", u"", u"1", u" \t ")};
    blank.Run();
    EXPECT_TRUE(blank.system.important.empty());

    CheckFixture unwritable;
    unwritable.settings.writesFail = true;
    unwritable.client.script = {Answer(u"3.4")};
    EXPECT_TRUE(unwritable.Run().UpdateAvailable); // failed writes are ignored
}

TEST(NoticeLinkAddress, OpensOnlyWebAddresses) {
    const struct {
        std::u16string downloadUrl;
        std::u16string expected;
    } cases[] = {
        {u"https://www.panewright.example/get", u"https://www.panewright.example/get"},
        {u"HTTP://mirror.example/p.zip", u"HTTP://mirror.example/p.zip"},
        {u"", u"https://www.panewright.example"},
        {u"C:\\Windows\\System32\\calc.exe", u"https://www.panewright.example"},
        {u"file:///C:/Windows/System32/calc.exe", u"https://www.panewright.example"},
        {u"\\\\host\\share\\setup.exe", u"https://www.panewright.example"},
        {u"https://", u"https://www.panewright.example"},
        {u"https:///path", u"https://www.panewright.example"},
        {u"https://a b", u"https://www.panewright.example"},
        {u"https://a\"b", u"https://www.panewright.example"},
        {u" https://a", u"https://www.panewright.example"},
        {u"ms-settings:windowsupdate", u"https://www.panewright.example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoticeLinkAddress(c.downloadUrl, u"www.panewright.example"), c.expected)
            << core::EncodeUtf8(c.downloadUrl);
}

// Starting from 11, ten calls return false and the eleventh returns true, leaving the counter at
// 0.
TEST(NoticeCountdown, ClosesOnTheEleventhTick) {
    std::int64_t countdown = 11;
    int ticks = 0;
    while (!NoticeCountdownTick(countdown))
        ++ticks;
    EXPECT_EQ(ticks + 1, 11);
    EXPECT_EQ(countdown, 0);
}

// With no choice the message is the trimmed memo alone. A like or dislike choice prefixes the
// English caption, adds the given caption in parentheses when it differs, and separates it from
// the memo with a lone CR. Only the memo's outer whitespace is trimmed.
TEST(Feedback, BuildsTheMessageAndFields) {
    const struct {
        const char* name;
        FeedbackChoice choice;
        std::u16string likeCaption;
        std::u16string dislikeCaption;
        std::u16string memo;
        std::u16string expected;
    } cases[] = {
        {"no choice", FeedbackChoice::None, u"I like it!", u"I dislike it!", u"Great tool",
         u"Great tool"},
        {"like", FeedbackChoice::Like, u"I like it!", u"I dislike it!", u"Nice",
         u"I like it!\rNice"},
        {"like translated", FeedbackChoice::Like, u"Beğendim!", u"Beğenmedim!", u"Güzel",
         u"I like it! (Beğendim!)\rGüzel"},
        {"dislike translated", FeedbackChoice::Dislike, u"Beğendim!", u"Beğenmedim!", u"x",
         u"I dislike it! (Beğenmedim!)\rx"},
        {"memo trimmed, inner lines kept", FeedbackChoice::None, u"I like it!", u"I dislike it!",
         u"\r\n  one\r\ntwo \t\r\n", u"one\r\ntwo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFeedbackMessage(c.choice, c.likeCaption, c.dislikeCaption, c.memo),
                  c.expected)
            << c.name;

    using Fields = std::vector<std::u16string>;
    // Four fields are built by default; an email field is appended, trimmed, only when the email
    // is not blank.
    EXPECT_EQ(BuildFeedbackFields(u"ZELTANA - Panewright", u"3.3", u"Great tool", u""),
              (Fields{u"cmd=feedback", u"appname=ZELTANA - Panewright", u"version=3.3",
                      u"feedback=Great tool"}));
    EXPECT_EQ(BuildFeedbackFields(u"A", u"3.3", u"m", u" a@b.cd ").back(), u"email=a@b.cd");
    EXPECT_EQ(BuildFeedbackFields(u"A", u"3.3", u"m", u" \t").size(), 4u);
}

// A blank message is reported before any email problem. The email is trimmed before the validator
// sees it, so a trailing space still matches, and a blank email skips validation.
TEST(Feedback, ChecksTheFormBeforeSending) {
    auto isValid = [](std::u16string_view email) {
        return email == u"first.last+tag@mail.example.com";
    };
    EXPECT_EQ(CheckFeedbackForm(u" \r\n\t ", u"", isValid), FeedbackProblem::EmptyMessage);
    EXPECT_EQ(CheckFeedbackForm(u"", u"bad", isValid), FeedbackProblem::EmptyMessage);
    EXPECT_EQ(CheckFeedbackForm(u"hi", u"bad", isValid), FeedbackProblem::InvalidEmail);
    EXPECT_EQ(CheckFeedbackForm(u"hi", u"first.last+tag@mail.example.com ", isValid),
              FeedbackProblem::None);
    EXPECT_EQ(CheckFeedbackForm(u"hi", u"  ", isValid), FeedbackProblem::None);
}

// Once surrounding whitespace is trimmed the answer must be exactly OK, in upper case and on a
// single line.
TEST(Feedback, AcceptsOnlyAnAnswerOfOK) {
    const struct {
        std::u16string answer;
        bool accepted;
    } cases[] = {
        {u"OK", true},          {u"OK\r\n", true}, {u"\n OK \n", true}, {u"ok", false},
        {u"OK\nthanks", false}, {u"", false},      {u"OKAY", false},    {u"ERROR: OK", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFeedbackAccepted(c.answer), c.accepted) << core::EncodeUtf8(c.answer);

    // The first scripted attempt always fails, so SendFeedback succeeds only when the retry is
    // allowed; either way it first posts over https to the feedback path with a 3000 ms time-out.
    for (bool retry : {false, true}) {
        ScriptedClient client;
        client.script = {ScriptedClient::Fail{}, std::u16string(u"OK")};
        const std::vector<std::u16string> fields{u"cmd=feedback"};
        EXPECT_EQ(SendFeedback(client, u"h", fields, retry), retry);
        EXPECT_EQ(client.urls.front(), u"https://h/php/feedback.php");
        EXPECT_EQ(client.timeouts.front(), 3000);
    }
    // When both attempts fail, SendFeedback makes two attempts and reports false rather than
    // throwing.
    ScriptedClient bothFail;
    bothFail.script = {ScriptedClient::Fail{}, ScriptedClient::Fail{}};
    EXPECT_FALSE(SendFeedback(bothFail, u"h", {u"cmd=feedback"}, true));
    EXPECT_EQ(bothFail.urls.size(), 2u);
}

// The whole exchange, both attempts included, lasts at most twice the time-out: the plain retry
// gets only what the secure attempt left of it, and is not made when nothing is left.
TEST(PostWithFallback, BothAttemptsShareTwiceTheTimeOut) {
    // With a 3000 ms time-out the budget is 6000 ms. The first attempt gets all of it and the
    // retry gets what is left, for example 6000 - 2500 = 3500; at 6000 ms or more, nothing is left
    // and no retry is made. The per-attempt time-out stays at 3000 ms throughout.
    const struct {
        bool retry;
        std::int64_t attemptMs; // how long the failing secure attempt took
        std::vector<int> budgets;
        bool answered;
    } cases[] = {
        {true, 0, {6000, 6000}, true}, {true, 2500, {6000, 3500}, true},
        {true, 5999, {6000, 1}, true}, {true, 6000, {6000}, false},
        {true, 9000, {6000}, false},   {false, 0, {6000}, false},
    };
    for (const auto& c : cases) {
        ScriptedClient client;
        client.attemptMs = c.attemptMs;
        client.script = {ScriptedClient::Fail{}, std::u16string(u"OK")};
        bool answered = false;
        // PostWithFallback throws ServiceError when no attempt answers, so answered stays false.
        try {
            answered = PostWithFallback(client, u"h", kFeedbackPath, {u"cmd=feedback"}, 3000,
                                        c.retry, [&client] { return client.clock; })
                           .answer == u"OK";
        } catch (const ServiceError&) {
        }
        EXPECT_EQ(client.budgets, c.budgets) << c.attemptMs;
        EXPECT_EQ(answered, c.answered) << c.attemptMs;
        for (int timeout : client.timeouts)
            EXPECT_EQ(timeout, 3000);
    }
}

} // namespace

namespace {

// A check that broke off says it failed and keeps the menu's check mark as the setting stands.
TEST(FailedCheck, KeepsTheStoredNotificationSetting) {
    // FailedCheck reads ShowUpdate: 0 gives 0, while 1 or an absent value gives 1. If the settings
    // cannot be opened it falls back to 1 rather than throwing.
    const struct {
        const char* name;
        std::optional<std::u16string> stored;
        bool openFails;
        std::int32_t expected;
    } cases[] = {
        {"turned off", u"0", false, 0},
        {"turned on", u"1", false, 1},
        {"never set", std::nullopt, false, 1},
        {"the key cannot be opened", u"0", true, 1},
    };
    for (const auto& c : cases) {
        MemorySettings settings;
        if (c.stored)
            settings.values[u"ShowUpdate"] = *c.stored;
        settings.openFails = c.openFails;
        const CheckerResult result = FailedCheck(settings);
        EXPECT_TRUE(result.CheckFailed) << c.name;
        EXPECT_EQ(result.ShowUpdateValue, c.expected) << c.name;
        EXPECT_FALSE(result.UpdateAvailable) << c.name;
    }
}

} // namespace
