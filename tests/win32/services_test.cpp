// The services' Win32 side that needs no service: the e-mail pattern, the registry, the system
// description, ServicePost's failures, and the checker thread with its main-window functions.
#include "core/text.h"
#include "services/checker_win32.h"
#include "services/email_win32.h"
#include "services/http_win32.h"
#include "services/os_description_win32.h"
#include "services/registry_win32.h"
#include "services/service_text.h"
#include "support/harness.h"
#include "win32/error.h"
#include "win32/worker.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace services;

// A key of this test run under HKCU, deleted afterwards.
class ScopedTestKey {
public:
    ScopedTestKey()
        : path_(L"Software\\ZELTANA\\PanewrightTest" + std::to_wstring(::GetCurrentProcessId())) {}
    ~ScopedTestKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
    const std::wstring& path() const { return path_; }
    void setValue(const std::wstring& name, DWORD type, const void* data, DWORD size) const {
        HKEY raw = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        win32::UniqueKey key(raw);
        ASSERT_EQ(::RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data),
                                   size),
                  ERROR_SUCCESS);
    }

private:
    std::wstring path_;
};

TEST(IsValidEmail, MatchesTheWholeTextAgainstThePattern) {
    const struct {
        std::u16string text;
        bool valid;
    } cases[] = {
        {u"first.last+tag@mail.example.com", true},
        {u"a@b.cd", true},
        {u"a_b-c@x-y.z9", true},
        {u"a@b.c.d", true},
        {u"user@localhost", false}, // no dot after the "@" part
        {u"a@b.", false},           // nothing after the dot
        {u"a@b.c-", false},         // ends with neither letter nor digit
        {u"@b.cd", false},
        {u"a b@c.de", false},
        {u"a@b.cd ", false},          // the caller trims first
        {u"a@b.cd\n", false},         // "$" must not stop before a final newline
        {u"jörg@example.com", false}, // a letter outside A to Z
        {u"a@exämple.com", false},
        {u"", false},
        {u"a@@b.cd", false},
        {u"A@B.CD", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << std::string(c.text.begin(), c.text.end());
}

TEST(ReadRegistryString, ReadsStringsAndRejectsOtherTypes) {
    ScopedTestKey key;
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path(), L"MachineGuid", 0), u"")
        << "missing key";
    const wchar_t guid[] = L"0e2b6f3a-9c1d-4b8e-a7f5-3d2c1b0a9f8e";
    key.setValue(L"Text", REG_SZ, guid, sizeof(guid));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path(), L"Text", 0),
              u"0e2b6f3a-9c1d-4b8e-a7f5-3d2c1b0a9f8e");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path(), L"Missing", 0), u"");
    // Stored without its terminator: still read whole, nothing beyond it.
    key.setValue(L"Unterminated", REG_SZ, L"abcX", 3 * sizeof(wchar_t));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path(), L"Unterminated", 0), u"abc");
    const DWORD number = 7;
    key.setValue(L"Number", REG_DWORD, &number, sizeof(number));
    EXPECT_THROW(ReadRegistryString(HKEY_CURRENT_USER, key.path(), L"Number", 0),
                 win32::Win32Error);
    key.setValue(L"Expand", REG_EXPAND_SZ, guid, sizeof(guid));
    EXPECT_THROW(ReadRegistryString(HKEY_CURRENT_USER, key.path(), L"Expand", 0),
                 win32::Win32Error);

    // The machine's own identifier is there in the prefix, in the 64-bit view.
    const std::u16string machine = ReadMachineGuid();
    EXPECT_EQ(machine.size(), 36u);
}

TEST(RegistryUpdateSettings, KeepsStringsInTheSettingsSubkey) {
    ScopedTestKey key;
    RegistryUpdateSettings settings(HKEY_CURRENT_USER, key.path());
    EXPECT_THROW(settings.Write(u"ShowUpdate", u"0"), win32::Win32Error) << "not open yet";
    EXPECT_FALSE(settings.Read(u"ShowUpdate").has_value());
    settings.Open();
    EXPECT_FALSE(settings.Read(u"ShowUpdate").has_value());
    settings.Write(u"ShowUpdate", u"0");
    settings.Write(u"CurrentURL", ScrambleText(u"https://x/ü"));
    EXPECT_EQ(settings.Read(u"ShowUpdate"), std::optional<std::u16string>(u"0"));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path() + L"\\Settings", L"ShowUpdate", 0),
              u"0");
    EXPECT_EQ(UnscrambleText(*settings.Read(u"CurrentURL")), u"https://x/ü");
    // A value of another type reads as missing, so its default applies.
    const DWORD number = 0;
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (key.path() + L"\\Settings").c_str(), 0,
                              KEY_SET_VALUE, &raw),
              ERROR_SUCCESS);
    win32::UniqueKey sub(raw);
    ASSERT_EQ(::RegSetValueExW(sub.get(), L"LastUpdateCheckCount", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&number), sizeof(number)),
              ERROR_SUCCESS);
    EXPECT_FALSE(settings.Read(u"LastUpdateCheckCount").has_value());
}

