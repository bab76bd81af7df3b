// The reference service on its own: its formats, its store, and live listeners on loopback,
// tried as slow, broken and hostile clients would try them.
#include "service.h"

#include <httplib.h>
#include <sqlite3.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

// POSIX leaves environ for the program to declare; it is handed to posix_spawn so that the service
// process runs with this test's environment.
extern char** environ;

namespace {

using refservice::Fields;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The content type each httplib post below sends, the one a browser uses for a form.
constexpr const char* kForm = "application/x-www-form-urlencoded";

// A '+' decodes to a space and %XX to its byte, and only a literal '&' or '=' splits, so escaped
// ones stay inside the value; the round trip through EncodeForm must give back the same fields,
// line break, '&' and '+' included.
TEST(ReferenceService, ReadsFormsAsBrowsersSendThem) {
    EXPECT_EQ(refservice::ParseForm("cmd=feedback&feedback=a%26b%3Dc%2Bd+e&email="),
              (Fields{{"cmd", "feedback"}, {"feedback", "a&b=c+d e"}, {"email", ""}}));
    // A broken escape such as %zz stays as written, the empty pair between two '&' gives no field,
    // and a name with no '=' gets an empty value.
    EXPECT_EQ(refservice::ParseForm("x=%C3%BC%zz&&y"), (Fields{{"x", "ü%zz"}, {"y", ""}}));
    const Fields fields{{"feedback", "I like it!\rNice & more"}, {"email", "a+b@c.de"}};
    EXPECT_EQ(refservice::ParseForm(refservice::EncodeForm(fields)), fields);
}

// A form of many fields, or one whose text would not read back the same everywhere, is refused
// as a whole.
TEST(ReferenceService, ReadsOnlyShortFormsOfCleanText) {
    // Builds a body of exactly `count` fields: fieldsOf(3) is "cmd=feedback&a&a", one named field
    // followed by count - 1 bare names.
    auto fieldsOf = [](std::size_t count) {
        std::string body = "cmd=feedback";
        for (std::size_t i = 1; i < count; ++i)
            body += "&a";
        return body;
    };
    using refservice::FormProblem;
    struct Case {
        const char* name;
        std::string body;
        FormProblem problem;
    };
    // Valid UTF-8 of every length up to the highest code point passes, as do tab, CR and LF; other
    // control bytes, cut or overlong sequences, surrogates, Latin-1 and bytes past the Unicode
    // range are NotText, and only a count above kMaxFormFields is TooManyFields.
    const Case cases[] = {
        {"a check", "cmd=check&version=3.3&os=Windows+10", FormProblem::None},
        {"tab, CR and LF", "feedback=a%09b%0D%0Ac", FormProblem::None},
        {"two, three and four bytes", "feedback=%C3%BC%E5%96%9C%F0%9F%98%80", FormProblem::None},
        {"the highest code point", "feedback=%F4%8F%BF%BF", FormProblem::None},
        {"no-break space", "feedback=%C2%A0", FormProblem::None},
        {"fields at the limit", fieldsOf(refservice::kMaxFormFields), FormProblem::None},
        {"empty pairs do not count", fieldsOf(refservice::kMaxFormFields) + "&&&&",
         FormProblem::None},
        {"one field too many", fieldsOf(refservice::kMaxFormFields + 1),
         FormProblem::TooManyFields},
        {"sixty thousand fields", fieldsOf(60000), FormProblem::TooManyFields},
        {"NUL", "feedback=a%00b", FormProblem::NotText},
        {"NUL in a name", "a%00=b", FormProblem::NotText},
        {"escape", "feedback=%1B%5B2J", FormProblem::NotText},
        {"DEL", "feedback=%7F", FormProblem::NotText},
        {"C1 control", "feedback=%C2%9B", FormProblem::NotText},
        {"lone continuation byte", "feedback=%80", FormProblem::NotText},
        {"raw invalid byte", "feedback=\xFF", FormProblem::NotText},
        {"cut sequence", "feedback=%E5%96", FormProblem::NotText},
        {"cut sequence before more", "feedback=%E5%96x", FormProblem::NotText},
        {"overlong slash", "feedback=%C0%AF", FormProblem::NotText},
        {"overlong three bytes", "feedback=%E0%80%AF", FormProblem::NotText},
        {"surrogate", "feedback=%ED%A0%80", FormProblem::NotText},
        {"past U+10FFFF", "feedback=%F4%90%80%80", FormProblem::NotText},
        {"Latin-1", "feedback=caf%E9", FormProblem::NotText},
    };
    for (const Case& c : cases) {
        // The field put in beforehand shows that ReadForm replaces what it is given: after success
        // the list equals ParseForm's, after a refusal it is empty, never a mix with the old
        // contents.
        Fields fields{{"left", "over"}};
        EXPECT_EQ(refservice::ReadForm(c.body, fields), c.problem) << c.name;
        const Fields expected =
            c.problem == FormProblem::None ? refservice::ParseForm(c.body) : Fields{};
        EXPECT_EQ(fields, expected) << c.name;
    }
}

TEST(ReferenceService, AnswersTheCheckWithSixTaggedLines) {
    refservice::Config config;
    config.version = "3.4";
    config.url = "https://www.panewright.example/get";
    config.important = "Read me";
    // Six tag lines in a fixed order, each ending in CRLF; result is 1 because the client's 3.3
    // differs from the configured 3.4, and date and info stay empty as nothing set them.
    EXPECT_EQ(refservice::CheckAnswer(config, "3.3"),
              "<version>3.4</version>\r\n<url>https://www.panewright.example/get</url>\r\n"
              "<date></date>\r\n<result>1</result>\r\n<info></info>\r\n"
              "<important>Read me</important>\r\n");
    // A client already on the configured version gets result 0.
    EXPECT_NE(refservice::CheckAnswer(config, "3.4").find("<result>0</result>"), std::string::npos);
}

TEST(ReferenceService, ReadsItsConfiguration) {
    // Spaces around '=' are allowed, a line may end in CRLF and '#' starts a comment;
    // request_timeout is given in seconds and kept in ms, so 4 becomes 4000.
    const auto config = refservice::ParseConfig(
        "# comment\nversion = 3.5\r\nurl=https://x/\nhttp_port = -1\nhttps_port=0\n"
        "test_readback = on\nrequest_timeout = 4\nmax_connections = 50\n");
    EXPECT_EQ(config.version, "3.5");
    EXPECT_EQ(config.url, "https://x/");
    EXPECT_EQ(config.httpPort, -1);
    EXPECT_EQ(config.httpsPort, 0);
    EXPECT_TRUE(config.testReadback);
    EXPECT_EQ(config.requestTimeoutMs, 4000);
    EXPECT_EQ(config.maxConnections, 50);
    // An empty text yields the defaults, which later tests read back through refservice::Config{}
    // instead of repeating them.
    const refservice::Config defaults = refservice::ParseConfig("");
    EXPECT_EQ(defaults.requestTimeoutMs, 10000);
    EXPECT_EQ(defaults.maxConnections, 1024);
    EXPECT_EQ(defaults.maxConnectionsPerAddress, 32);
    EXPECT_EQ(defaults.feedbackPerMinute, 5);
    EXPECT_EQ(defaults.maxDatabaseMiB, 1024);
    const auto limits = refservice::ParseConfig(
        "max_connections_per_address = 4\nfeedback_per_minute = 2\nmax_database_size = 16\n");
    EXPECT_EQ(limits.maxConnectionsPerAddress, 4);
    EXPECT_EQ(limits.feedbackPerMinute, 2);
    EXPECT_EQ(limits.maxDatabaseMiB, 16);
    // An unknown key, a port above 65535, a line with no '=', a zero or negative limit, or a
    // number with a unit suffix each make ParseConfig throw.
    for (const char* bad :
         {"colour = blue\n", "http_port = 99999\n", "just words\n", "request_timeout = 0\n",
          "request_timeout = 2s\n", "max_connections = -5\n", "max_connections_per_address = 0\n",
          "feedback_per_minute = 0\n", "max_database_size = 0\n", "max_database_size = 1G\n"})
        EXPECT_THROW(refservice::ParseConfig(bad), std::runtime_error) << bad;
}

TEST(ReferenceService, CountsAClientByItsAddressOrItsIpv6Network) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // IPv4 addresses match only when equal, IPv6 addresses match when their first 64 bits agree,
    // an IPv4-mapped IPv6 address matches its plain IPv4 form, and a text that is no address
    // matches the same text but not another.
    const Case cases[] = {
        {"203.0.113.7", "203.0.113.7", true},
        {"203.0.113.7", "203.0.113.8", false},
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"::ffff:203.0.113.7", "203.0.113.7", true},
        {"::ffff:203.0.113.7", "::ffff:203.0.113.8", false},
        // Eight bytes of a network against four of an IPv4 address: never the same.
        {"cb00:7107::", "203.0.113.7", false},
        {"::1", "127.0.0.1", false},
        {"not an address", "not an address", true},
        {"not an address", "-", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refservice::ClientKey(c.a) == refservice::ClientKey(c.b), c.same)
            << c.a << " / " << c.b;
}

