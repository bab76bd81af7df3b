// The listeners: an event-driven HTTP/1.1 server on a few threads. Every connection is one
// coroutine that costs a socket and its buffers, never a thread, and every request it reads and
// every answer it writes has one deadline for the whole of it, however slowly the bytes come.
#include "service.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace refservice {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
constexpr std::int64_t kFeedbackWindowMs = 60 * 1000;
constexpr std::size_t kFirstRead = 4096;
// The head and body limits bound what the parser keeps, but a chunk-size line with its
// extensions, or a trailer, stays in the read buffer until it ends: the buffer's own bound turns
// one that never ends into an overflow, which is refused like any unreadable request.
constexpr std::size_t kMaxBufferedBytes = kMaxHeadBytes + kMaxBodyBytes + 4096;
constexpr auto kLinger = std::chrono::milliseconds(1000);
constexpr std::size_t kMaxLingerBytes = 1024 * 1024;
// File descriptors kept for the listeners, the database and the standard streams.
constexpr rlim_t kSpareDescriptors = 64;

// Writes what an exception that ended some work said; never throws itself.
void LogFailure(const char* what, std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", what);
    }
}

// One thread writes every feedback, so that a database waiting for a lock holds no listener
// thread. Whatever is queued when it is free goes in one transaction: one sync for many.
enum class StoreResult { Stored, Full, Failed };

class FeedbackWriter {
public:
    struct Job {
        virtual ~Job() = default;
        virtual void Finish(StoreResult result) = 0;
        Fields fields;
    };

    explicit FeedbackWriter(FeedbackStore& store) : store_(store), thread_([this] { Loop(); }) {}
    ~FeedbackWriter() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    FeedbackWriter(const FeedbackWriter&) = delete;
    FeedbackWriter& operator=(const FeedbackWriter&) = delete;

    void Push(std::unique_ptr<Job> job) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void Loop() {
        for (;;) {
            std::vector<std::unique_ptr<Job>> batch;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                batch.swap(queue_);
            }
            std::vector<const Fields*> fields;
            fields.reserve(batch.size());
            for (const auto& job : batch)
                fields.push_back(&job->fields);
            std::vector<StoreResult> results(batch.size(), Store(fields));
            // A batch larger than the room left may still hold messages that fit on their own.
            if (batch.size() > 1 && results.front() == StoreResult::Full) {
                for (std::size_t i = 0; i < batch.size(); ++i)
                    results[i] = Store({fields[i]});
            }
            for (std::size_t i = 0; i < batch.size(); ++i) {
                try {
                    batch[i]->Finish(results[i]);
                } catch (...) {
                    LogFailure("feedback answer lost", std::current_exception());
                }
            }
        }
    }

    StoreResult Store(const std::vector<const Fields*>& fields) {
        try {
            store_.AddAll(fields);
            return StoreResult::Stored;
        } catch (const StoreFull&) {
            return StoreResult::Full;
        } catch (const std::exception& e) {
            std::cerr << "feedback not stored: " << e.what() << std::endl;
            return StoreResult::Failed;
        }
    }

    FeedbackStore& store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::unique_ptr<Job>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

// Completes with what became of the fields, on the caller's executor.
template <class Token> auto AsyncStore(FeedbackWriter& writer, Fields fields, Token&& token) {
    return asio::async_initiate<Token, void(StoreResult)>(
        [&writer](auto handler, Fields toStore) {
            using Handler = decltype(handler);
            struct Pending : FeedbackWriter::Job {
                explicit Pending(Handler h) : handler(std::move(h)) {}
                void Finish(StoreResult result) override {
                    const auto executor = asio::get_associated_executor(handler);
                    asio::post(executor, [h = std::move(handler), result]() mutable { h(result); });
                }
                Handler handler;
            };
            auto job = std::make_unique<Pending>(std::move(handler));
            job->fields = std::move(toStore);
            writer.Push(std::move(job));
        },
        token, std::move(fields));
}

std::string LogTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(buffer + length, sizeof buffer - length, ".%03dZ", static_cast<int>(ms));
    return buffer;
}