TEST(OsDescription, DescribesThePrefixsWindows) {
    // The test prefix is set to Windows 10 before the tests run.
    const OsVersionFacts facts = ReadOsVersionFacts();
    EXPECT_EQ(facts.major, 10u);
    EXPECT_EQ(facts.minor, 0u);
    EXPECT_TRUE(facts.nativeX64);
    EXPECT_TRUE(facts.workstation);
    const std::u16string text = OsDescription();
    EXPECT_TRUE(text.starts_with(u"Windows 10 (Version 10.0, Build "));
    EXPECT_TRUE(text.ends_with(u", 64-bit Edition)"));
    EXPECT_EQ(OsDescription(), text) << "read once per process";
}

// A port on loopback that nothing listens on.
int ClosedPort() {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(s);
    return ntohs(address.sin_port);
}

TEST(ServicePost, FailsWithTheHttpLayersMessage) {
    const std::u16string port = core::IntToText(ClosedPort());
    for (const std::u16string scheme : {u"https://", u"http://"}) {
        try {
            ServicePost(scheme + u"127.0.0.1:" + port + u"/php/check2.php", {u"cmd=check"}, 2000);
            ADD_FAILURE() << "a closed port gave an answer";
        } catch (const ServiceError& e) {
            EXPECT_FALSE(e.message().empty());
        }
    }
    EXPECT_THROW(ServicePost(u"not a url", {}, 1000), ServiceError);
}

// A server on loopback that hands each connection to `serve` on a thread of its own and keeps
// the first line of each request head it reads. stop() ends the connections it holds open.
class LoopbackServer {
public:
    using Serve = std::function<void(SOCKET client, LoopbackServer& server)>;

    explicit LoopbackServer(Serve serve) : serve_(std::move(serve)) {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 8);
        int length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const SOCKET client = ::accept(listener_, nullptr, nullptr);
                if (client == INVALID_SOCKET)
                    return;
                std::lock_guard lock(mutex_);
                clients_.push_back(client);
                workers_.emplace_back([this, client] { serve_(client, *this); });
            }
        });
    }
    ~LoopbackServer() {
        stop();
        ::closesocket(listener_);
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (std::thread& worker : workers)
            worker.join();
    }
    int port() const { return port_; }
    bool stopped() const { return stopped_; }
    void stop() {
        stopped_ = true;
        std::lock_guard lock(mutex_);
        for (SOCKET client : clients_)
            ::shutdown(client, SD_BOTH);
    }
    // Reads a request head (up to the empty line) and notes its first line.
    std::string readHead(SOCKET client) {
        std::string head;
        char c = 0;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
               ::recv(client, &c, 1, 0) == 1)
            head += c;
        std::lock_guard lock(mutex_);
        firstLines_.push_back(head.substr(0, head.find("\r\n")));
        return head;
    }
    std::vector<std::string> firstLines() const {
        std::lock_guard lock(mutex_);
        return firstLines_;
    }

private:
    Serve serve_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stopped_{false};
    mutable std::mutex mutex_;
    std::vector<SOCKET> clients_;
    std::vector<std::thread> workers_;
    std::vector<std::string> firstLines_;
    std::thread acceptor_;
};

void SendText(SOCKET client, const std::string& text) {
    ::send(client, text.data(), static_cast<int>(text.size()), 0);
}