// Steps at given times against one table: each row is (key, time, the wait it is answered).
TEST(ReferenceService, LimitsEachKeyToItsCountInAWindow) {
    // waitMs is what Admit returns: 0 when the call is admitted, otherwise the ms left until the
    // key's window ends.
    struct Step {
        const char* key;
        std::int64_t nowMs;
        std::int64_t waitMs;
    };
    struct Case {
        const char* name;
        std::size_t maxKeys;
        std::vector<Step> steps;
        std::size_t keysAfter;
    };
    // With two calls per 60000 ms, the first case admits at 0 and 10, answers 60000 - 20 = 59980
    // at 20, answers 1 at 59999, and admits at 60000 in a new window. In the second, b's window
    // starts at 5, so its third call at 8 waits 60005 - 8 = 59997. In the third, the windows from
    // 0 and 1 have ended by 70000. In the fourth, c's arrival at 2 evicts a (oldest, from 0), a's
    // return at 3 evicts b (from 1), and c's third call at 5 waits 60002 - 5 = 59997.
    const Case cases[] = {
        {"two a minute, then a wait until the window ends",
         100,
         {{"a", 0, 0}, {"a", 10, 0}, {"a", 20, 59980}, {"a", 59999, 1}, {"a", 60000, 0}},
         1},
        {"each key has its own window",
         100,
         {{"a", 0, 0}, {"a", 0, 0}, {"b", 5, 0}, {"a", 6, 59994}, {"b", 7, 0}, {"b", 8, 59997}},
         2},
        {"ended windows leave the table", 100, {{"a", 0, 0}, {"b", 1, 0}, {"c", 70000, 0}}, 1},
        {"a full table drops the oldest window",
         2,
         {{"a", 0, 0},
          {"a", 0, 0},
          {"b", 1, 0},
          {"c", 2, 0},
          {"a", 3, 0},
          {"c", 4, 0},
          {"c", 5, 59997}},
         2},
    };
    for (const Case& c : cases) {
        // At most two admissions per key in each 60000 ms window, and at most maxKeys keys held at
        // once.
        refservice::RateLimit limit(2, 60000, c.maxKeys);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(limit.Admit(step.key, step.nowMs), step.waitMs) << c.name << ", step " << i;
            // The bound must hold after every single step, not only once the case is over.
            EXPECT_LE(limit.KeyCount(), c.maxKeys) << c.name;
        }
        EXPECT_EQ(limit.KeyCount(), c.keysAfter) << c.name;
    }
    // A client of many addresses keeps the table at its bound.
    refservice::RateLimit limit(5, 60000, 1000);
    // 100000 distinct keys arrive within 10 s (time i / 10 runs from 0 to 9999 ms), so no window
    // ends and only eviction keeps the table at 1000.
    for (int i = 0; i < 100000; ++i)
        limit.Admit("address " + std::to_string(i), i / 10);
    EXPECT_EQ(limit.KeyCount(), 1000u);
}

TEST(ReferenceService, StoresFeedbackWithTheFieldsAsReceived) {
    // ":memory:" gives SQLite a private in-memory database, so nothing is left on disk.
    refservice::FeedbackStore store(":memory:");
    EXPECT_TRUE(store.Last().empty());
    store.Add({{"cmd", "feedback"}, {"appname", "A"}, {"version", "3.3"}, {"feedback", "hi"}});
    // Last() leaves out cmd's value and puts first a "fields" entry naming every field sent, cmd
    // included, in the order received; the other values follow in that order.
    EXPECT_EQ(store.Last(), (Fields{{"fields", "cmd,appname,version,feedback"},
                                    {"appname", "A"},
                                    {"version", "3.3"},
                                    {"feedback", "hi"}}));
    store.Add({{"cmd", "feedback"}, {"feedback", "x"}, {"email", "a@b.cd"}});
    // The email of the second post comes back as the last pair.
    EXPECT_EQ(store.Last().back(), (std::pair<std::string, std::string>{"email", "a@b.cd"}));
}

TEST(ReferenceService, LogsNoFormContentAndNoForgedLine) {
    // The duration is written with one decimal: 1.25 gives "1.2ms", 0 gives "0.0ms" and 3 gives
    // "3.0ms".
    EXPECT_EQ(
        refservice::AccessLogLine("T", "127.0.0.1", "POST", "/php/feedback.php", 200, 2, 1.25),
        "T 127.0.0.1 POST /php/feedback.php 200 2 1.2ms\n");
    // The query goes; bytes that could end a line or fake a field are escaped.
    EXPECT_EQ(
        refservice::AccessLogLine("T", "::1", "GET", "/a b\n\x01%?email=me@x.org", 404, 11, 0),
        "T ::1 GET /a%20b%0A%01%25 404 11 0.0ms\n");
    // An empty method or path is written as "-", so each line keeps the same number of
    // space-separated fields.
    EXPECT_EQ(refservice::AccessLogLine("T", "-", "", "", 400, 0, 3), "T - - - 400 0 3.0ms\n");
    const std::string longPath = "/" + std::string(5000, 'a');
    // A path of 5001 bytes is cut so that the whole line stays under 300 bytes.
    EXPECT_LT(refservice::AccessLogLine("T", "c", "GET", longPath, 404, 0, 0).size(), 300u);
}

// ---------------------------------------------------------------------------------------------
// Live listeners.

std::string TempPath(const std::string& name) {
    // googletest's TempDir, to which the name is appended as is; tests keep their files apart by
    // the names they pass.
    return ::testing::TempDir() + name;
}

// Looks again until `done` holds or `timeout` has passed; returns `done()`. What the tests wait
// for (a file another process writes) sends no signal, so it is looked at every few ms.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        // 10 ms between looks bounds both the delay after the condition holds and the cost of
        // looking.
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// Waits for the ports file a listener writes once it listens and returns the port it names
// (http_port or https_port); 0 when none came in time.
int WaitForPort(const std::string& portsFile, const std::string& name = "http_port") {
    int port = 0;
    WaitUntil(
        [&] {
            // The file is opened again on each look, as it may not exist yet when the loop starts.
            std::ifstream in(portsFile);
            std::string line;
            // Every line is read, and the last one with the wanted name sets port.
            while (std::getline(in, line))
                if (line.rfind(name + "=", 0) == 0)
                    port = std::stoi(line.substr(name.size() + 1));
            return port != 0;
        },
        std::chrono::seconds(10));
    // 0 when no matching line appeared within the 10 s.
    return port;
}

// Starts a listener on a free loopback port for plain http in this process and returns the
// port, 0 when it did not start. The listener runs until the process ends, so its configuration
// must outlive the test: it is never freed.
int StartService(const std::string& name, const std::string& database,
                 const std::function<void(refservice::Config&)>& adjust = {},
                 refservice::NowMs nowMs = {}) {
    refservice::Config& config = *new refservice::Config;
    config.version = "3.4";
    // -1 asks for a port of the system's choosing, named later in the ports file; 0 leaves https
    // off, as the TLS test sets it to -1 to get an https listener.
    config.httpPort = -1;
    config.httpsPort = 0;
    config.database = database;
    // Turns on /test/last-feedback, through which several tests read stored feedback back.
    config.testReadback = true;
    config.portsFile = TempPath(name + "-ports.txt");
    // A ports file left from an earlier run would otherwise be read as this listener's port before
    // it listens.
    std::remove(config.portsFile.c_str());
    // adjust runs last, so it can change any setting above, the ports file included.
    if (adjust)
        adjust(config);
    // The thread holds a reference to the heap Config and a copy of nowMs; it is detached because
    // the listener never returns.
    std::thread server([&config, nowMs] { refservice::Run(config, nowMs); });
    server.detach();
    // Only the http port is waited for here; a caller that wants https waits on the same file for
    // https_port.
    return WaitForPort(config.portsFile);
}

std::string FreshDatabase(const std::string& name) {
    const std::string path = TempPath(name + ".sqlite");
    // Removes the database with the -wal and -shm files SQLite may keep beside it, so each run
    // starts from an empty store.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    return path;
}

