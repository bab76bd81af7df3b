// The reference service: answers the update check from its configuration and keeps every
// feedback message in SQLite.
#pragma once

#include <map>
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
    // Answers POST /test/last-feedback with the last stored message. Only for tests: it would
    // hand stored e-mail addresses to anyone who asks.
    bool testReadback = false;
};

// "name = value" lines; "#" starts a comment line. Throws std::runtime_error on an unknown
// name or a bad number.
Config ParseConfig(std::string_view text);

using Fields = std::vector<std::pair<std::string, std::string>>;

// The pairs of an application/x-www-form-urlencoded body, in order, "+" and %XX decoded.
Fields ParseForm(std::string_view body);
std::string EncodeForm(const Fields& fields);

// The six tagged lines of the check answer for a client running clientVersion.
std::string CheckAnswer(const Config& config, std::string_view clientVersion);

class FeedbackStore {
public:
    explicit FeedbackStore(const std::string& path);
    ~FeedbackStore();
    FeedbackStore(const FeedbackStore&) = delete;
    FeedbackStore& operator=(const FeedbackStore&) = delete;

    // Stores one message; the fields as received (names in order, email absent or present).
    void Add(const Fields& fields);
    // The last message as form fields: "fields" (the received names, comma-separated) and each
    // stored value; empty when there is none.
    Fields Last();

private:
    struct Impl;
    Impl* impl_;
};

// Serves until the process is stopped; returns non-zero when a listener cannot start.
int Run(const Config& config);

} // namespace refservice
