/*
 * Parses the service's settings file, URL-encoded forms and client addresses, and formats the
 * version-check reply and access-log lines. Forms go through ReadForm, which caps the field count
 * and rejects anything that is not clean UTF-8 text. RateLimit keeps a fixed window per client
 * key, as ClientKey builds it, and evicts the oldest windows first. FeedbackStore owns one SQLite
 * connection behind a mutex: the constructor creates the table and size cap, AddAll writes a batch
 * of forms in one transaction, and Last reads the newest row back.
 */
#include "service.h"

#include <arpa/inet.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace refservice {
namespace {

// Strips spaces, tabs and carriage returns from both ends, so a settings file with CRLF line
// endings parses like one with LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The whole value must be a number inside [least, most], both inclusive. "5x", " 5" and
// "99999999999" all throw. A leading '-' is accepted, since from_chars reads a signed int.
int ParseCount(std::string_view name, std::string_view value, int least, int most,
               std::string_view what = "number") {
    int count = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (ec != std::errc{} || end != value.data() + value.size() || count < least || count > most)
        throw std::runtime_error("bad " + std::string(what) + " for " + std::string(name) + ": " +
                                 std::string(value));
    return count;
}

int ParsePort(std::string_view name, std::string_view value) {
    return ParseCount(name, value, -1, 65535, "port");
}

// Matching is case-sensitive, so "On" or "TRUE" throws.
bool ParseSwitch(std::string_view name, std::string_view value) {
    if (value == "on" || value == "yes" || value == "true" || value == "1")
        return true;
    if (value == "off" || value == "no" || value == "false" || value == "0")
        return false;
    throw std::runtime_error("bad switch for " + std::string(name) + ": " + std::string(value));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes '+' to a space and "%41" to 'A'. A '%' without two hex digits after it, as in "%zz" or a
// trailing "%4", is copied literally instead of failing.
std::string DecodeComponent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Keeps letters, digits and "*-._", writes a space as '+', and turns every other byte into an
// uppercase %XX. DecodeComponent reverses this exactly, so "a b/c" becomes "a+b%2Fc" and decodes
// back.
std::string EncodeComponent(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (std::isalnum(b) || b == '*' || b == '-' || b == '.' || b == '_') {
            out.push_back(ch);
        } else if (b == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 15]);
        }
    }
    return out;
}

// Returns the first value when a name repeats, or nullptr when the name is absent. The pointer
// stays valid only while fields is unchanged.
const std::string* Find(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name)
            return &value;
    return nullptr;
}

// Second-precision UTC time in the form 2000-01-31T12:00:00Z. gmtime_r writes into a local tm, so
// concurrent callers share no state.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

} // namespace

// Reads one "name = value" setting per line. Blank lines and lines starting with '#' are skipped,
// and a later line for the same name overwrites an earlier one. Any line without '=' or with an
// unknown name throws, so a typo stops startup instead of being ignored.
Config ParseConfig(std::string_view text) {
    Config config;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        // Past the last line this becomes text.size() + 1, which ends the loop.
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw std::runtime_error("not a setting: " + std::string(line));
        const std::string_view name = Trim(line.substr(0, equals));
        // Only the ends are trimmed, so inner spaces stay part of the value.
        const std::string value(Trim(line.substr(equals + 1)));
        if (name == "version")
            config.version = value;
        else if (name == "url")
            config.url = value;
        else if (name == "date")
            config.date = value;
        else if (name == "info")
            config.info = value;
        else if (name == "important")
            config.important = value;
        else if (name == "bind")
            config.bind = value;
        else if (name == "http_port")
            config.httpPort = ParsePort(name, value);
        else if (name == "https_port")
            config.httpsPort = ParsePort(name, value);
        else if (name == "cert")
            config.cert = value;
        else if (name == "key")
            config.key = value;
        else if (name == "database")
            config.database = value;
        else if (name == "ports_file")
            config.portsFile = value;
        else if (name == "request_timeout")
            config.requestTimeoutMs = ParseCount(name, value, 1, 3600) * 1000;
        else if (name == "max_connections")
            config.maxConnections = ParseCount(name, value, 1, 1000000);
        else if (name == "max_connections_per_address")
            config.maxConnectionsPerAddress = ParseCount(name, value, 1, 1000000);
        else if (name == "feedback_per_minute")
            config.feedbackPerMinute = ParseCount(name, value, 1, 1000000);
        else if (name == "max_database_size")
            config.maxDatabaseMiB = ParseCount(name, value, 1, 1000000);
        else if (name == "test_readback")
            config.testReadback = ParseSwitch(name, value);
        else
            throw std::runtime_error("unknown setting: " + std::string(name));
    }
    return config;
}