// The service program as its own process, so that its memory is its own; its standard output
// goes to a file.
class ServiceProcess {
public:
    // settings: more configuration lines, each ending in a line break.
    explicit ServiceProcess(const std::string& name, const std::string& settings = "")
        : database_(FreshDatabase(name)), log_(TempPath(name + ".log")) {
        const std::string portsFile = TempPath(name + "-ports.txt");
        const std::string configFile = TempPath(name + ".conf");
        std::remove(portsFile.c_str());
        // The child listens on the default loopback address only; the test's own settings are
        // written after these lines.
        std::ofstream(configFile) << "version = 3.4\nbind = 127.0.0.1\nhttp_port = -1\n"
                                     "https_port = 0\ndatabase = "
                                  << database_ << "\nports_file = " << portsFile << "\n"
                                  << settings;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's descriptor 1 is opened on the log, created or emptied and readable only by
        // its owner; 2 is then made a copy of it, so both streams land in one file.
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = PANEWRIGHT_SERVICE_BINARY;
        char* argv[] = {program.data(), const_cast<char*>(configFile.c_str()), nullptr};
        // On a failed spawn pid_ is 0 and port_ stays 0, so the destructor kills nothing and the
        // caller's check of port() fails.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // Only waited for when a child exists, so a failed spawn does not spend 10 s on the ports
        // file.
        if (pid_ != 0)
            port_ = WaitForPort(portsFile);
    }
    ~ServiceProcess() {
        if (pid_ != 0) {
            // SIGKILL cannot be caught, so the child ends even if it hangs; waitpid then reaps it
            // so that no zombie is left.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same pid a second time.
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    const std::string& database() const { return database_; }
    const std::string& log() const { return log_; }

    // The process's peak resident memory so far, in KiB; -1 when unknown.
    long PeakKiB() const {
        // Linux's per-process status file; VmHWM is the high-water mark of resident memory, so it
        // never falls, and the difference between two reads is the most extra memory held in
        // between.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6));
        // -1 when the file cannot be read or has no such line.
        return -1;
    }

private:
    std::string database_;
    std::string log_;
    pid_t pid_ = 0;
    int port_ = 0;
};

long CountRows(const std::string& database) {
    sqlite3* db = nullptr;
    // Stays -1 for a database that cannot be opened or has no feedback table, so a test expecting
    // 0 rows fails on either.
    long count = -1;
    if (sqlite3_open(database.c_str(), &db) == SQLITE_OK) {
        // Waits up to 5 s while the service holds its write lock instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM feedback", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        // sqlite3_finalize accepts a null statement, so this runs whether or not prepare
        // succeeded.
        sqlite3_finalize(statement);
    }
    // Closed even after a failed open, as sqlite3_open can hand back a handle that must still be
    // released.
    sqlite3_close(db);
    return count;
}

// A raw loopback connection, for requests no ordinary client would send.
class RawConnection {
public:
    // from: the loopback address to connect from (all of 127.0.0.0/8 is this machine).
    explicit RawConnection(int port, const char* from = "127.0.0.1")
        : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        // Binding the source address before connecting lets a test choose which loopback address
        // the service sees as its client.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd_);
            fd_ = -1;
            // A failed bind or connect leaves fd_ at -1, which connected() reports.
            return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // The destination is always the default loopback address, whatever address the connection
        // comes from.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        // Non-blocking only after connect, so the connect itself completes first; every later send
        // and receive returns at once.
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~RawConnection() {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool closed() const { return closed_; }
    const std::string& received() const { return received_; }

    // Sends what it can without waiting; false once the peer refuses more.
    bool SendSome(std::string_view bytes, std::size_t& sent) {
        // MSG_NOSIGNAL makes a send on a connection the peer has closed fail with an error instead
        // of raising SIGPIPE, which would end the test process.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        // sent adds up across calls, so a caller passes the rest of its bytes as substr(sent).
        sent += static_cast<std::size_t>(n);
        return true;
    }

    // Reads what has arrived; notes when the peer has closed.
    void Receive() {
        char buffer[4096];
        for (;;) {
            // Reads until nothing is left, since one poll wake-up can cover several reads on a
            // non-blocking socket.
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                received_.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // 0 is the peer's orderly close; any error other than "nothing yet" is taken as a
            // close too, which ends Exchange's loop.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                closed_ = true;
            return;
        }
    }

    // Sends request until the peer answers or has taken all of it, as an ordinary client does,
    // and reads until the peer closes or the deadline passes; returns what came back.
    std::string Exchange(std::string_view request, milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        std::size_t sent = 0;
        // While sending, poll also waits for room to write.
        bool sending = true;
        // Ends at the peer's close or the deadline, so a service that never closes costs the full
        // timeout and yields what arrived so far.
        while (!closed_ && Clock::now() < deadline) {
            pollfd p{fd_, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            // The 50 ms poll keeps the deadline looked at even when nothing happens.
            poll(&p, 1, 50);
            if (p.revents & (POLLIN | POLLHUP | POLLERR))
                Receive();
            if (sending && (p.revents & POLLOUT))
                sending = SendSome(request.substr(sent), sent) && sent < request.size();
            // A service that answers before it has all of the request, as a refusal of a head or a
            // body does, gets nothing more.
            if (sending && !received_.empty())
                sending = false;
            // Half-closes once: the service sees the end of input while this side still reads its
            // answer, and finished_ keeps shutdown from running again.
            if (!sending && !finished_) {
                shutdown(fd_, SHUT_WR);
                finished_ = true;
            }
        }
        return received_;
    }

    int fd() const { return fd_; }

private:
    int fd_;
    bool closed_ = false;
    bool finished_ = false;
    std::string received_;
};

// The status line must start with "HTTP/1.1 " (9 bytes) and the three digits after it are the
// status: "HTTP/1.1 404 Not Found" gives 404, and an empty answer, from a connection closed
// unanswered, gives 0.
int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12)
        return 0;
    return std::stoi(answer.substr(9, 3));
}

// Everything after the first blank line; on a connection kept open this includes any later
// answers, which the HEAD test relies on.
std::string BodyOf(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

// Connection: close makes the service close after its answer, which Exchange takes as the end;
// extraHeaders goes in as is, so each of its lines must end in CRLF.
std::string Post(std::string_view path, std::string_view body, std::string_view extraHeaders = "") {
    return "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
           std::string(extraHeaders) +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

TEST(ReferenceService, ServesOverLoopbackWithGzip) {
    const int port = StartService("refservice", ":memory:");
    ASSERT_NE(port, 0);
    // A local Config holding the service's version, only to compute the expected check answer.
    refservice::Config config;
    config.version = "3.4";

    httplib::Client client("127.0.0.1", port);
    // Decompression off, so the raw body shows whether the service compressed it.
    client.set_decompress(false);
    const httplib::Headers gzip{{"Accept-Encoding", "gzip"}};
    auto check = client.Post("/php/check2.php", gzip, "cmd=check&version=3.3", kForm);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
    EXPECT_EQ(check->get_header_value("Content-Encoding"), "gzip");
    // A gzip stream begins with the bytes 1F 8B.
    EXPECT_EQ(check->body.substr(0, 2), std::string("\x1F\x8B"));
    // q=0 rules gzip out, so the answer comes uncompressed although gzip is named.
    auto refusedGzip = client.Post("/php/check2.php", {{"Accept-Encoding", "gzip;q=0"}},
                                   "cmd=check&version=3.3", kForm);
    ASSERT_TRUE(refusedGzip);
    EXPECT_EQ(refusedGzip->body, refservice::CheckAnswer(config, "3.3"));

    // Whatever encoding comes back, the body httplib hands over after decompressing must equal the
    // plain answer.
    client.set_decompress(true);
    auto plainCheck = client.Post("/php/check2.php", "cmd=check&version=3.3", kForm);
    ASSERT_TRUE(plainCheck);
    EXPECT_EQ(plainCheck->body, refservice::CheckAnswer(config, "3.3"));

    auto feedback = client.Post("/php/feedback.php",
                                "cmd=feedback&appname=A&version=3.3&feedback=Great+tool", kForm);
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->body, "OK");
    // A feedback with an empty text is refused with a body that starts with ERROR.
    auto empty = client.Post("/php/feedback.php", "cmd=feedback&feedback=", kForm);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->body.rfind("ERROR", 0), 0u);
    // Served because StartService turns on testReadback; the first pair is the list of field
    // names.
    auto last = client.Post("/test/last-feedback", "", kForm);
    ASSERT_TRUE(last);
    EXPECT_EQ(refservice::ParseForm(last->body).front().second, "cmd,appname,version,feedback");
}

// Each refusal says what it refuses, and a request no limit touches is still served.
TEST(ReferenceService, AnswersEachErrorWithItsOwnText) {
    const int port = StartService("refservice-errors", ":memory:");
    ASSERT_NE(port, 0);
    const std::string check = "cmd=check&version=3.3";
    std::string manyLines;
    // kMaxHeaderLines + 1 lines (i runs from 0 to the limit inclusive), on top of the head's Host,
    // Connection and content lines, so the count is over the limit however the service counts
    // them.
    for (int i = 0; i <= static_cast<int>(refservice::kMaxHeaderLines); ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // Each case is one request on a fresh connection; the last, which names the identity encoding,
    // must be served, so that coding is not refused as gzip is.
    const Case cases[] = {
        {"unknown path", Post("/nowhere?email=a@b.cd", check), 404},
        {"not a POST", "GET /php/check2.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"not HTTP", "\x16\x03\x01\x02garbage\r\n\r\n", 400},
        {"body over the limit",
         Post("/php/feedback.php", std::string(refservice::kMaxBodyBytes + 1, 'a')), 413},
        {"gzip body", Post("/php/feedback.php", "x", "Content-Encoding: gzip\r\n"), 415},
        {"one field over the head limit",
         Post("/php/check2.php", check,
              "X-Big: " + std::string(refservice::kMaxHeadBytes, 'b') + "\r\n"),
         431},
        {"one field line too many", Post("/php/check2.php", check, manyLines), 431},
        {"a check", Post("/php/check2.php", check, "Content-Encoding: identity\r\n"), 200},
    };
    for (const Case& c : cases) {
        RawConnection connection(port);
        ASSERT_TRUE(connection.connected());
        const std::string answer = connection.Exchange(c.request, milliseconds(10000));
        EXPECT_EQ(StatusOf(answer), c.status) << c.name << ": " << answer.substr(0, 200);
        // Every refusal's body is its status text followed by CRLF.
        if (c.status != 200) {
            EXPECT_EQ(BodyOf(answer), std::string(refservice::StatusText(c.status)) + "\r\n")
                << c.name;
        }
        // Each connection must end closed, the non-HTTP one included, which asked for no close.
        EXPECT_TRUE(connection.closed()) << c.name;
    }
    std::set<std::string_view> texts;
    // Ten statuses, among them 408, 429, 500 and 503 that these cases do not reach, must map to
    // ten distinct texts.
    for (int status : {400, 404, 405, 408, 413, 415, 429, 431, 500, 503})
        texts.insert(refservice::StatusText(status));
    EXPECT_EQ(texts.size(), 10u) << "two statuses share a text";
}

// Only text that reads back the same in any client is stored; what was stored reads back as
// it was sent.
TEST(ReferenceService, StoresOnlyCleanText) {
    const std::string database = FreshDatabase("refservice-text");
    const int port = StartService("refservice-text", database);
    ASSERT_NE(port, 0);
    struct Case {
        const char* name;
        std::string body;
        int status;
        const char* text;
    };
    const std::string clean = "cmd=feedback&appname=A&version=3.3&feedback=";
    const Case cases[] = {
        {"NUL", clean + "before%00after", 400, "ERROR: not text\r\n"},
        {"invalid UTF-8", clean + "caf%E9", 400, "ERROR: not text\r\n"},
        {"escape sequence", clean + "%1B%5D0%3Bowned%07", 400, "ERROR: not text\r\n"},
        {"NUL in the application's name", "cmd=feedback&appname=A%00&feedback=x", 400,
         "ERROR: not text\r\n"},
        {"a check with invalid UTF-8", "cmd=check&version=3.%FF", 400, "ERROR: not text\r\n"},
        {"lines, tabs and three bytes", clean + "a%09b%0D%0A%E5%96%9C", 200, "OK"},
    };
    for (const Case& c : cases) {
        // Bodies starting with cmd=check go to the check path, all others to feedback.
        const std::string path =
            c.body.rfind("cmd=check", 0) == 0 ? "/php/check2.php" : "/php/feedback.php";
        RawConnection connection(port);
        ASSERT_TRUE(connection.connected());
        const std::string answer = connection.Exchange(Post(path, c.body), milliseconds(10000));
        EXPECT_EQ(StatusOf(answer), c.status) << c.name;
        EXPECT_EQ(BodyOf(answer), c.text) << c.name;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT received, fields, appname, version, feedback, email"
                                 " FROM feedback",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    std::vector<std::string> feedback;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Each of the six columns is read as a blob with its byte count, so a NUL inside a value
        // would be kept and caught rather than end the string early.
        for (int i = 0; i < 6; ++i) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, i));
            const std::string value(text ? text : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
            // Every column, the time received and the list of field names included, must be clean
            // text.
            EXPECT_TRUE(refservice::IsCleanText(value)) << "column " << i << ": " << value;
        }
        // Column 4 is feedback in the SELECT above.
        feedback.emplace_back(static_cast<const char*>(sqlite3_column_blob(statement, 4)),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, 4)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // Only the last case was stored, and its text comes back byte for byte: tab, CR LF and one
    // three-byte character.
    EXPECT_EQ(feedback, std::vector<std::string>{"a\tb\r\n\xE5\x96\x9C"});
}

// Many tiny fields cost many times the body's size once parsed: a form of 60,000 of them is
// refused before it is held anywhere, however many come at once.
TEST(ReferenceService, RefusesAFormOfSixtyThousandFields) {
    ServiceProcess service("refservice-fields");
    ASSERT_NE(service.port(), 0);
    std::string body = "cmd=feedback&feedback=x";
    for (int i = 0; i < 60000; ++i)
        body += "&a";
    // 23 bytes of named fields plus 60000 times "&a" make 120023 bytes, under the body limit, so
    // only the field count can refuse it.
    ASSERT_LT(body.size(), refservice::kMaxBodyBytes);
    // The baseline is the peak so far, taken once the service listens, so growth counts only what
    // these posts add.
    const long before = service.PeakKiB();
    ASSERT_GT(before, 0);
    constexpr int kConnections = 16;
    constexpr int kPosts = 25;
    std::vector<std::thread> posters;
    // One map per thread, reached by its number, so threads never write the same map; status 0
    // counts posts that got no answer.
    std::vector<std::map<int, int>> statuses(kConnections);
    for (int c = 0; c < kConnections; ++c) {
        posters.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", service.port());
            // Kept-alive connections carry all 25 posts each, so up to 16 posts are in the service
            // at once.
            client.set_keep_alive(true);
            client.set_read_timeout(30);
            for (int i = 0; i < kPosts; ++i) {
                auto answer = client.Post("/php/feedback.php", body, kForm);
                ++statuses[static_cast<std::size_t>(c)][answer ? answer->status : 0];
                if (answer && answer->status == 400) {
                    EXPECT_EQ(answer->body, "ERROR: too many fields\r\n");
                }
            }
        });
    }
    for (auto& poster : posters)
        poster.join();
    const long growthKiB = service.PeakKiB() - before;
    std::printf("[ measured ] peak memory growth under %d posts of 60,000 fields over %d"
                " connections: %ld KiB\n",
                kConnections * kPosts, kConnections, growthKiB);
    std::map<int, int> all;
    for (const auto& counted : statuses)
        for (const auto& [status, count] : counted)
            all[status] += count;
    // All 400 posts must be refused as too many fields; any other status, or no answer, shows in
    // the map.
    EXPECT_EQ(all, (std::map<int, int>{{400, kConnections * kPosts}}));
    // Growth must stay under 16 MiB across all 400 posts.
    EXPECT_LT(growthKiB, 16 * 1024);
    // Nothing refused may reach the store.
    EXPECT_EQ(CountRows(service.database()), 0);
}

// A body of zeros made 256 MiB by inflating: the service refuses it without inflating it.
std::string GzipBomb(std::size_t inflatedBytes) {
    z_stream z{};
    // Level 9, windowBits 15 + 16 for a gzip wrapper rather than zlib's own, and memLevel 9.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char chunk[1 << 16];
    // Feeds 1 MiB of zeros per round, so 256 MiB takes 256 rounds; an inflatedBytes that is not a
    // whole number of MiB rounds up to the next MiB.
    for (std::size_t fed = 0; fed < inflatedBytes; fed += zeros.size()) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        // Only the last round finishes the stream, so deflate sees one continuous input.
        const int flush = fed + zeros.size() >= inflatedBytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            deflate(&z, flush);
            out.append(chunk, sizeof chunk - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

TEST(ReferenceService, RefusesACompressedBodyWithoutInflatingIt) {
    ServiceProcess service("refservice-bomb");
    ASSERT_NE(service.port(), 0);
    const std::string bomb = GzipBomb(std::size_t{256} << 20);
    const std::string body = "cmd=feedback&feedback=" + bomb;
    const long before = service.PeakKiB();
    ASSERT_GT(before, 0);
    // Every case, upper-case, other codings and a list naming gzip beside identity must each get
    // 415.
    for (const char* encoding : {"gzip", "GZIP", "deflate", "br", "gzip, identity"}) {
        RawConnection connection(service.port());
        ASSERT_TRUE(connection.connected());
        const std::string answer = connection.Exchange(
            Post("/php/feedback.php", body, "Content-Encoding: " + std::string(encoding) + "\r\n"),
            milliseconds(10000));
        EXPECT_EQ(StatusOf(answer), 415) << encoding;
    }
    const long growthKiB = service.PeakKiB() - before;
    std::printf("[ measured ] peak memory growth under a %zu-byte gzip bomb: %ld KiB\n",
                bomb.size(), growthKiB);
    // Growth must stay under 50 MiB, less than a fifth of what inflating the body would need.
    EXPECT_LT(growthKiB, 50 * 1024);
    EXPECT_EQ(CountRows(service.database()), 0);
}

// A body whose framing the service cannot read must not be read as the next request: here the
// "body" is a whole feedback post, which would be stored.
TEST(ReferenceService, RefusesATransferEncodingThatDoesNotEndInChunked) {
    const std::string database = FreshDatabase("refservice-te");
    const int port = StartService("refservice-te", database);
    ASSERT_NE(port, 0);
    // A whole request posing as the body: its Content-Length of 30 is the byte count of
    // cmd=feedback&feedback=smuggled.
    const std::string hidden =
        "POST /php/feedback.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 30\r\n\r\n"
        "cmd=feedback&feedback=smuggled";
    // Values whose last coding is not exactly chunked, or that only contain the word.
    for (const char* encoding : {"xchunked", "chunked, identity", "gzip", "chunkedx"}) {
        RawConnection connection(port);
        ASSERT_TRUE(connection.connected());
        const std::string answer = connection.Exchange(
            "POST /php/feedback.php HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: " +
                std::string(encoding) + "\r\n\r\n" + hidden,
            milliseconds(10000));
        EXPECT_EQ(StatusOf(answer), 400) << encoding << ": " << answer.substr(0, 200);
        EXPECT_EQ(BodyOf(answer), "Bad request\r\n") << encoding;
        EXPECT_TRUE(connection.closed()) << encoding;
    }
    // The same post, framed as the service reads it, is stored: the refusals were not a store
    // that fails.
    RawConnection framed(port);
    ASSERT_TRUE(framed.connected());
    // 1e is hex for 30: the same body as one chunk, followed by the 0 chunk that ends the body.
    EXPECT_EQ(StatusOf(framed.Exchange(
                  "POST /php/feedback.php HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: "
                  "chunked\r\nConnection: close\r\n\r\n1e\r\ncmd=feedback&feedback=smuggled"
                  "\r\n0\r\n\r\n",
                  milliseconds(10000))),
              200);
    // One row, the framed post's; none came from the four refused requests.
    EXPECT_EQ(CountRows(database), 1);
}

// A HEAD answer has a head only; a body after it would be read as the start of the next answer
// on a kept-open connection.
TEST(ReferenceService, AnswersHeadWithoutABody) {
    const int port = StartService("refservice-head", ":memory:");
    ASSERT_NE(port, 0);
    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c :
         {Case{"/php/check2.php", 405}, Case{"/php/feedback.php", 405}, Case{"/nowhere", 404}}) {
        RawConnection connection(port);
        ASSERT_TRUE(connection.connected());
        // The HEAD request asks for no close, so a check follows on the same connection, and the
        // check's status line must come right after the first answer's blank line.
        const std::string answer =
            connection.Exchange("HEAD " + std::string(c.path) + " HTTP/1.1\r\nHost: x\r\n\r\n" +
                                    Post("/php/check2.php", "cmd=check&version=3.3"),
                                milliseconds(10000));
        EXPECT_EQ(StatusOf(answer), c.status) << c.path << ": " << answer.substr(0, 300);
        const std::string next = BodyOf(answer);
        EXPECT_EQ(StatusOf(next), 200) << c.path << ": " << answer.substr(0, 300);
    }
}

// A chunk-size line or a trailer is part of no limit of its own: what bounds it is the most one
// request may hold, after which the service refuses it, with its memory bounded, and goes on.
TEST(ReferenceService, RefusesAChunkLineOrTrailerThatNeverEnds) {
    ServiceProcess service("refservice-endless");
    ASSERT_NE(service.port(), 0);
    const long before = service.PeakKiB();
    ASSERT_GT(before, 0);
    // 128 MiB per request; Exchange stops sending once an answer arrives.
    constexpr std::size_t kSent = std::size_t{128} << 20;
    const std::string head = "POST /php/feedback.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string opening;
    };
    // Each opening stops inside a line the filler then lengthens: an extension's value, the digits
    // of a chunk size, a trailer's value.
    const Case cases[] = {
        {"chunk extension", head + "1;a="},
        {"chunk size", head + "0000"},
        {"trailer field", head + "1\r\na\r\n0\r\nX-Trailer: "},
    };
    for (const Case& c : cases) {
        std::string request = c.opening;
        // Filling with '0' after a size of zeros keeps it a valid, ever longer number; the other
        // openings are followed by 'a'.
        request.resize(kSent, c.opening.back() == '0' ? '0' : 'a');
        RawConnection connection(service.port());
        ASSERT_TRUE(connection.connected());
        const std::string answer = connection.Exchange(request, milliseconds(30000));
        EXPECT_EQ(StatusOf(answer), 400) << c.name << ": " << answer.substr(0, 200);
        EXPECT_TRUE(connection.closed()) << c.name;
    }
    const long growthKiB = service.PeakKiB() - before;
    std::printf("[ measured ] peak memory growth under chunk lines and trailers of up to %zu MiB:"
                " %ld KiB\n",
                kSent >> 20, growthKiB);
    // Growth must stay under 24 MiB, less than a fifth of the 128 MiB sent each time.
    EXPECT_LT(growthKiB, 24 * 1024);
    RawConnection check(service.port());
    ASSERT_TRUE(check.connected());
    EXPECT_EQ(StatusOf(check.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                      milliseconds(10000))),
              200);
    // None of the three refused requests stored anything.
    EXPECT_EQ(CountRows(service.database()), 0);
}