std::string_view View(beast::string_view text) {
    return {text.data(), text.size()};
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return beast::iequals(beast::string_view(a.data(), a.size()),
                          beast::string_view(b.data(), b.size()));
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether an Accept-Encoding value admits gzip: listed, and not with a q-value of zero.
bool AcceptsGzip(std::string_view header) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const std::string_view name = TrimSpaces(item.substr(0, semicolon));
        if (!EqualsIgnoringCase(name, "gzip"))
            continue;
        if (semicolon == std::string_view::npos)
            return true;
        const std::string_view parameter = TrimSpaces(item.substr(semicolon + 1));
        return !(parameter.size() >= 3 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
                 parameter[1] == '=' &&
                 parameter.substr(2).find_first_not_of("0.") == std::string_view::npos);
    }
    return false;
}

// The answers are a few hundred bytes; an error leaves them uncompressed.
bool Gzip(const std::string& text, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&z, static_cast<uLong>(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

struct Reply {
    int status = 200;
    std::string body;
    bool keepAlive = true;
    std::int64_t retryAfterSeconds = 0; // sent as Retry-After when above 0
};

Reply ErrorReply(int status) {
    // A request the server refused in the middle is not read to its end, so nothing after it on
    // the connection can be trusted to start a request.
    const bool readWhole = status == 404 || status == 405 || status == 500;
    return {status, std::string(StatusText(status)) + "\r\n", readWhole};
}

class Server {
public:
    Server(const Config& config, FeedbackStore& store, FeedbackWriter& writer, int maxConnections,
           NowMs nowMs)
        : config_(config), store_(store), writer_(writer), maxConnections_(maxConnections),
          nowMs_(std::move(nowMs)),
          feedbackRate_(config.feedbackPerMinute, kFeedbackWindowMs, kMaxRateKeys) {}

    asio::awaitable<void> Listen(tcp::acceptor& acceptor, ssl::context* tls) {
        auto executor = co_await asio::this_coro::executor;
        for (;;) {
            tcp::socket socket(asio::make_strand(executor));
            beast::error_code ec;
            co_await acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
            if (ec == asio::error::operation_aborted)
                co_return;
            if (ec) {
                // Out of descriptors, most likely: give closing connections a moment.
                asio::steady_timer pause(executor, kAcceptRetry);
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            // Whatever one connection's start throws (out of memory, most likely) ends that
            // connection only, never the listener.
            try {
                Admit(std::move(socket), tls);
            } catch (...) {
                LogFailure("connection not served", std::current_exception());
            }
        }
    }

private:
    // Serves the connection in a slot of its own, or closes it at once when none is free, in
    // all or for its client. Closing costs the service nothing; an answer would hold the slot
    // a little longer, and on https would need a handshake first.
    void Admit(tcp::socket socket, ssl::context* tls) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        std::string client = ec ? std::string("-") : remote.address().to_string();
        std::string key = ClientKey(client);
        if (!TakeSlot(key)) {
            socket.close(ec);
            return;
        }
        auto finished = [this, key](std::exception_ptr error) {
            GiveSlot(key);
            if (error)
                LogFailure("connection failed", error);
        };
        try {
            auto strand = socket.get_executor();
            if (tls)
                asio::co_spawn(strand,
                               Serve(TlsStream(beast::tcp_stream(std::move(socket)), *tls),
                                     std::move(client), key),
                               finished);
            else
                asio::co_spawn(strand,
                               Serve(beast::tcp_stream(std::move(socket)), std::move(client), key),
                               finished);
        } catch (...) {
            GiveSlot(key);
            throw;
        }
    }

    bool TakeSlot(const std::string& key) {
        const std::lock_guard lock(slotsMutex_);
        if (connections_ >= maxConnections_)
            return false;
        // The table holds only clients with a connection open, so it is no larger than the
        // connections.
        int& held = connectionsByClient_[key];
        if (held >= config_.maxConnectionsPerAddress)
            return false;
        ++held;
        ++connections_;
        return true;
    }

    void GiveSlot(const std::string& key) {
        const std::lock_guard lock(slotsMutex_);
        --connections_;
        const auto found = connectionsByClient_.find(key);
        if (found != connectionsByClient_.end() && --found->second <= 0)
            connectionsByClient_.erase(found);
    }

    // 0 when the client may send a feedback now (which counts it), else the seconds until it
    // may.
    std::int64_t FeedbackWaitSeconds(const std::string& key) {
        const std::lock_guard lock(rateMutex_);
        const std::int64_t waitMs = feedbackRate_.Admit(key, nowMs_());
        return waitMs <= 0 ? 0 : (waitMs + 999) / 1000;
    }

    template <class Stream> static beast::tcp_stream& Lowest(Stream& stream) {
        return beast::get_lowest_layer(stream);
    }

    std::chrono::milliseconds Deadline() const {
        return std::chrono::milliseconds(config_.requestTimeoutMs);
    }

    template <class Stream>
    asio::awaitable<void> Serve(Stream stream, std::string client, std::string key) {
        constexpr bool kTls = std::is_same_v<Stream, TlsStream>;
        beast::error_code ec;
        auto token = asio::redirect_error(asio::use_awaitable, ec);
        beast::flat_buffer buffer(kMaxBufferedBytes);
        if constexpr (kTls) {
            // The handshake counts into the first request's time.
            Lowest(stream).expires_after(Deadline());
            co_await stream.async_handshake(ssl::stream_base::server, token);
            if (ec)
                co_return;
        }
        for (int served = 0; served < kMaxRequestsPerConnection; ++served) {
            if (!kTls || served > 0)
                Lowest(stream).expires_after(Deadline());
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(kMaxHeadBytes));
            // The body's limit is checked once the head is read, so that a body refused for its
            // encoding is refused for that, whatever its length.
            parser.body_limit(std::numeric_limits<std::uint64_t>::max());
            if (buffer.size() == 0) {
                // The request's time starts with its first byte; a connection closed or timed
                // out before that was idle, not a request.
                buffer.commit(co_await stream.async_read_some(buffer.prepare(kFirstRead), token));
                if (ec)
                    co_return;
            }
            const Clock::time_point started = Clock::now();
            co_await http::async_read_header(stream, buffer, parser, token);
            std::optional<Reply> refusal;
            if (!ec) {
                const auto& head = parser.get();
                if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) >
                    kMaxHeaderLines) {
                    refusal = ErrorReply(431);
                } else if (const auto encoding =
                               TrimSpaces(View(head[http::field::content_encoding]));
                           !encoding.empty() && !EqualsIgnoringCase(encoding, "identity")) {
                    // The program never compresses what it sends, and inflating is how a small
                    // body becomes a large one.
                    refusal = ErrorReply(415);
                } else if (head.find(http::field::transfer_encoding) != head.end() &&
                           !parser.chunked()) {
                    // Without chunked as the last coding the body has no end the server could
                    // find, and whatever it holds would be read as the next request.
                    refusal = ErrorReply(400);
                } else if (parser.content_length().value_or(0) > kMaxBodyBytes) {
                    refusal = ErrorReply(413);
                } else {
                    parser.body_limit(kMaxBodyBytes);
                    if (beast::iequals(head[http::field::expect], "100-continue")) {
                        http::response<http::empty_body> goOn{http::status::continue_,
                                                              head.version()};
                        co_await http::async_write(stream, goOn, token);
                    }
                    if (!ec)
                        co_await http::async_read(stream, buffer, parser, token);
                }
            }
            if (ec) {
                if (ec == http::error::header_limit)
                    refusal = ErrorReply(431);
                else if (ec == http::error::body_limit)
                    refusal = ErrorReply(413);
                else if (ec.category() ==
                             http::make_error_code(http::error::header_limit).category() &&
                         ec != http::error::end_of_stream && ec != http::error::partial_message)
                    refusal = ErrorReply(400);
                else {
                    // Timed out (the stream is closed already) or gone: nobody to answer.
                    Log(client, parser, buffer, ec == beast::error::timeout ? 408 : 400, 0,
                        started);
                    co_return;
                }
            }
            const auto& request = parser.get();
            Reply reply;
            if (refusal) {
                reply = std::move(*refusal);
            } else {
                try {
                    reply = co_await Respond(request, key);
                } catch (...) {
                    LogFailure("request failed", std::current_exception());
                    reply = ErrorReply(500);
                }
            }
            http::response<http::string_body> response{static_cast<http::status>(reply.status),
                                                       request.version()};
            response.set(http::field::content_type, "text/plain; charset=utf-8");
            if (reply.status == 405)
                response.set(http::field::allow, "POST");
            if (reply.retryAfterSeconds > 0)
                response.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
            std::string compressed;
            if (AcceptsGzip(View(request[http::field::accept_encoding])) &&
                Gzip(reply.body, compressed)) {
                response.set(http::field::content_encoding, "gzip");
                response.body() = std::move(compressed);
            } else {
                response.body() = std::move(reply.body);
            }
            const bool keepAlive = reply.keepAlive && !refusal && request.keep_alive() &&
                                   served + 1 < kMaxRequestsPerConnection;
            response.keep_alive(keepAlive);
            response.prepare_payload();
            // A HEAD answer says how long the body would be and sends none: a client on a kept
            // connection reads the next answer right after the head.
            if (request.method() == http::verb::head)
                response.body().clear();
            const std::size_t bytes = response.body().size();
            Lowest(stream).expires_after(Deadline());
            co_await http::async_write(stream, response, token);
            Log(client, parser, buffer, reply.status, ec ? 0 : bytes, started);
            if (ec)
                co_return;
            if (!keepAlive)
                break;
        }
        // Closing with unread input resets the connection, which can take the answer with it;
        // a client gets a short while to read the answer and close (or stop sending), and many
        // never answer TLS's closing message at all.
        Lowest(stream).expires_after(std::min(Deadline(), kLinger));
        if constexpr (kTls) {
            co_await stream.async_shutdown(token);
        } else {
            stream.socket().shutdown(tcp::socket::shutdown_send, ec);
            std::size_t drained = 0;
            char scratch[4096];
            while (!ec && drained < kMaxLingerBytes)
                drained += co_await stream.async_read_some(asio::buffer(scratch), token);
        }
    }

    asio::awaitable<Reply> Respond(const http::request<http::string_body>& request,
                                   const std::string& key) {
        const std::string_view target = View(request.target());
        const std::string_view path = target.substr(0, target.find('?'));
        const bool known = path == "/php/check2.php" || path == "/php/feedback.php" ||
                           (config_.testReadback && path == "/test/last-feedback");
        if (!known)
            co_return ErrorReply(404);
        if (request.method() != http::verb::post)
            co_return ErrorReply(405);
        Fields fields;
        switch (ReadForm(request.body(), fields)) {
        case FormProblem::TooManyFields:
            co_return Reply{400, "ERROR: too many fields\r\n"};
        case FormProblem::NotText:
            co_return Reply{400, "ERROR: not text\r\n"};
        case FormProblem::None:
            break;
        }
        const std::string* cmd = nullptr;
        const std::string* version = nullptr;
        const std::string* feedback = nullptr;
        for (const auto& [name, value] : fields) {
            if (name == "cmd" && !cmd)
                cmd = &value;
            else if (name == "version" && !version)
                version = &value;
            else if (name == "feedback" && !feedback)
                feedback = &value;
        }
        if (path == "/php/check2.php") {
            if (!cmd || *cmd != "check" || !version)
                co_return Reply{200, "ERROR: not an update check\r\n"};
            co_return Reply{200, CheckAnswer(config_, *version)};
        }
        if (path == "/test/last-feedback")
            co_return Reply{200, EncodeForm(store_.Last())};
        if (!cmd || *cmd != "feedback" || !feedback || feedback->empty())
            co_return Reply{200, "ERROR: no feedback\r\n"};
        if (const std::int64_t waitSeconds = FeedbackWaitSeconds(key); waitSeconds > 0)
            co_return Reply{429, "ERROR: too many messages, try again later\r\n", true,
                            waitSeconds};
        // The fields move into the writer's job: a copy would be held until its batch commits.
        switch (co_await AsyncStore(writer_, std::move(fields), asio::use_awaitable)) {
        case StoreResult::Stored:
            co_return Reply{200, "OK"};
        case StoreResult::Full:
            co_return Reply{503, "ERROR: no room for messages\r\n"};
        case StoreResult::Failed:
            break;
        }
        co_return Reply{500, "ERROR: not stored\r\n"};
    }

    void Log(const std::string& client, const http::request_parser<http::string_body>& parser,
             const beast::flat_buffer& buffer, int status, std::size_t bytes,
             Clock::time_point started) {
        // The parser keeps the request line once it has read it; a line that never came whole
        // is logged as far as it came.
        const auto& head = parser.get();
        std::string_view method = View(head.method_string());
        std::string_view target = View(head.target());
        if (method.empty()) {
            const std::string_view start(static_cast<const char*>(buffer.cdata().data()),
                                         std::min<std::size_t>(buffer.size(), 512));
            const std::string_view line = start.substr(0, start.find("\r\n"));
            const std::size_t space = line.find(' ');
            method = line.substr(0, space);
            if (space != std::string_view::npos)
                target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        const std::string line =
            AccessLogLine(LogTime(), client, method, target, status, bytes, ms);
        const std::lock_guard lock(logMutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    const Config& config_;
    FeedbackStore& store_;
    FeedbackWriter& writer_;
    const int maxConnections_;
    const NowMs nowMs_;
    std::mutex slotsMutex_;
    int connections_ = 0;
    std::unordered_map<std::string, int> connectionsByClient_;
    std::mutex rateMutex_;
    RateLimit feedbackRate_;
    std::mutex logMutex_;
};

// Raises the descriptor limit as far as allowed and returns how many connections fit in it.
int ConnectionsThatFit(int wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    const rlim_t needed = static_cast<rlim_t>(wanted) + kSpareDescriptors;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed)
        return wanted;
    return static_cast<int>(std::max<rlim_t>(
        1, limit.rlim_cur > kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : 1));
}

// Opens a listener on host and port (-1: any free port); returns the bound port, or -1.
int Bind(tcp::acceptor& acceptor, const std::string& host, int port) {
    beast::error_code ec;
    tcp::resolver resolver(acceptor.get_executor());
    const auto endpoints =
        resolver.resolve(host, std::to_string(port == -1 ? 0 : port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty())
        return -1;
    const tcp::endpoint endpoint = *endpoints.begin();
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return -1;
    return acceptor.local_endpoint().port();
}

} // namespace

int Run(const Config& config, NowMs nowMs) {
    if (!nowMs) {
        nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       Clock::now().time_since_epoch())
                .count();
        };
    }
    FeedbackStore store(config.database, config.busyTimeoutMs, config.maxDatabaseMiB);
    FeedbackWriter writer(store);
    asio::io_context io;
    tcp::acceptor plain(io);
    tcp::acceptor secure(io);
    std::unique_ptr<ssl::context> tls;
    int httpPort = 0;
    int httpsPort = 0;
    if (config.httpPort != 0) {
        httpPort = Bind(plain, config.bind, config.httpPort);
        if (httpPort <= 0) {
            std::cerr << "cannot listen for http on " << config.bind << "\n";
            return 1;
        }
    }
    if (config.httpsPort != 0) {
        tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        try {
            tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                             ssl::context::no_tlsv1_1);
            tls->use_certificate_chain_file(config.cert);
            tls->use_private_key_file(config.key, ssl::context::pem);
        } catch (const std::exception&) {
            std::cerr << "cannot use the certificate " << config.cert << " and key " << config.key
                      << "\n";
            return 1;
        }
        httpsPort = Bind(secure, config.bind, config.httpsPort);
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
    const int maxConnections = ConnectionsThatFit(config.maxConnections);
    std::cout << "listening on " << config.bind << ": http " << httpPort << ", https " << httpsPort
              << "; at most " << maxConnections << " connections" << std::endl;

    Server server(config, store, writer, maxConnections, std::move(nowMs));
    auto report = [](std::exception_ptr error) {
        if (error)
            std::cerr << "a listener stopped" << std::endl;
    };
    if (httpPort != 0)
        asio::co_spawn(io, server.Listen(plain, nullptr), report);
    if (httpsPort != 0)
        asio::co_spawn(io, server.Listen(secure, tls.get()), report);
    // A handler that throws ends only its own work: run() is entered again, and the service
    // keeps every other connection and its listeners.
    auto serve = [&io] {
        for (;;) {
            try {
                io.run();
                return;
            } catch (...) {
                LogFailure("a handler failed", std::current_exception());
            }
        }
    };
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(serve);
    serve();
    for (auto& thread : pool)
        thread.join();
    return 0;
}

} // namespace refservice