// A server that starts an answer and then trickles its head a byte at a time for as long as it
// runs: every read gets a byte within any time-out, so only a bound on the whole request ends
// the wait. The call gets 1.5 s in all and must be back well before 5 s more have passed.
TEST(ServicePost, ATricklingServerCannotHoldTheCallBeyondItsBudget) {
    LoopbackServer server([](SOCKET client, LoopbackServer& self) {
        self.readHead(client);
        SendText(client, "HTTP/1.1 200 OK\r\nX-Trickle: ");
        while (!self.stopped() && ::send(client, "a", 1, 0) == 1)
            ::Sleep(100); // the server's pace, not a wait of the test
        ::closesocket(client);
    });
    std::atomic<bool> returned{false};
    std::u16string error;
    std::thread call([&] {
        try {
            ServicePost(u"http://127.0.0.1:" + core::IntToText(server.port()) + u"/php/check2.php",
                        {u"cmd=check"}, 500, 1500);
        } catch (const ServiceError& e) {
            error = e.message();
        }
        returned = true;
    });
    const bool inTime = testing_support::WaitUntil([&] { return returned.load(); }, 1500 + 5000);
    server.stop(); // ends the trickle, so that a call that overran comes back all the same
    call.join();
    EXPECT_TRUE(inTime) << "ServicePost still waited 5 s after its budget had run out";
    EXPECT_FALSE(error.empty()) << "a request that never got its answer gave one";
}

// The proxy that the user set in Windows' settings (Internet Settings of the current user),
// for the life of the object; what was there before comes back afterwards.
class ScopedUserProxy {
public:
    static constexpr wchar_t kSettings[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    static constexpr wchar_t kConnections[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

    ScopedUserProxy(const std::string& proxy, const std::string& bypass) {
        save(kSettings, L"ProxyEnable");
        save(kSettings, L"ProxyServer");
        save(kSettings, L"ProxyOverride");
        save(kConnections, L"DefaultConnectionSettings");
        const DWORD enable = 1;
        set(kSettings, L"ProxyEnable", REG_DWORD, &enable, sizeof(enable));
        const std::wstring server(proxy.begin(), proxy.end());
        const std::wstring override(bypass.begin(), bypass.end());
        set(kSettings, L"ProxyServer", REG_SZ, server.c_str(),
            static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
        set(kSettings, L"ProxyOverride", REG_SZ, override.c_str(),
            static_cast<DWORD>((override.size() + 1) * sizeof(wchar_t)));
        // The binary form Windows keeps for the connection: a header, the flags (2: a fixed
        // proxy), then the proxy, the bypass list and the script address, each with its length.
        std::string blob;
        const auto dword = [&blob](DWORD value) {
            blob.append(reinterpret_cast<const char*>(&value), sizeof(value));
        };
        dword(0x46);
        dword(1);
        dword(2);
        dword(static_cast<DWORD>(proxy.size()));
        blob += proxy;
        dword(static_cast<DWORD>(bypass.size()));
        blob += bypass;
        dword(0);
        blob.append(32, '\0');
        set(kConnections, L"DefaultConnectionSettings", REG_BINARY, blob.data(),
            static_cast<DWORD>(blob.size()));
    }
    ~ScopedUserProxy() {
        for (const Saved& s : saved_) {
            HKEY raw = nullptr;
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, s.key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &raw, nullptr) != ERROR_SUCCESS)
                continue;
            win32::UniqueKey key(raw);
            if (s.existed)
                ::RegSetValueExW(key.get(), s.name, 0, s.type,
                                 reinterpret_cast<const BYTE*>(s.data.data()),
                                 static_cast<DWORD>(s.data.size()));
            else
                ::RegDeleteValueW(key.get(), s.name);
        }
    }

private:
    struct Saved {
        const wchar_t* key;
        const wchar_t* name;
        bool existed = false;
        DWORD type = 0;
        std::string data;
    };
    void save(const wchar_t* key, const wchar_t* name) {
        Saved s{key, name, false, 0, {}};
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &s.type, nullptr, &size) ==
            ERROR_SUCCESS) {
            s.data.resize(size);
            s.existed = ::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &s.type,
                                       s.data.data(), &size) == ERROR_SUCCESS;
            s.data.resize(size);
        }
        saved_.push_back(std::move(s));
    }
    static void set(const wchar_t* key, const wchar_t* name, DWORD type, const void* data,
                    DWORD size) {
        HKEY raw = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &raw, nullptr),
                  ERROR_SUCCESS);
        win32::UniqueKey opened(raw);
        ASSERT_EQ(
            ::RegSetValueExW(opened.get(), name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
    }
    std::vector<Saved> saved_;
};