// A request whose handling fails gets 500, and the failure stays with that request.
TEST(ReferenceService, AnswersAFailingRequestWith500AndGoesOn) {
    const std::string database = FreshDatabase("refservice-throws");
    const int port = StartService("refservice-throws", database);
    ASSERT_NE(port, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    // Reading back from a table that is gone throws inside the handler.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE feedback", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Three rounds, each followed by a check that must still get 200, so a 500 does not stop later
    // requests.
    for (int i = 0; i < 3; ++i) {
        RawConnection failing(port);
        ASSERT_TRUE(failing.connected());
        const std::string answer =
            failing.Exchange(Post("/test/last-feedback", ""), milliseconds(10000));
        EXPECT_EQ(StatusOf(answer), 500) << answer.substr(0, 200);
        EXPECT_EQ(BodyOf(answer), "Internal error\r\n");
        RawConnection check(port);
        ASSERT_TRUE(check.connected());
        EXPECT_EQ(StatusOf(check.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                          milliseconds(10000))),
                  200);
    }
}

TEST(ReferenceService, RefusesAHeadOfAHundredThousandLines) {
    const int port = StartService("refservice-lines", ":memory:");
    ASSERT_NE(port, 0);
    std::string head = "POST /php/check2.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // 100,000 field lines of about 17 bytes each come to about 1.7 MB of head.
    for (int i = 0; i < 100000; ++i)
        head += "X-Line-" + std::to_string(i) + ": v\r\n";
    // 21 is the length of cmd=check&version=3.3.
    head += "Content-Length: 21\r\n\r\ncmd=check&version=3.3";
    RawConnection connection(port);
    ASSERT_TRUE(connection.connected());
    const auto started = Clock::now();
    const std::string answer = connection.Exchange(head, milliseconds(10000));
    EXPECT_EQ(StatusOf(answer), 431) << answer.substr(0, 200);
    EXPECT_TRUE(connection.closed());
    // The refusal must come within 5 s of the first byte sent.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

// Connections that send their head a byte at a time get one deadline for the whole request, and
// hold no thread meanwhile: update checks are answered as if they were not there.
struct TrickleFigures {
    // The longest single check, in ms.
    double slowestCheckMs = 0;
    // The checks completed.
    int checks = 0;
    // The slow connections opened, the first ones and each reopening after a cut.
    int trickleConnections = 0;
    // The longest life of a slow connection the service cut, from its opening to the close being
    // noticed, which can be up to 100 ms late at the loop's pace.
    double longestTrickleMs = 0;
};

// Opens connections that send opening and then a byte every 100 ms, each again once the
// service has cut it, while check runs over and over.
TrickleFigures TrickleWhileChecking(int port, std::string_view opening, int connections,
                                    milliseconds duration, const std::function<bool()>& check) {
    TrickleFigures figures;
    // Stops the checker once the slow connections' duration is over.
    std::atomic<bool> done{false};
    // The load's pace: a check every 50 ms, a byte on each slow connection every 100 ms.
    std::thread checker([&] {
        // sleep_until on a fixed schedule keeps a check every 50 ms; after a slow check the next
        // ones start at once to catch up.
        for (auto next = Clock::now(); !done; next += milliseconds(50)) {
            std::this_thread::sleep_until(next);
            const auto started = Clock::now();
            EXPECT_TRUE(check());
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            // Only this thread writes the check figures, and the caller reads them after join.
            figures.slowestCheckMs = std::max(figures.slowestCheckMs, ms);
            ++figures.checks;
        }
    });
    struct Slow {
        std::unique_ptr<RawConnection> connection;
        Clock::time_point opened;
    };
    // One slot per connection; an empty slot is opened on the round it is found empty.
    std::vector<Slow> slow(static_cast<std::size_t>(connections));
    const auto end = Clock::now() + duration;
    for (auto next = Clock::now(); next < end; next += milliseconds(100)) {
        std::this_thread::sleep_until(next);
        for (Slow& s : slow) {
            // A connection the service closed is timed and dropped, then opened again in the same
            // round below.
            if (s.connection && s.connection->closed()) {
                figures.longestTrickleMs = std::max(
                    figures.longestTrickleMs,
                    std::chrono::duration<double, std::milli>(Clock::now() - s.opened).count());
                s.connection.reset();
            }
            std::size_t sent = 0;
            if (!s.connection) {
                s.connection = std::make_unique<RawConnection>(port);
                s.opened = Clock::now();
                ++figures.trickleConnections;
                s.connection->SendSome(opening, sent);
            } else {
                // An open connection gets one more byte and then reads, which is how its close is
                // noticed on a later round.
                s.connection->SendSome("a", sent);
                s.connection->Receive();
            }
        }
    }
    done = true;
    checker.join();
    return figures;
}

bool CheckAnswered(httplib::ClientImpl& client) {
    // 5 s limits, so a service that stalls makes the check fail instead of hanging the checker
    // thread.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    refservice::Config config;
    config.version = "3.4";
    auto answer = client.Post("/php/check2.php", "cmd=check&version=3.3", kForm);
    // Counts only when the body equals the expected answer to a 3.3 client.
    return answer && answer->body == refservice::CheckAnswer(config, "3.3");
}

// A certificate for loopback made for the test; empty when openssl could not make one.
std::pair<std::string, std::string> TestCertificate() {
    const std::string cert = TempPath("refservice-cert.pem");
    const std::string key = TempPath("refservice-key.pem");
    // A self-signed P-256 certificate for localhost, valid for one day, its key unencrypted
    // (-nodes) so the service can load it; openssl's output is discarded.
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                                " -nodes -days 1 -subj /CN=localhost -keyout '" +
                                key + "' -out '" + cert + "' >/dev/null 2>&1";
    // Any failure, openssl missing included, returns the empty pair the caller checks.
    if (system(command.c_str()) != 0)
        return {};
    return {cert, key};
}

// Checks stay quick, and every slow connection is cut at the deadline though it never stopped
// sending (a time-out per read would never fire) and is held no longer.
void ExpectTrickleHeldOff(const std::string& name, int connections, milliseconds duration,
                          int deadlineMs, bool overTls) {
    std::pair<std::string, std::string> certificate;
    if (overTls) {
        certificate = TestCertificate();
        ASSERT_FALSE(certificate.first.empty()) << "openssl made no certificate";
    }
    // port is the http one StartService waits for; over TLS it is replaced by the https port
    // below.
    int port = StartService(name, ":memory:", [&](refservice::Config& c) {
        c.requestTimeoutMs = deadlineMs;
        // Every slow connection comes from loopback: the deadline is under test here, not the
        // limit per client.
        c.maxConnectionsPerAddress = c.maxConnections;
        if (overTls) {
            c.httpsPort = -1;
            c.cert = certificate.first;
            c.key = certificate.second;
        }
    });
    ASSERT_NE(port, 0);
    TrickleFigures figures;
    if (overTls) {
        // The https listener names its port in the same ports file.
        port = WaitForPort(TempPath(name + "-ports.txt"), "https_port");
        ASSERT_NE(port, 0);
        // The start of a ClientHello record whose rest never comes.
        figures = TrickleWhileChecking(port, "\x16\x03\x01\x02", connections, duration, [port] {
            httplib::SSLClient client("127.0.0.1", port);
            client.enable_server_certificate_verification(false);
            return CheckAnswered(client);
        });
    } else {
        figures = TrickleWhileChecking(
            port, "POST /php/check2.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", connections,
            duration, [port] {
                httplib::ClientImpl client("127.0.0.1", port);
                return CheckAnswered(client);
            });
    }
    std::printf("[ measured ] %d checks under %d trickling connections%s: slowest %.1f ms;"
                " longest trickle %.0f ms\n",
                figures.checks, figures.trickleConnections, overTls ? " over TLS" : "",
                figures.slowestCheckMs, figures.longestTrickleMs);
    // At least 10 checks, each under a second; twice as many opens as slots, so on average each
    // slot was cut at least once; the longest life between 200 ms before and 1500 ms after the
    // deadline, for 2000 ms between 1800 and 3500 ms.
    EXPECT_GE(figures.checks, 10);
    EXPECT_LT(figures.slowestCheckMs, 1000);
    EXPECT_GE(figures.trickleConnections, 2 * connections);
    EXPECT_GE(figures.longestTrickleMs, deadlineMs - 200);
    EXPECT_LT(figures.longestTrickleMs, deadlineMs + 1500);
}

// Twenty seconds against the shipped deadline, so that each slow connection meets it twice.
TEST(ReferenceService, KeepsAnsweringWhileAHundredConnectionsTrickle) {
    // The deadline is read from a default Config, so the test follows whatever value is shipped.
    ExpectTrickleHeldOff("refservice-trickle", 100, milliseconds(20000),
                         refservice::Config{}.requestTimeoutMs, false);
}

// The handshake counts into the deadline. Fewer here: each check is a full handshake, which the
// loaded build machine makes slow enough on its own.
TEST(ReferenceService, KeepsAnsweringWhileFiftyTlsHandshakesTrickle) {
    // A 2000 ms deadline over 5 s, so each slot is cut at least twice.
    ExpectTrickleHeldOff("refservice-trickle-tls", 50, milliseconds(5000), 2000, true);
}

TEST(ReferenceService, ClosesConnectionsBeyondItsLimit) {
    // Four connections in all for the whole service.
    const int port = StartService("refservice-limit",
                                  ":memory:", [](refservice::Config& c) { c.maxConnections = 4; });
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Each idle connection sends only the start of a request and so holds its slot.
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port));
        std::size_t sent = 0;
        idle.back()->SendSome("POST", sent);
    }
    // The fifth is closed unanswered, though it asks as an ordinary client would.
    RawConnection extra(port);
    ASSERT_TRUE(extra.connected());
    // The fifth gets no byte at all, an empty string, and sees its connection closed.
    EXPECT_EQ(extra.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"), milliseconds(5000)),
              "");
    EXPECT_TRUE(extra.closed());
    // Closing the four from this side frees their slots.
    idle.clear();
    // Freed slots serve again; the service notices the closes in its own time.
    int status = 0;
    // Each try opens a new connection; tries repeat, 10 ms apart, for up to 5 s.
    WaitUntil(
        [&] {
            RawConnection again(port);
            status = StatusOf(again.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                             milliseconds(2000)));
            return status == 200;
        },
        std::chrono::seconds(5));
    EXPECT_EQ(status, 200);
}

