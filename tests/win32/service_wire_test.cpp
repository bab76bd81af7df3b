// ServicePost, the update check and the feedback against the reference service over loopback.
// The ctest fixture starts the service and writes service.env into the folder named by
// PANEWRIGHT_SERVICE_TEST_DIR (a Unix path, seen here through drive Z:).
#include "core/text.h"
#include "services/feedback.h"
#include "services/http_win32.h"
#include "services/os_description_win32.h"
#include "services/registry_win32.h"
#include "services/service_text.h"
#include "services/update_check.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <string>

namespace {

using namespace services;

// found stays false when the environment variable is unset or service.env has no http_port line,
// and then every other field stays empty, so the tests skip instead of failing.
struct ServiceEnv {
    bool found = false;
    std::u16string http;      // host:port of the plain listener
    std::u16string https;     // host:port with the test CA's certificate
    std::u16string untrusted; // host:port with a certificate nobody trusts
    bool trusted = false;
    std::string whyUntrusted;
};

// Builds the value once, on the first call, through the static local's initialiser; later calls
// return that same object, so a service.env written after the first call is never seen.
const ServiceEnv& Env() {
    static const ServiceEnv env = [] {
        ServiceEnv e;
        wchar_t unixPath[1024] = {};
        if (::GetEnvironmentVariableW(L"PANEWRIGHT_SERVICE_TEST_DIR", unixPath, 1024) == 0)
            return e;
        // The Unix path is reached through drive Z: with its slashes turned round: for example
        // /tmp/svc becomes Z:\tmp\svc\service.env.
        std::wstring path = L"Z:" + std::wstring(unixPath) + L"/service.env";
        for (wchar_t& c : path)
            if (c == L'/')
                c = L'\\';
        // If the file cannot be opened, getline fails at once, values stays empty and the
        // http_port check below returns the not-found value.
        std::ifstream in(path.c_str());
        std::map<std::string, std::string> values;
        std::string line;
        while (std::getline(in, line)) {
            // Splits at the first '=', so a value may itself hold '=': "why=a=b" gives key "why"
            // and value "a=b". Lines without '=' are ignored, and a repeated key keeps its last
            // value.
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        // Only http_port decides whether the service counts as found; a missing https_port or
        // untrusted_port reads through operator[] as empty and gives "localhost:" with no port.
        if (!values.contains("http_port"))
            return e;
        e.found = true;
        // Turns a port value into a UTF-16 host: http_port=8080 gives localhost:8080.
        auto host = [&](const char* name) { return core::AsciiToU16("localhost:" + values[name]); };
        e.http = host("http_port");
        e.https = host("https_port");
        e.untrusted = host("untrusted_port");
        e.trusted = values["trusted"] == "yes";
        e.whyUntrusted = values["why"];
        return e;
    }();
    return env;
}

// Expands to an unbraced if, so it must stand as a whole statement at the top of a test body;
// GTEST_SKIP then returns from that body.
#define REQUIRE_SERVICE()                                                                          \
    if (!Env().found)                                                                              \
    GTEST_SKIP() << "the reference service is not running (run through ctest)"
// Checks for the service first, then skips with the reason service.env gave when its certificate
// authority is not trusted.
#define REQUIRE_TRUSTED_CA()                                                                       \
    REQUIRE_SERVICE();                                                                             \
    if (!Env().trusted)                                                                            \
    GTEST_SKIP() << "https tests skipped: " << Env().whyUntrusted

// The whole answer is compared byte for byte, so any change to the line ends or to the empty
// elements breaks every test that uses it.
const std::u16string kExpectedAnswer =
    u"<version>3.4</version>\r\n<url>https://www.panewright.example/download/panewright-3.4.zip"
    u"</url>\r\n<date></date>\r\n<result>1</result>\r\n<info></info>\r\n"
    u"<important></important>\r\n";

// Version 3.3 is sent, and the service answers with 3.4, so a check built from these fields finds
// a newer version.
std::vector<std::u16string> CheckFields() {
    return BuildCheckFields({u"ZELTANA - Panewright", u"3.3", u"", false}, OsDescription(),
                            u"en-US", u"guid");
}

// Counts the attempts and passes them on to WinHTTP.
class CountingClient : public ServiceClient {
public:
    // Every attempted URL is kept in order, so a test can count the attempts and see which scheme
    // each one used; the call itself goes unchanged to ServicePost.
    std::vector<std::u16string> urls;
    std::u16string Post(std::u16string_view url, const std::vector<std::u16string>& fields,
                        int timeoutMs, int budgetMs) override {
        urls.emplace_back(url);
        return ServicePost(url, fields, timeoutMs, budgetMs);
    }
};

// The form as the service stored it: "fields" lists the names received, in order.
std::map<std::string, std::string> LastFeedback() {
    // Posts no fields to the service's test endpoint with a 3000 ms time-out; the body that comes
    // back is form-encoded.
    const std::u16string body =
        ServicePost(u"http://" + Env().http + u"/test/last-feedback", {}, 3000);
    std::map<std::string, std::string> values;
    const std::string bytes = core::EncodeUtf8(body);
    // '+' becomes a space and '%' with two hex digits becomes that byte: "a%26b+c" decodes to "a&b
    // c". A '%' with fewer than two characters after it is kept as it stands.
    auto decode = [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+')
                out.push_back(' ');
            else if (s[i] == '%' && i + 2 < s.size()) {
                out.push_back(
                    static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
            } else
                out.push_back(s[i]);
        }
        return out;
    };
    // Splits the body at each '&' and each pair at its first '='; a name that appears twice keeps
    // its last value.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('&', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string pair = bytes.substr(start, end - start);
        const auto equals = pair.find('=');
        values[decode(pair.substr(0, equals))] = decode(pair.substr(equals + 1));
        // Steps past the '&'; after the last pair, end equals the size and start goes beyond it,
        // ending the loop.
        start = end + 1;
    }
    return values;
}

TEST(ServiceWire, PlainHttpGetsTheGzipAnswerDecoded) {
    REQUIRE_SERVICE();
    // The service compresses whenever the client accepts gzip; Wine's WinHTTP leaves the
    // decoding to us, so a wrong decoder gives bytes, not these lines.
    EXPECT_EQ(ServicePost(u"http://" + Env().http + u"/php/check2.php", CheckFields(), 10000),
              kExpectedAnswer);
    // Over plain http a non-success status throws ServiceError, whereas over https the body of any
    // status comes back, as the next test shows.
    EXPECT_THROW(ServicePost(u"http://" + Env().http + u"/nowhere", CheckFields(), 3000),
                 ServiceError)
        << "over plain http only a success status gives the body";
}

TEST(ServiceWire, HttpsGetsTheAnswerAndAnyStatusGivesItsBody) {
    REQUIRE_TRUSTED_CA();
    EXPECT_EQ(ServicePost(u"https://" + Env().https + u"/php/check2.php", CheckFields(), 10000),
              kExpectedAnswer);
    // An upper-case scheme is accepted, and the not-found body is returned instead of thrown.
    EXPECT_EQ(ServicePost(u"HTTPS://" + Env().https + u"/nowhere", CheckFields(), 3000),
              u"Not found\r\n");
}

TEST(ServiceWire, AnUntrustedCertificateFailsAndIsNotRetriedByDefault) {
    REQUIRE_SERVICE();
    EXPECT_THROW(
        ServicePost(u"https://" + Env().untrusted + u"/php/check2.php", CheckFields(), 3000),
        ServiceError);
    CountingClient client;
    EXPECT_THROW(PostWithFallback(client, Env().untrusted, kCheckPath, CheckFields(), 3000,
                                  PlainHttpRetryEnabled()),
                 ServiceError);
    // Two attempts (https, then plain http) only when the build enables the retry; otherwise the
    // single https attempt fails and nothing follows.
    EXPECT_EQ(client.urls.size(), PlainHttpRetryEnabled() ? 2u : 1u);
}

TEST(ServiceWire, WithTheRetryOnPlainHttpGetsTheAnswer) {
    REQUIRE_SERVICE();
    // The plain listener cannot speak TLS, so the https attempt fails and the retry answers.
    CountingClient client;
    // The https attempt on the plain listener fails, which sets httpsFailed; the retry posts to
    // the same host and port over http, and kCheckPath becomes /php/check2.php in both URLs.
    const PostResult result =
        PostWithFallback(client, Env().http, kCheckPath, CheckFields(), 3000, true);
    EXPECT_TRUE(result.httpsFailed);
    EXPECT_EQ(result.answer, kExpectedAnswer);
    ASSERT_EQ(client.urls.size(), 2u);
    EXPECT_EQ(client.urls[0], u"https://" + Env().http + u"/php/check2.php");
    EXPECT_EQ(client.urls[1], u"http://" + Env().http + u"/php/check2.php");
}

// The real machine identifier and system description, but a fixed locale and a fixed day, so all
// six runs of the check fall on the same day; ShowImportant only collects its messages.
class SystemWithFixedDay : public CheckerSystem {
public:
    std::u16string ReadMachineGuid() override { return services::ReadMachineGuid(); }
    std::u16string OsDescription() override { return services::OsDescription(); }
    std::u16string SystemLocaleName() override { return u"en-US"; }
    std::u16string Today() override { return u"12/15/2026"; }
    void ShowImportant(std::u16string_view message) override { important.emplace_back(message); }
    std::vector<std::u16string> important;
};

TEST(ServiceWire, ChecksStoreTheValuesAndTheSixthStartOfADaySendsNothing) {
    REQUIRE_SERVICE();
    // The key name holds the process id, so runs in parallel keep separate settings; the tree is
    // deleted after the loop, which uses EXPECT only so that the deletion is always reached.
    const std::wstring path =
        L"Software\\ZELTANA\\PanewrightWireTest" + std::to_wstring(::GetCurrentProcessId());
    // Over https when the test CA is trusted, else through the retry to the plain listener.
    const CheckerIdentity identity{u"ZELTANA - Panewright", u"3.3",
                                   Env().trusted ? Env().https : Env().http, !Env().trusted};
    CountingClient client;
    SystemWithFixedDay system;
    std::vector<bool> notices;
    for (int start = 1; start <= 6; ++start) {
        // A fresh settings object for each iteration, as a new program start would have, so the
        // stored count of checks carries over from one start to the next.
        RegistryUpdateSettings settings(HKEY_CURRENT_USER, path);
        const CheckerResult result = RunUpdateCheck(identity, client, settings, system);
        notices.push_back(result.UpdateAvailable);
        if (start == 1) {
            EXPECT_FALSE(result.CheckFailed);
            EXPECT_EQ(result.ServerVersion, u"3.4");
            EXPECT_EQ(result.DownloadUrl,
                      u"https://www.panewright.example/download/panewright-3.4.zip");
            RegistryUpdateSettings reader(HKEY_CURRENT_USER, path);
            reader.Open();
            EXPECT_EQ(reader.Read(u"LastUpdateCheck"),
                      std::optional<std::u16string>(u"12/15/2026"));
            EXPECT_EQ(reader.Read(u"LastUpdateCheckCount"), std::optional<std::u16string>(u"1"));
            EXPECT_EQ(reader.Read(u"CurrentVersion"), std::optional<std::u16string>(u"3.4"));
            EXPECT_EQ(UnscrambleText(reader.Read(u"CurrentURL").value_or(u"")),
                      u"https://www.panewright.example/download/panewright-3.4.zip");
        }
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    // Five checks post and the sixth sends nothing: 5 URLs over https, or 10 with the retry
    // (https, then http, for each check).
    const std::size_t attemptsPerCheck = Env().trusted ? 1 : 2;
    EXPECT_EQ(client.urls.size(), 5 * attemptsPerCheck) << "nothing at all on the sixth start";
    // The fifth start still posts, as counted above, but gives no notice; only the first four do.
    EXPECT_EQ(notices, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_TRUE(system.important.empty());
}

TEST(ServiceWire, FeedbackArrivesWithTheExactFields) {
    REQUIRE_SERVICE();
    const std::u16string host = Env().trusted ? Env().https : Env().http;
    const bool retry = !Env().trusted;
    const std::u16string message = BuildFeedbackMessage(
        FeedbackChoice::Like, u"Beğendim!", u"Beğenmedim!", u"  a & b = c + d\r\nsecond line  ");
    // A new client for each send; the temporary behind the dereference lives until the end of the
    // whole expression, which covers the call.
    ASSERT_TRUE(SendFeedback(*std::make_unique<CountingClient>(), host,
                             BuildFeedbackFields(u"ZELTANA - Panewright", u"3.3", message, u""),
                             retry));
    auto stored = LastFeedback();
    // Names in the order the service received them; with an empty e-mail no email field is sent.
    EXPECT_EQ(stored["fields"], "cmd,appname,version,feedback");
    EXPECT_EQ(stored["appname"], "ZELTANA - Panewright");
    EXPECT_EQ(stored["version"], "3.3");
    // The user's text is trimmed and joined to the choice's text with a "\r", and its '&', '=' and
    // '+' arrive intact.
    EXPECT_EQ(stored["feedback"], "I like it! (Beğendim!)\ra & b = c + d\r\nsecond line");
    EXPECT_FALSE(stored.contains("email"));

    ASSERT_TRUE(SendFeedback(
        *std::make_unique<CountingClient>(), host,
        BuildFeedbackFields(u"ZELTANA - Panewright", u"3.3", u"Great tool", u" a+b@c.de "), retry));
    stored = LastFeedback();
    EXPECT_EQ(stored["fields"], "cmd,appname,version,feedback,email");
    EXPECT_EQ(stored["email"], "a+b@c.de");

    // An empty message is refused by the service: a failure, not a success.
    EXPECT_FALSE(SendFeedback(*std::make_unique<CountingClient>(), host,
                              BuildFeedbackFields(u"A", u"3.3", u"", u""), retry));
}

} // namespace