// Behind the user's proxy, requests go through it: a plain one is handed over whole, a secure
// one asks it for a tunnel. The host is one that no resolver knows, so only the proxy can
// carry the request.
TEST(ServicePost, GoesThroughTheProxyTheUserSet) {
    LoopbackServer proxy([](SOCKET client, LoopbackServer& self) {
        const std::string head = self.readHead(client);
        if (head.starts_with("CONNECT ")) {
            SendText(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        } else {
            const auto at = head.find("Content-Length: ");
            std::string body(at == std::string::npos ? 0 : std::stoul(head.substr(at + 16)), '\0');
            if (!body.empty())
                ::recv(client, body.data(), static_cast<int>(body.size()), MSG_WAITALL);
            SendText(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                             "Content-Length: 2\r\nConnection: close\r\n\r\nOK");
        }
        ::shutdown(client, SD_SEND);
        ::closesocket(client);
    });
    const ScopedUserProxy userProxy("127.0.0.1:" + std::to_string(proxy.port()), "");
    EXPECT_EQ(
        ServicePost(u"http://service.panewright.invalid/php/feedback.php", {u"cmd=feedback"}, 3000),
        u"OK");
    EXPECT_THROW(
        ServicePost(u"https://service.panewright.invalid/php/check2.php", {u"cmd=check"}, 3000),
        ServiceError);
    const std::vector<std::string> lines = proxy.firstLines();
    const auto saw = [&lines](const std::string& start, const std::string& end) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(start) && line.ends_with(end);
        });
    };
    // The whole address goes to the proxy, with or without the default port.
    EXPECT_TRUE(saw("POST http://service.panewright.invalid", "/php/feedback.php HTTP/1.1"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(saw("CONNECT service.panewright.invalid:443 HTTP/1.1", ""))
        << ::testing::PrintToString(lines);
}

// Answers every check with a newer version, and counts the requests in a counter that outlives
// it: the checker frees its ports when it ends.
class NewerVersionClient : public ServiceClient {
public:
    explicit NewerVersionClient(std::atomic<int>& posts) : posts_(posts) {}
    std::u16string Post(std::u16string_view, const std::vector<std::u16string>&, int,
                        int) override {
        ++posts_;
        return u"<version>3.4</version>\r\n<url></url>\r\n\r\n<result>1</result>\r\n";
    }

private:
    std::atomic<int>& posts_;
};

class FixedSystem : public CheckerSystem {
public:
    std::u16string ReadMachineGuid() override { return u"guid"; }
    std::u16string OsDescription() override { return u"os"; }
    std::u16string SystemLocaleName() override { return u"en-US"; }
    std::u16string Today() override { return u"12/15/2026"; }
    void ShowImportant(std::u16string_view) override {}
};

// A message-only window that counts the checker's "done" messages it is given.
class DoneWindow {
public:
    DoneWindow() {
        WNDCLASSW cls{};
        cls.lpfnWndProc = Proc;
        cls.hInstance = ::GetModuleHandleW(nullptr);
        cls.lpszClassName = L"PanewrightCheckerDoneTest";
        ::RegisterClassW(&cls); // fails harmlessly when a test made one before
        hwnd_ = ::CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  cls.hInstance, this);
    }
    ~DoneWindow() { ::DestroyWindow(hwnd_); }
    DoneWindow(const DoneWindow&) = delete;
    DoneWindow& operator=(const DoneWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    int received() const { return received_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        } else if (message == kCheckerDoneMessage) {
            if (auto* self =
                    reinterpret_cast<DoneWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                ++self->received_;
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
    int received_ = 0;
};

TEST(TChecker, RunsOnItsOwnThreadAndPostsWhenDone) {
    ScopedTestKey key;
    const auto checker = std::make_shared<CheckerShared>();
    CheckerShared& shared = *checker;
    const DoneWindow doneWindow;
    HWND window = doneWindow.hwnd();
    ASSERT_NE(window, nullptr);
    std::atomic<int> posts{0};
    auto client = std::make_unique<NewerVersionClient>(posts);
    CheckerPorts ports{std::move(client),
                       std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, key.path()),
                       std::make_unique<FixedSystem>()};
    const CheckerIdentity identity{u"ZELTANA - Panewright", u"3.3", u"localhost", false};

    TChecker thread;
    EXPECT_FALSE(CheckerFinished(shared).done) << "nothing started yet";
    ASSERT_TRUE(TimerCheckerTimer(thread, checker, identity, std::move(ports), window));
    EXPECT_FALSE(TimerCheckerTimer(thread, checker, identity, CheckerPorts{}, window))
        << "a second tick starts nothing";

    ASSERT_TRUE(testing_support::WaitUntil([&] { return doneWindow.received() > 0; }))
        << "the checker never reported";
    EXPECT_EQ(doneWindow.received(), 1);
    const CheckerFinish finish = CheckerFinished(shared);
    EXPECT_TRUE(finish.done);
    EXPECT_TRUE(finish.menuChecked);
    EXPECT_TRUE(finish.showNotice);
    EXPECT_EQ(posts.load(), 1);
    EXPECT_EQ(shared.result.ServerVersion, u"3.4");

    // "Update Notifications" writes through the key the checker left open.
    EXPECT_FALSE(UpdateNotifications1Click(shared, true));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path() + L"\\Settings", L"ShowUpdate", 0),
              u"0");
    EXPECT_TRUE(UpdateNotifications1Click(shared, false));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path() + L"\\Settings", L"ShowUpdate", 0),
              u"1");
}