// One client holding all the connections it may leaves the rest for everyone else: another
// address is answered at once, and the client's next connection is closed unanswered.
TEST(ReferenceService, LeavesOtherAddressesAnsweredWhileOneHoldsItsLimit) {
    ServiceProcess service("refservice-per-address");
    ASSERT_NE(service.port(), 0);
    // The per-address default, 32, read from a default Config.
    const int limit = refservice::Config{}.maxConnectionsPerAddress;
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < limit; ++i) {
        held.push_back(std::make_unique<RawConnection>(service.port()));
        ASSERT_TRUE(held.back()->connected());
        std::size_t sent = 0;
        held.back()->SendSome("POST", sent);
    }
    RawConnection beyond(service.port());
    ASSERT_TRUE(beyond.connected());
    EXPECT_EQ(beyond.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"), milliseconds(5000)),
              "");
    EXPECT_TRUE(beyond.closed());
    // A second loopback address counts as another client.
    RawConnection other(service.port(), "127.0.0.2");
    ASSERT_TRUE(other.connected());
    EXPECT_EQ(StatusOf(other.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                      milliseconds(5000))),
              200);
    // Reading each held connection shows the service closed none of them to make room.
    for (const auto& connection : held) {
        connection->Receive();
        EXPECT_FALSE(connection->closed()) << "a held connection was given up";
    }
}

