// The reference service: answers the update check from its configuration and keeps every
// feedback message in SQLite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace refservice {

struct Config {
    std::string version = "3.3";
    std::string url;       // download address of the current version
    std::string date;      // release date, line 3 of the answer
    std::string info;      // free text, line 5
    std::string important; // a message every user sees, line 6; empty for none
    std::string bind = "127.0.0.1";
    int httpPort = 8080;  // 0: no plain-http listener; -1: any free port
    int httpsPort = 8443; // 0: no https listener; -1: any free port
    std::string cert;     // PEM certificate chain for https
    std::string key;      // PEM private key for https
    std::string database = "feedback.sqlite";
    std::string portsFile; // when set, the bound ports are written here once listening
    // A client has this long for its whole request (TLS handshake, head and body), and again
    // for taking the answer; a kept-alive connection idles at most this long.
    int requestTimeoutMs = 10000;
    // Connections beyond this are closed at once; each costs a socket and its buffers, never a
    // thread.
    int maxConnections = 1024;
    // Connections from one client (an IPv4 address, or an IPv6 /64) beyond this are closed at
    // once, so that one client cannot take every slot.
    int maxConnectionsPerAddress = 32;
    // Feedback messages one client may send in a minute; more are answered 429.
    int feedbackPerMinute = 5;
    // The database stops growing at this size; feedback is then answered 503.
    int maxDatabaseMiB = 1024;
    // How long a feedback waits for a database that another connection holds locked.
    int busyTimeoutMs = 5000;
    // Answers POST /test/last-feedback with the last stored message. Only for tests: it would
    // hand stored e-mail addresses to anyone who asks.
    bool testReadback = false;
};

// "name = value" lines; "#" starts a comment line. Throws std::runtime_error on an unknown
// name or a bad number. request_timeout is in seconds.
Config ParseConfig(std::string_view text);

using Fields = std::vector<std::pair<std::string, std::string>>;

// The pairs of an application/x-www-form-urlencoded body, in order, "+" and %XX decoded.
Fields ParseForm(std::string_view body);
std::string EncodeForm(const Fields& fields);

// The most fields a request's form may have. The program sends six at most; each field costs two
// strings, so a body of many tiny fields would otherwise take many times its size in memory.
inline constexpr std::size_t kMaxFormFields = 32;

enum class FormProblem { None, TooManyFields, NotText };

// Whether text is valid UTF-8 (shortest forms, no surrogates, nothing beyond U+10FFFF) without
// control characters (C0, DEL and C1) other than tab, CR and LF: text that reads back the same
// in any client and sends nothing to a terminal that reads it.
bool IsCleanText(std::string_view text);

// Reads a form as ParseForm does, stopping at the first field beyond kMaxFormFields, and
// refuses one whose names or values are not clean text. fields holds the form only when the
// answer is FormProblem::None.
FormProblem ReadForm(std::string_view body, Fields& fields);

// The six tagged lines of the check answer for a client running clientVersion.
std::string CheckAnswer(const Config& config, std::string_view clientVersion);

// The limits of one request, whatever the configuration says. The longest feedback the program
// sends (10,000 characters of a three-byte script, url-encoded) is about 90 KB.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024; // request line and header fields
inline constexpr std::size_t kMaxHeaderLines = 100;
inline constexpr std::size_t kMaxBodyBytes = 128 * 1024;
inline constexpr int kMaxRequestsPerConnection = 100;

// The key under which one client's connections and feedback are counted: an IPv4 address, or
// the /64 network of an IPv6 one, since one client is usually given a whole /64. An IPv4-mapped
// IPv6 address counts as its IPv4 address. Text that is no address is its own key.
std::string ClientKey(std::string_view address);

// Admits at most `limit` events per key in a window that starts with the key's first event.
// The table holds at most maxKeys keys: when it is full, the key whose window began first goes,
// so that a client with many addresses cannot make it grow without bound (and gains no more
// than its addresses give it anyway). Not synchronised.
class RateLimit {
public:
    RateLimit(int limit, std::int64_t windowMs, std::size_t maxKeys);
    // Counts the event and answers 0, or answers how many milliseconds remain until the key may
    // send again.
    std::int64_t Admit(const std::string& key, std::int64_t nowMs);
    std::size_t KeyCount() const { return windows_.size(); }

private:
    struct Window {
        std::int64_t startMs;
        int count;
    };
    const int limit_;
    const std::int64_t windowMs_;
    const std::size_t maxKeys_;
    std::unordered_map<std::string, Window> windows_;
    // Each key's window start, oldest first: the order in which windows end or are dropped.
    std::deque<std::pair<std::string, std::int64_t>> starts_;
};
inline constexpr std::size_t kMaxRateKeys = 65536;

// The short text that answers an error status, such as "Not found" for 404.
std::string_view StatusText(int status);

// One access-log line: "time client method path status bytes duration"; the path loses its
// query and every byte outside printable ASCII, so no form content and no forged line gets in.
std::string AccessLogLine(std::string_view time, std::string_view client, std::string_view method,
                          std::string_view target, int status, std::size_t bytes,
                          double durationMs);

struct StoreFull : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FeedbackStore {
public:
    // Waits up to busyTimeoutMs for a database that another connection holds locked; the
    // database grows to at most maxMiB (0: no cap of ours).
    explicit FeedbackStore(const std::string& path, int busyTimeoutMs = 5000, int maxMiB = 0);
    ~FeedbackStore();
    FeedbackStore(const FeedbackStore&) = delete;
    FeedbackStore& operator=(const FeedbackStore&) = delete;

    // Stores one message; the fields as received (names in order, email absent or present).
    // Throws StoreFull when the database is at its size cap, std::runtime_error when the write
    // failed otherwise.
    void Add(const Fields& fields);
    // Stores the messages in one transaction: all of them or, on an error, none.
    void AddAll(const std::vector<const Fields*>& batch);
    // The last message as form fields: "fields" (the received names, comma-separated) and each
    // stored value; empty when there is none.
    Fields Last();

private:
    struct Impl;
    Impl* impl_;
};

// Milliseconds on a clock that never goes back: the time the feedback rate limit counts in.
using NowMs = std::function<std::int64_t()>;

// Serves until the process is stopped; returns non-zero when a listener cannot start. nowMs
// (by default the steady clock) is the feedback rate limit's clock.
int Run(const Config& config, NowMs nowMs = {});

} // namespace refservice