TEST(TChecker, ShowUpdateZeroLeavesTheMenuUncheckedAndSendsNothing) {
    ScopedTestKey key;
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (key.path() + L"\\Settings").c_str(), 0, nullptr,
                                0, KEY_SET_VALUE, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    win32::UniqueKey sub(raw);
    ASSERT_EQ(::RegSetValueExW(sub.get(), L"ShowUpdate", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(L"0"), 2 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    const auto checker = std::make_shared<CheckerShared>();
    CheckerShared& shared = *checker;
    std::atomic<int> posts{0};
    auto client = std::make_unique<NewerVersionClient>(posts);
    TChecker thread;
    thread.Start(
        checker, CheckerIdentity{u"ZELTANA - Panewright", u"3.3", u"localhost", false},
        CheckerPorts{std::move(client),
                     std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, key.path()),
                     std::make_unique<FixedSystem>()},
        nullptr);
    shared.CheckerStarted = true;
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        return shared.CheckerDone.load(std::memory_order_acquire);
    })) << "the checker never finished";
    const CheckerFinish finish = CheckerFinished(shared);
    ASSERT_TRUE(finish.done);
    EXPECT_FALSE(finish.menuChecked);
    EXPECT_FALSE(finish.showNotice);
    EXPECT_EQ(posts.load(), 0);
}

// The program is closed while the update check waits for a service that takes the connection
// and never answers: the checker's owner stops it within the worker's deadline, and nothing is
// reported to the window. The exchange under it is closed and left to the program's exit.
TEST(TChecker, ACheckStillWaitingAtExitIsStoppedWithinItsDeadline) {
    win32::EndKeptWorkers(); // what tests before this one left
    ScopedTestKey key;
    std::atomic<bool> connected{false};
    LoopbackServer silent([&](SOCKET client, LoopbackServer& self) {
        connected = true;
        char byte = 0;
        while (!self.stopped() && ::recv(client, &byte, 1, 0) > 0) {
        }
        ::closesocket(client);
    });
    const DoneWindow doneWindow;
    ASSERT_NE(doneWindow.hwnd(), nullptr);
    const auto checker = std::make_shared<CheckerShared>();
    {
        TChecker thread;
        ASSERT_TRUE(TimerCheckerTimer(
            thread, checker,
            CheckerIdentity{u"ZELTANA - Panewright", u"3.3",
                            u"127.0.0.1:" + core::IntToText(silent.port()), false},
            CheckerPorts{std::make_shared<WinHttpServiceClient>(),
                         std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, key.path()),
                         std::make_unique<FixedSystem>()},
            doneWindow.hwnd()));
        ASSERT_TRUE(testing_support::WaitUntil([&] { return connected.load(); }))
            << "the check never reached the service";
        EXPECT_TRUE(thread.Stop()) << "the checker was still running at its deadline";
    }
    EXPECT_FALSE(checker->CheckerDone.load(std::memory_order_acquire));
    // A report would be queued already: the checker has ended.
    testing_support::WaitUntil([] { return true; });
    EXPECT_EQ(doneWindow.received(), 0) << "a stopped check reported to the window";
    win32::EndKeptWorkers();
}

TEST(ProgramCheckerIdentity, AsksTheConfiguredHostOverHttpsOnly) {
    const CheckerIdentity identity = ProgramCheckerIdentity(u"ZELTANA - Panewright", u"3.3");
    EXPECT_EQ(identity.serviceHost, ServiceHost());
    EXPECT_EQ(identity.plainHttpRetry, PlainHttpRetryEnabled());
    // Off unless the build sets PANEWRIGHT_PLAIN_HTTP_RETRY.
    EXPECT_EQ(PlainHttpRetryEnabled(), PANEWRIGHT_BUILD_PLAIN_HTTP_RETRY != 0);
}

} // namespace