// The attack that took every slot: as many idle connections from one address as the service
// has slots, each opened again as soon as it is closed, while another address checks.
TEST(ReferenceService, AnswersAnotherAddressWhileOneOpensEverySlot) {
    ServiceProcess service("refservice-flood");
    ASSERT_NE(service.port(), 0);
    const int port = service.port();
    // One slow connection per slot of the whole service, all from the default loopback address and
    // each reopened as soon as it is cut, for 5 s.
    const TrickleFigures figures = TrickleWhileChecking(
        port, "POST /php/check2.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ",
        refservice::Config{}.maxConnections, milliseconds(5000), [port] {
            // Checks come from a second loopback address and must each get 200.
            RawConnection check(port, "127.0.0.2");
            return StatusOf(check.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                           milliseconds(5000))) == 200;
        });
    std::printf("[ measured ] %d checks from another address while one opened %d connections"
                " in 5 s: slowest %.1f ms\n",
                figures.checks, figures.trickleConnections, figures.slowestCheckMs);
    // At least 10 checks in the 5 s; the checker asserts each one's result.
    EXPECT_GE(figures.checks, 10);
}

// A steady clock the test moves forward by hand, for the feedback rate limit.
std::atomic<std::int64_t>& ClockSkewMs() {
    // Shared by the test thread and the service's thread, hence atomic; a function-local static
    // starts at 0 on first use.
    static std::atomic<std::int64_t> skew{0};
    return skew;
}

