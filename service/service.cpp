#include "service.h"

#include <httplib.h>
#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace refservice {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int ParsePort(std::string_view name, std::string_view value) {
    int port = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (ec != std::errc{} || end != value.data() + value.size() || port < -1 || port > 65535)
        throw std::runtime_error("bad port for " + std::string(name) + ": " + std::string(value));
    return port;
}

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

const std::string* Find(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name)
            return &value;
    return nullptr;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

void Answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    // Text types are compressed with gzip whenever the client accepts it.
    res.set_content(body, "text/plain; charset=utf-8");
}

} // namespace

Config ParseConfig(std::string_view text) {
    Config config;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw std::runtime_error("not a setting: " + std::string(line));
        const std::string_view name = Trim(line.substr(0, equals));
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
        else if (name == "test_readback")
            config.testReadback = ParseSwitch(name, value);
        else
            throw std::runtime_error("unknown setting: " + std::string(name));
    }
    return config;
}

Fields ParseForm(std::string_view body) {
    Fields fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            fields.emplace_back(DecodeComponent(pair), "");
        else
            fields.emplace_back(DecodeComponent(pair.substr(0, equals)),
                                DecodeComponent(pair.substr(equals + 1)));
    }
    return fields;
}

std::string EncodeForm(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out.push_back('&');
        out += EncodeComponent(name) + "=" + EncodeComponent(value);
    }
    return out;
}

std::string CheckAnswer(const Config& config, std::string_view clientVersion) {
    const char* result = clientVersion == config.version ? "0" : "1";
    return "<version>" + config.version + "</version>\r\n" + "<url>" + config.url + "</url>\r\n" +
           "<date>" + config.date + "</date>\r\n" + "<result>" + result + "</result>\r\n" +
           "<info>" + config.info + "</info>\r\n" + "<important>" + config.important +
           "</important>\r\n";
}

struct FeedbackStore::Impl {
    sqlite3* db = nullptr;
    std::mutex mutex;
};

FeedbackStore::FeedbackStore(const std::string& path) : impl_(new Impl) {
    if (sqlite3_open(path.c_str(), &impl_->db) != SQLITE_OK) {
        const std::string message = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
        sqlite3_close(impl_->db);
        delete impl_;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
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
}

FeedbackStore::~FeedbackStore() {
    sqlite3_close(impl_->db);
    delete impl_;
}

void FeedbackStore::Add(const Fields& fields) {
    std::string names;
    for (const auto& field : fields)
        names += (names.empty() ? "" : ",") + field.first;
    const std::lock_guard lock(impl_->mutex);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(impl_->db,
                           "INSERT INTO feedback (received, fields, appname, version, feedback,"
                           " email) VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(impl_->db));
    auto bind = [&](int index, const std::string* value) {
        if (value)
            sqlite3_bind_text(statement, index, value->c_str(), static_cast<int>(value->size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, index);
    };
    const std::string received = UtcNow();
    bind(1, &received);
    bind(2, &names);
    bind(3, Find(fields, "appname"));
    bind(4, Find(fields, "version"));
    bind(5, Find(fields, "feedback"));
    bind(6, Find(fields, "email"));
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(impl_->db));
}

Fields FeedbackStore::Last() {
    const std::lock_guard lock(impl_->mutex);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(impl_->db,
                           "SELECT fields, appname, version, feedback, email FROM feedback"
                           " ORDER BY id DESC LIMIT 1",
                           -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(impl_->db));
    Fields fields;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        static constexpr const char* kNames[] = {"fields", "appname", "version", "feedback",
                                                 "email"};
        for (int i = 0; i < 5; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_NULL)
                continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            fields.emplace_back(
                kNames[i],
                std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
        }
    }
    sqlite3_finalize(statement);
    return fields;
}

namespace {

void Route(httplib::Server& server, const Config& config, FeedbackStore& store) {
    server.Post("/php/check2.php", [&config](const httplib::Request& req, httplib::Response& res) {
        const Fields fields = ParseForm(req.body);
        const std::string* cmd = Find(fields, "cmd");
        const std::string* version = Find(fields, "version");
        if (!cmd || *cmd != "check" || !version) {
            Answer(res, 200, "ERROR: not an update check\r\n");
            return;
        }
        Answer(res, 200, CheckAnswer(config, *version));
    });
    server.Post("/php/feedback.php", [&store](const httplib::Request& req, httplib::Response& res) {
        const Fields fields = ParseForm(req.body);
        const std::string* cmd = Find(fields, "cmd");
        const std::string* feedback = Find(fields, "feedback");
        if (!cmd || *cmd != "feedback" || !feedback || feedback->empty()) {
            Answer(res, 200, "ERROR: no feedback\r\n");
            return;
        }
        try {
            store.Add(fields);
        } catch (const std::exception& e) {
            std::cerr << "feedback not stored: " << e.what() << "\n";
            Answer(res, 500, "ERROR: not stored\r\n");
            return;
        }
        Answer(res, 200, "OK");
    });
    if (config.testReadback) {
        server.Post("/test/last-feedback",
                    [&store](const httplib::Request&, httplib::Response& res) {
                        Answer(res, 200, EncodeForm(store.Last()));
                    });
    }
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A route that answered with an error of its own keeps its answer.
        if (!res.body.empty())
            return;
        Answer(res, res.status, "Not found: " + std::to_string(res.status) + "\r\n");
    });
    server.set_payload_max_length(1024 * 1024);
}

int Bind(httplib::Server& server, const std::string& host, int port) {
    if (port == -1)
        return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}

} // namespace

int Run(const Config& config) {
    FeedbackStore store(config.database);
    httplib::Server plain;
    std::unique_ptr<httplib::SSLServer> secure;
    int httpPort = 0;
    int httpsPort = 0;
    if (config.httpPort != 0) {
        Route(plain, config, store);
        httpPort = Bind(plain, config.bind, config.httpPort);
        if (httpPort <= 0) {
            std::cerr << "cannot listen for http on " << config.bind << "\n";
            return 1;
        }
    }
    if (config.httpsPort != 0) {
        secure = std::make_unique<httplib::SSLServer>(config.cert.c_str(), config.key.c_str());
        if (!secure->is_valid()) {
            std::cerr << "cannot use the certificate " << config.cert << " and key " << config.key
                      << "\n";
            return 1;
        }
        Route(*secure, config, store);
        httpsPort = Bind(*secure, config.bind, config.httpsPort);
        if (httpsPort <= 0) {
            std::cerr << "cannot listen for https on " << config.bind << "\n";
            return 1;
        }
    }
    if (httpPort == 0 && httpsPort == 0) {
        std::cerr << "neither http_port nor https_port is set\n";
        return 1;
    }
    if (!config.portsFile.empty()) {
        const std::string temporary = config.portsFile + ".tmp";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << "http_port=" << httpPort << "\nhttps_port=" << httpsPort << "\n";
            if (!out)
                return 1;
        }
        std::rename(temporary.c_str(), config.portsFile.c_str());
    }
    std::cout << "listening on " << config.bind << ": http " << httpPort << ", https " << httpsPort
              << std::endl;
    std::thread secureThread;
    if (secure)
        secureThread = std::thread([&] { secure->listen_after_bind(); });
    if (httpPort != 0)
        plain.listen_after_bind();
    if (secureThread.joinable())
        secureThread.join();
    return 0;
}

} // namespace refservice