namespace {

// Adds the pairs of body to fields; false, with fields cut short, at the first pair beyond
// maxFields.
bool ParseFormUpTo(std::string_view body, std::size_t maxFields, Fields& fields) {
    // Splits on '&' and decodes each side of the first '='. Empty pairs, such as from "a=1&&b=2"
    // or a trailing '&', are skipped and do not count toward maxFields.
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        // The check runs before adding, so with maxFields 2 the body "a&b" passes and "a&b&c"
        // fails on reaching c.
        if (fields.size() == maxFields)
            return false;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            fields.emplace_back(DecodeComponent(pair), "");
        else
            fields.emplace_back(DecodeComponent(pair.substr(0, equals)),
                                DecodeComponent(pair.substr(equals + 1)));
    }
    return true;
}

// The length of the UTF-8 sequence that text starts with, 0 when it starts with none.
std::size_t Utf8SequenceLength(std::string_view text) {
    // Reading at(0) assumes text is non-empty, which IsCleanText ensures before each call.
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // For example, C3 A9 is a two-byte sequence. ED A0 80 would encode a surrogate, so it fails
    // because A0 is above the high bound of 9F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Checking the size first keeps the byte reads inside text for a sequence cut off at the end.
    if (text.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

// Accepts well-formed UTF-8 that has no control characters other than tab, CR and LF. c1 catches
// U+0080 to U+009F, whose encodings are C2 80 to C2 9F. The empty string counts as clean.
bool IsCleanText(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0)
            return false;
        const auto lead = static_cast<unsigned char>(text[0]);
        const bool c0 = lead < 0x20 && lead != '\t' && lead != '\r' && lead != '\n';
        const bool c1 = lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
        if (c0 || lead == 0x7F || c1)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

// Has no field limit and no text check. Untrusted request bodies go through ReadForm instead.
Fields ParseForm(std::string_view body) {
    Fields fields;
    ParseFormUpTo(body, std::numeric_limits<std::size_t>::max(), fields);
    return fields;
}

// On either problem the fields are cleared, so a caller never sees a partial or unchecked form.
FormProblem ReadForm(std::string_view body, Fields& fields) {
    fields.clear();
    if (!ParseFormUpTo(body, kMaxFormFields, fields)) {
        fields.clear();
        return FormProblem::TooManyFields;
    }
    for (const auto& [name, value] : fields) {
        if (!IsCleanText(name) || !IsCleanText(value)) {
            fields.clear();
            return FormProblem::NotText;
        }
    }
    return FormProblem::None;
}

// Joins pairs with '&' in the order given. Every pair gets an '=', even when its value is empty.
std::string EncodeForm(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out.push_back('&');
        out += EncodeComponent(name) + "=" + EncodeComponent(value);
    }
    return out;
}

// result is "0" only when the client's version equals the configured one byte for byte. Any other
// string, the empty one included, gets "1". Each element ends in CRLF.
std::string CheckAnswer(const Config& config, std::string_view clientVersion) {
    const char* result = clientVersion == config.version ? "0" : "1";
    return "<version>" + config.version + "</version>\r\n" + "<url>" + config.url + "</url>\r\n" +
           "<date>" + config.date + "</date>\r\n" + "<result>" + result + "</result>\r\n" +
           "<info>" + config.info + "</info>\r\n" + "<important>" + config.important +
           "</important>\r\n";
}

std::string ClientKey(std::string_view address) {
    const std::string text(address);
    unsigned char bytes[16] = {};
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1)
        return std::string(reinterpret_cast<const char*>(bytes), 4);
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::equal(bytes, bytes + 12, kMapped))
            return std::string(reinterpret_cast<const char*>(bytes + 12), 4);
        // Eight bytes, so never equal to an IPv4 key.
        return std::string(reinterpret_cast<const char*>(bytes), 8);
    }
    // A string inet_pton rejects is keyed by its text behind '?'.
    return "?" + text;
}

// A maxKeys of 0 is raised to 1, so the eviction loop in Admit always leaves room for the new key.
RateLimit::RateLimit(int limit, std::int64_t windowMs, std::size_t maxKeys)
    : limit_(limit), windowMs_(windowMs), maxKeys_(std::max<std::size_t>(1, maxKeys)) {}