// The service is given this in place of its own clock, so the test can jump ahead by adding to the
// skew.
std::int64_t SkewedNowMs() {
    return std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count() +
           ClockSkewMs().load();
}

TEST(ReferenceService, LimitsFeedbackFromOneAddressToAHandfulAMinute) {
    const std::string database = FreshDatabase("refservice-rate");
    const int port = StartService("refservice-rate", database, {}, SkewedNowMs);
    ASSERT_NE(port, 0);
    const int perMinute = refservice::Config{}.feedbackPerMinute;
    auto post = [port](const char* from) {
        RawConnection connection(port, from);
        return connection.Exchange(Post("/php/feedback.php", "cmd=feedback&feedback=hello"),
                                   milliseconds(10000));
    };
    // All perMinute posts, sent at the start of the window, get 200.
    for (int i = 0; i < perMinute; ++i)
        EXPECT_EQ(StatusOf(post("127.0.0.1")), 200) << "message " << i;
    // 30 s into the window, one more post is refused, with the rest of the window as Retry-After.
    ClockSkewMs() += 30000;
    const std::string refused = post("127.0.0.1");
    EXPECT_EQ(StatusOf(refused), 429) << refused;
    EXPECT_EQ(BodyOf(refused), "ERROR: too many messages, try again later\r\n");
    std::smatch retryAfter;
    ASSERT_TRUE(std::regex_search(refused, retryAfter, std::regex("\r\nRetry-After: (\\d+)\r\n")))
        << refused;
    // 60 - 30 = 30 s are left, give or take 1 for rounding and the time the posts themselves took.
    EXPECT_GE(std::stoi(retryAfter[1]), 29);
    EXPECT_LE(std::stoi(retryAfter[1]), 31);
    // Another address, and checks from the limited one, are answered as before.
    EXPECT_EQ(StatusOf(post("127.0.0.2")), 200);
    RawConnection check(port);
    EXPECT_EQ(StatusOf(check.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                      milliseconds(10000))),
              200);
    // 61 s after the first post the window has ended, so the next post opens a new one.
    ClockSkewMs() += 31000;
    EXPECT_EQ(StatusOf(post("127.0.0.1")), 200) << "the next minute";
    // perMinute (5 by default), plus the one from the other address, plus the one in the next
    // minute: 7 rows; the refused post and the check store nothing.
    EXPECT_EQ(CountRows(database), perMinute + 2);
}

// The flood of pipelined posts that filled a disk: what one address gets stored in it.
TEST(ReferenceService, StoresAHandfulAMinuteFromOneAddressUnderAFlood) {
    ServiceProcess service("refservice-flood-posts");
    ASSERT_NE(service.port(), 0);
    const std::string text(100 * 1024, 'x');
    // 22 is the length of cmd=feedback&feedback=, so Content-Length counts the text plus that
    // prefix.
    const std::string post = "POST /php/feedback.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: " +
                             std::to_string(22 + text.size()) +
                             "\r\n\r\ncmd=feedback&feedback=" + text;
    std::string pipelined;
    // As many posts as one connection may carry, sent back to back without waiting for answers.
    for (int i = 0; i < refservice::kMaxRequestsPerConnection; ++i)
        pipelined += post;
    constexpr int kConnections = 4;
    const auto started = Clock::now();
    std::vector<std::thread> flooders;
    std::atomic<int> tooMany{0};
    for (int c = 0; c < kConnections; ++c) {
        // Keeps sending while reading, until the service closes or 60 s pass.
        flooders.emplace_back([&] {
            RawConnection connection(service.port());
            std::string answers;
            // Read all the answers: Exchange stops sending at the first one.
            std::size_t sent = 0;
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            while (!connection.closed() && Clock::now() < deadline) {
                pollfd p{connection.fd(),
                         static_cast<short>(POLLIN | (sent < pipelined.size() ? POLLOUT : 0)), 0};
                poll(&p, 1, 50);
                if (p.revents & (POLLIN | POLLHUP | POLLERR))
                    connection.Receive();
                if (sent < pipelined.size() && (p.revents & POLLOUT))
                    connection.SendSome(std::string_view(pipelined).substr(sent), sent);
            }
            std::size_t at = 0;
            // Counts 429 status lines in all that was received; stepping one past each match lets
            // the next search find the next one.
            while ((at = connection.received().find("HTTP/1.1 429 ", at)) != std::string::npos) {
                ++tooMany;
                ++at;
            }
        });
    }
    for (auto& flooder : flooders)
        flooder.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const long stored = CountRows(service.database());
    std::printf("[ measured ] %d pipelined posts of 100 KiB from one address in %.1f s: %ld"
                " stored, %d answered 429\n",
                kConnections * refservice::kMaxRequestsPerConnection, seconds, stored,
                tooMany.load());
    const int perMinute = refservice::Config{}.feedbackPerMinute;
    // The window starts with the first message, so a flood of `seconds` spans this many.
    const long windows = 1 + static_cast<long>(seconds / 60);
    EXPECT_GE(stored, perMinute);
    // For a 75 s flood windows is 2, so at most 10 rows at the default of 5 a minute.
    EXPECT_LE(stored, perMinute * windows);
    // Every post is answered, either stored or refused with 429; none is lost or counted twice.
    EXPECT_EQ(tooMany.load() + stored, kConnections * refservice::kMaxRequestsPerConnection);
}

// A database at its size cap refuses feedback with 503; checks go on being answered.
TEST(ReferenceService, RefusesFeedbackOnceTheDatabaseIsFull) {
    const std::string database = FreshDatabase("refservice-full");
    // A 1 MiB cap, and a rate that 20 posts never reach.
    const int port = StartService("refservice-full", database, [](refservice::Config& c) {
        c.maxDatabaseMiB = 1;
        c.feedbackPerMinute = 1000000;
    });
    ASSERT_NE(port, 0);
    const std::string text(100 * 1024, 'x');
    std::vector<int> statuses;
    // 20 posts of 100 KiB, about 2 MiB, twice the cap.
    for (int i = 0; i < 20; ++i) {
        RawConnection connection(port);
        statuses.push_back(StatusOf(connection.Exchange(
            Post("/php/feedback.php", "cmd=feedback&feedback=" + text), milliseconds(10000))));
    }
    // Answers are OK until the cap and 503 from then on.
    const auto firstFull = std::find(statuses.begin(), statuses.end(), 503);
    ASSERT_NE(firstFull, statuses.end());
    // More than 3 posts fit before the cap.
    EXPECT_GT(firstFull - statuses.begin(), 3);
    EXPECT_EQ(std::count(statuses.begin(), firstFull, 200), firstFull - statuses.begin());
    EXPECT_EQ(std::count(firstFull, statuses.end(), 503), statuses.end() - firstFull);
    // Exactly the posts answered 200 were stored.
    EXPECT_EQ(CountRows(database), firstFull - statuses.begin());
    RawConnection full(port);
    const std::string refused = full.Exchange(
        Post("/php/feedback.php", "cmd=feedback&feedback=" + text), milliseconds(10000));
    EXPECT_EQ(StatusOf(refused), 503);
    EXPECT_EQ(BodyOf(refused), "ERROR: no room for messages\r\n");
    RawConnection check(port);
    EXPECT_EQ(StatusOf(check.Exchange(Post("/php/check2.php", "cmd=check&version=3.3"),
                                      milliseconds(10000))),
              200);
    // The file does not grow past the cap of 1 MiB.
    EXPECT_LE(std::filesystem::file_size(database), std::uintmax_t{1} << 20);
}