// Returns 0 to admit, or else the milliseconds until the key's window ends. With limit 3 and a
// 60000 ms window begun at 1000, a fourth call at 21000 returns 1000 + 60000 - 21000 = 40000.
// starts_ lists window starts in the order they were added, and windows_ holds the live one per
// key.
std::int64_t RateLimit::Admit(const std::string& key, std::int64_t nowMs) {
    // Windows that have ended go first; a start whose key began a newer window since, or was
    // dropped, is stale and goes with them.
    auto current = [this](const std::pair<std::string, std::int64_t>& start) {
        const auto found = windows_.find(start.first);
        return found != windows_.end() && found->second.startMs == start.second;
    };
    // The stop test reads only the front, so it assumes the fronts expire first, which holds while
    // nowMs does not go backwards.
    while (!starts_.empty() &&
           (starts_.front().second + windowMs_ <= nowMs || !current(starts_.front()))) {
        if (current(starts_.front()))
            windows_.erase(starts_.front().first);
        starts_.pop_front();
    }
    const auto found = windows_.find(key);
    if (found != windows_.end()) {
        Window& window = found->second;
        if (window.count >= limit_)
            return window.startMs + windowMs_ - nowMs;
        ++window.count;
        return 0;
    }
    // At capacity, the key with the oldest start loses its window, and its count starts again at 1
    // if it returns. Stale starts are popped without erasing anything.
    while (windows_.size() >= maxKeys_) {
        if (current(starts_.front()))
            windows_.erase(starts_.front().first);
        starts_.pop_front();
    }
    windows_.emplace(key, Window{nowMs, 1});
    starts_.emplace_back(key, nowMs);
    return 0;
}

// Codes without a case here fall back to "Error".
std::string_view StatusText(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad request";
    case 404:
        return "Not found";
    case 405:
        return "Method not allowed";
    case 408:
        return "Request timed out";
    case 413:
        return "Request body too large";
    case 415:
        return "Content encoding not supported";
    case 429:
        return "Too many requests";
    case 431:
        return "Request header too large";
    case 500:
        return "Internal error";
    case 503:
        return "Too busy";
    default:
        return "Error";
    }
}

// Writes "time client method path status bytes durationMs" as one line. The query string is
// dropped, and method and path are escaped so that each stays a single space-free token.
std::string AccessLogLine(std::string_view time, std::string_view client, std::string_view method,
                          std::string_view target, int status, std::size_t bytes,
                          double durationMs) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr std::size_t kMaxPathLength = 200;
    const std::string_view path = target.substr(0, target.find('?'));
    std::string line;
    line.reserve(64 + time.size() + client.size() + method.size() + kMaxPathLength);
    line.append(time).append(" ").append(client).append(" ");
    // Bytes outside printable ASCII, plus the space and '%' itself, become %XX. "/a b" is logged
    // as "/a%20b", and "%" as "%25", so an escape in the log is never ambiguous. Text past most
    // bytes is cut and marked with "...", and empty text becomes "-".
    auto appendClean = [&line](std::string_view text, std::size_t most) {
        if (text.empty())
            line.push_back('-');
        for (std::size_t i = 0; i < text.size() && i < most; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b > 0x20 && b < 0x7F && b != '%') {
                line.push_back(static_cast<char>(b));
            } else {
                line.push_back('%');
                line.push_back(kDigits[b >> 4]);
                line.push_back(kDigits[b & 15]);
            }
        }
        if (text.size() > most)
            line.append("...");
    };
    appendClean(method, 16);
    line.push_back(' ');
    appendClean(path, kMaxPathLength);
    char tail[64];
    // The duration is rounded to one decimal, so 12.345 appears as "12.3ms".
    std::snprintf(tail, sizeof tail, " %d %zu %.1fms\n", status, bytes, durationMs);
    return line + tail;
}

// The mutex serialises every use of db by this store, since AddAll and Last both lock it before
// touching the connection.
struct FeedbackStore::Impl {
    sqlite3* db = nullptr;
    std::mutex mutex;
};

// busyTimeoutMs is how long a write waits for another connection's lock. A positive maxMiB caps
// the database size, and zero or less leaves it uncapped. The constructor throws if the database
// cannot be opened or the table cannot be created.
FeedbackStore::FeedbackStore(const std::string& path, int busyTimeoutMs, int maxMiB)
    : impl_(new Impl) {
    // sqlite3_open can hand back a handle even when it fails, so that handle is closed. impl_ is
    // deleted by hand because the destructor does not run for a constructor that throws.
    if (sqlite3_open(path.c_str(), &impl_->db) != SQLITE_OK) {
        const std::string message = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
        sqlite3_close(impl_->db);
        delete impl_;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // A writer waits for another connection's lock instead of failing at once, and with the
    // write-ahead log readers never block it. A file system without shared memory keeps the
    // rollback journal, which only costs speed.
    sqlite3_busy_timeout(impl_->db, busyTimeoutMs);
    // The result is not checked, so a failure to switch leaves the current journal mode in place.
    sqlite3_exec(impl_->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(impl_->db,
                     "CREATE TABLE IF NOT EXISTS feedback ("
                     " id INTEGER PRIMARY KEY,"
                     " received TEXT NOT NULL,"
                     " fields TEXT NOT NULL,"
                     " appname TEXT, version TEXT, feedback TEXT NOT NULL, email TEXT)",
                     nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(impl_->db);
        delete impl_;
        throw std::runtime_error("cannot create the feedback table: " + message);
    }
    if (maxMiB > 0) {
        // A write that would pass the cap fails with SQLITE_FULL and changes nothing. A
        // database already larger keeps its size and takes no more.
        sqlite3_stmt* statement = nullptr;
        long long pageSize = 4096;
        if (sqlite3_prepare_v2(impl_->db, "PRAGMA page_size", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            pageSize = std::max<long long>(512, sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        // The cap in bytes divided by the page size: 10 MiB with 4096-byte pages is 10485760 /
        // 4096 = 2560 pages.
        const long long pages = (static_cast<long long>(maxMiB) << 20) / pageSize;
        sqlite3_exec(impl_->db, ("PRAGMA max_page_count = " + std::to_string(pages)).c_str(),
                     nullptr, nullptr, nullptr);
    }
}

FeedbackStore::~FeedbackStore() {
    sqlite3_close(impl_->db);
    delete impl_;
}

// Goes through the same transaction path as a batch of one.
void FeedbackStore::Add(const Fields& fields) {
    AddAll({&fields});
}

// Writes every form in one transaction, so either all rows are stored or, on any failure, none.
// All rows share one received time. Throws StoreFull when the size cap is reached and
// runtime_error otherwise.
void FeedbackStore::AddAll(const std::vector<const Fields*>& batch) {
    const std::lock_guard lock(impl_->mutex);
    sqlite3* db = impl_->db;
    // The message and code are read before ROLLBACK, which would replace SQLite's error state.
    auto fail = [db](bool rollBack) {
        const std::string message = sqlite3_errmsg(db);
        const bool full = sqlite3_errcode(db) == SQLITE_FULL;
        if (rollBack)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (full)
            throw StoreFull(message);
        throw std::runtime_error(message);
    };
    // IMMEDIATE takes the write lock up front, so waiting for it is the busy time-out's job and
    // no statement inside the transaction can fail on a lock.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(false);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO feedback (received, fields, appname, version, feedback,"
                           " email) VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &raw, nullptr) != SQLITE_OK)
        fail(true);
    // Finalizes the statement on every exit path, including the throws from fail.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    auto bind = [&](int index, const std::string* value) {
        if (value)
            sqlite3_bind_text(raw, index, value->c_str(), static_cast<int>(value->size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(raw, index);
    };
    const std::string received = UtcNow();
    for (const Fields* fields : batch) {
        std::string names;
        for (const auto& field : *fields)
            names += (names.empty() ? "" : ",") + field.first;
        // Reset before each row lets the statement run again. Binding replaces each of the six
        // values in turn.
        sqlite3_reset(raw);
        bind(1, &received);
        bind(2, &names);
        bind(3, Find(*fields, "appname"));
        bind(4, Find(*fields, "version"));
        bind(5, Find(*fields, "feedback"));
        bind(6, Find(*fields, "email"));
        if (sqlite3_step(raw) != SQLITE_DONE)
            fail(true);
    }
    // Reset releases the finished statement before the transaction is committed.
    sqlite3_reset(raw);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(true);
}

// Returns the row with the highest id, or empty fields when the table is empty. Its comma-joined
// name list comes back under the name "fields", and NULL columns are left out.
Fields FeedbackStore::Last() {
    const std::lock_guard lock(impl_->mutex);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(impl_->db,
                           "SELECT fields, appname, version, feedback, email FROM feedback"
                           " ORDER BY id DESC LIMIT 1",
                           -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(impl_->db));
    Fields fields;
    const int step = sqlite3_step(statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(impl_->db);
        sqlite3_finalize(statement);
        throw std::runtime_error(message);
    }
    if (step == SQLITE_ROW) {
        static constexpr const char* kNames[] = {"fields", "appname", "version", "feedback",
                                                 "email"};
        for (int i = 0; i < 5; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_NULL)
                continue;
            // The length comes from sqlite3_column_bytes, so the text is not cut short at an
            // embedded zero byte.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            fields.emplace_back(
                kNames[i],
                std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
        }
    }
    sqlite3_finalize(statement);
    return fields;
}

} // namespace refservice