// 10,000 characters of a three-byte script, the most the feedback window holds.
std::string LongestFeedback() {
    std::string text = "I like it! (\xE5\x96\x9C\xE6\xAC\xA2)\r";
    for (int i = 0; i < 10000; ++i) {
        // i stays below 10000, so code runs from 0x4E00 to 0x750F, each below 0x10000 and written
        // as three UTF-8 bytes, 1110xxxx 10xxxxxx 10xxxxxx; 0x4E00 gives E4 B8 80.
        const unsigned code = 0x4E00 + static_cast<unsigned>(i % 20000);
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return text;
}

TEST(ReferenceService, StoresTheLongestFeedbackExactly) {
    const int port = StartService("refservice-long", ":memory:");
    ASSERT_NE(port, 0);
    const Fields fields{{"cmd", "feedback"},
                        {"appname", "ZELTANA - Panewright"},
                        {"version", "3.3"},
                        {"feedback", LongestFeedback()},
                        {"email", std::string(88, 'a') + "@example.org"}};
    const std::string body = refservice::EncodeForm(fields);
    // Each of the feedback's 30,000-odd bytes of three-byte characters is percent-escaped to three
    // characters, over 90,000 in all.
    ASSERT_GT(body.size(), 90000u);
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Post("/php/feedback.php", body, kForm);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "OK");
    auto last = client.Post("/test/last-feedback", "", kForm);
    ASSERT_TRUE(last);
    // Read back exactly, field for field, with the list of field names first and cmd's value left
    // out.
    EXPECT_EQ(refservice::ParseForm(last->body),
              (Fields{{"fields", "cmd,appname,version,feedback,email"},
                      {"appname", fields[1].second},
                      {"version", "3.3"},
                      {"feedback", fields[3].second},
                      {"email", fields[4].second}}));
}

TEST(ReferenceService, StoresEveryPostItAnswersOk) {
    const std::string database = FreshDatabase("refservice-load");
    // The store's pace is under test here, not the limit per client.
    const int port = StartService("refservice-load", database,
                                  [](refservice::Config& c) { c.feedbackPerMinute = 1000000; });
    ASSERT_NE(port, 0);
    constexpr int kConnections = 16;
    constexpr int kPosts = 1000;
    // One list per thread, so threads record their answers without sharing.
    std::vector<std::vector<std::string>> accepted(kConnections);
    std::atomic<int> next{0};
    const auto started = Clock::now();
    std::vector<std::thread> posters;
    for (int c = 0; c < kConnections; ++c) {
        posters.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(30);
            // next hands out each post number once across all threads, so the 1000 texts are
            // distinct.
            for (int i = next++; i < kPosts; i = next++) {
                const std::string text = "post " + std::to_string(i);
                auto answer = client.Post(
                    "/php/feedback.php",
                    refservice::EncodeForm({{"cmd", "feedback"}, {"feedback", text}}), kForm);
                if (answer && answer->body == "OK")
                    accepted[static_cast<std::size_t>(c)].push_back(text);
            }
        });
    }
    for (auto& poster : posters)
        poster.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::set<std::string> answeredOk;
    for (const auto& texts : accepted)
        answeredOk.insert(texts.begin(), texts.end());
    std::printf("[ measured ] %d posts over %d connections: %.0f posts/s\n", kPosts, kConnections,
                kPosts / seconds);
    // Every post got OK.
    EXPECT_EQ(answeredOk.size(), static_cast<std::size_t>(kPosts));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT feedback FROM feedback", -1, &statement, nullptr),
              SQLITE_OK);
    std::multiset<std::string> stored;
    while (sqlite3_step(statement) == SQLITE_ROW)
        stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // A multiset, so a text stored twice would show; the stored rows must be exactly the posts
    // answered OK.
    EXPECT_EQ(stored, std::multiset<std::string>(answeredOk.begin(), answeredOk.end()));
}

// Another writer holds the database: a feedback waits for it rather than being lost, and only a
// wait beyond the busy time-out counts as a failed write.
TEST(ReferenceService, WaitsForADatabaseAnotherWriterHolds) {
    const std::string database = FreshDatabase("refservice-busy");
    const int port = StartService("refservice-busy", database);
    ASSERT_NE(port, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection holds the database's write lock until
    // COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto post = std::async(std::launch::async, [port] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20);
        auto answer = client.Post("/php/feedback.php", "cmd=feedback&feedback=while+locked", kForm);
        return answer ? answer->body : std::string("no answer");
    });
    // The lock lasts 2 s; the post must still be waiting for it then.
    EXPECT_EQ(post.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once the lock is released, the waiting post must end with OK within 20 s.
    ASSERT_EQ(post.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(post.get(), "OK");
    EXPECT_EQ(CountRows(database), 1);
}

TEST(ReferenceService, SaysWhenAFeedbackCannotBeStored) {
    const std::string database = FreshDatabase("refservice-locked");
    // A 200 ms busy timeout, which the lock held below outlasts.
    const int port = StartService("refservice-locked", database,
                                  [](refservice::Config& c) { c.busyTimeoutMs = 200; });
    ASSERT_NE(port, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    httplib::Client client("127.0.0.1", port);
    auto refused = client.Post("/php/feedback.php", "cmd=feedback&feedback=Great+tool", kForm);
    // The lock is released only after the answer has come.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 500);
    EXPECT_EQ(refused->body, "ERROR: not stored\r\n");
    auto later = client.Post("/php/feedback.php", "cmd=feedback&feedback=later", kForm);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->body, "OK");
    // Only the later post was stored.
    EXPECT_EQ(CountRows(database), 1);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST(ReferenceService, LogsEachRequestWithoutItsForm) {
    ServiceProcess service("refservice-log");
    ASSERT_NE(service.port(), 0);
    httplib::Client client("127.0.0.1", service.port());
    ASSERT_TRUE(client.Post("/php/check2.php", "cmd=check&version=3.3", kForm));
    ASSERT_TRUE(client.Post("/php/feedback.php",
                            "cmd=feedback&feedback=my+secret+words&email=someone%40example.org",
                            kForm));
    ASSERT_TRUE(client.Post("/nowhere?email=someone%40example.org", "", kForm));
    // Matches one line: UTC time to the ms, client address, method, the path without its query, a
    // three-digit status, a count and a duration with one decimal.
    const std::regex pattern(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 POST )"
                             R"((\S+) (\d{3}) (\d+) \d+\.\dms)");
    std::vector<std::string> requests;
    WaitUntil(
        [&] {
            requests.clear();
            for (const std::string& line : ReadLines(service.log()))
                if (line.rfind("listening on ", 0) != 0)
                    requests.push_back(line);
            return requests.size() >= 3;
        },
        std::chrono::seconds(10));
    // Exactly three: the check, the feedback and the 404.
    ASSERT_EQ(requests.size(), 3u);
    // A line is written once its answer is out, so a client that is quick with its next request
    // can see that one logged first: the order is not the requests' order.
    std::multiset<std::pair<std::string, std::string>> logged;
    for (const std::string& request : requests) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(request, match, pattern)) << request;
        logged.emplace(match[1].str(), match[2].str());
        // The count captured third is not 0 for any of these requests.
        EXPECT_NE(match[3], "0");
    }
    EXPECT_EQ(logged,
              (std::multiset<std::pair<std::string, std::string>>{
                  {"/php/check2.php", "200"}, {"/php/feedback.php", "200"}, {"/nowhere", "404"}}));
    std::ifstream in(service.log());
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Neither the feedback's words nor the email's domain, sent in a body and in a query, may
    // reach the log.
    EXPECT_EQ(all.find("secret"), std::string::npos);
    EXPECT_EQ(all.find("example.org"), std::string::npos);
}

// The unit as shipped, but for where the program lies.
TEST(ReferenceService, UnitIsConfinedAndVerifies) {
    std::ifstream in(PANEWRIGHT_SERVICE_UNIT);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string unit = text.str();
    // Each directive must appear as a whole line; MemoryMax is checked for presence only, not for
    // its value.
    for (const char* line : {"\nDynamicUser=yes\n", "\nProtectSystem=strict\n",
                             "\nStateDirectory=panewright-service\n", "\nRestart=on-failure\n",
                             "\nMemoryMax=", "\nExecStart=/usr/local/bin/panewright-service "})
        EXPECT_NE(unit.find(line), std::string::npos) << line;
    // Without systemd-analyze the directives above are still checked, and only the verify step is
    // skipped.
    if (system("command -v systemd-analyze >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed, so the unit is not verified";
    const std::string installed = "ExecStart=/usr/local/bin/panewright-service";
    // ExecStart is pointed at the built binary, so that verify finds the program it names.
    unit.replace(unit.find(installed), installed.size(),
                 std::string("ExecStart=") + PANEWRIGHT_SERVICE_BINARY);
    const std::string folder = TempPath("refservice-unit");
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/panewright-service.service";
    std::ofstream(copy) << unit;
    const std::string output = folder + "/verify.txt";
    // verify's standard output and error both go to a file read back below.
    const int rc = system(("systemd-analyze verify '" + copy + "' >'" + output + "' 2>&1").c_str());
    std::ifstream result(output);
    const std::string said((std::istreambuf_iterator<char>(result)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << said;
    // Any remark fails the test, even with exit status 0.
    EXPECT_EQ(said, "") << "systemd-analyze has remarks on the unit";
}

} // namespace
