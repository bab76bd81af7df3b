// The services' Win32 side that needs no service: the e-mail pattern, the registry, the system
// description, ServicePost's failures, and the checker thread with its main-window functions.
#include "core/text.h"
#include "services/checker_win32.h"
#include "services/email_win32.h"
#include "services/http_win32.h"
#include "services/os_description_win32.h"
#include "services/registry_win32.h"
#include "services/service_text.h"
#include "win32/error.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <string>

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

// Answers every check with a newer version, and counts the requests in a counter that outlives
// it: the checker frees its ports when it ends.
class NewerVersionClient : public ServiceClient {
public:
    explicit NewerVersionClient(std::atomic<int>& posts) : posts_(posts) {}
    std::u16string Post(std::u16string_view, const std::vector<std::u16string>&, int) override {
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

TEST(TChecker, RunsOnItsOwnThreadAndPostsWhenDone) {
    ScopedTestKey key;
    CheckerShared shared;
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::atomic<int> posts{0};
    auto client = std::make_unique<NewerVersionClient>(posts);
    CheckerPorts ports{std::move(client),
                       std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, key.path()),
                       std::make_unique<FixedSystem>()};
    const CheckerIdentity identity{u"ZELTANA - Panewright", u"3.3", u"localhost", false};

    EXPECT_FALSE(CheckerFinished(shared).done) << "nothing started yet";
    ASSERT_TRUE(TimerCheckerTimer(shared, identity, std::move(ports), window));
    EXPECT_FALSE(TimerCheckerTimer(shared, identity, CheckerPorts{}, window))
        << "a second tick starts nothing";

    MSG message{};
    bool done = false;
    for (int i = 0; i < 500 && !done; ++i) {
        done = ::PeekMessageW(&message, window, kCheckerDoneMessage, kCheckerDoneMessage,
                              PM_REMOVE) != 0;
        if (!done)
            ::Sleep(10);
    }
    ASSERT_TRUE(done) << "the checker never reported";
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
    ::DestroyWindow(window);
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
    CheckerShared shared;
    std::atomic<int> posts{0};
    auto client = std::make_unique<NewerVersionClient>(posts);
    TChecker::Start(
        shared, CheckerIdentity{u"ZELTANA - Panewright", u"3.3", u"localhost", false},
        CheckerPorts{std::move(client),
                     std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, key.path()),
                     std::make_unique<FixedSystem>()},
        nullptr);
    shared.CheckerStarted = true;
    for (int i = 0; i < 500 && !shared.CheckerDone.load(std::memory_order_acquire); ++i)
        ::Sleep(10);
    const CheckerFinish finish = CheckerFinished(shared);
    ASSERT_TRUE(finish.done);
    EXPECT_FALSE(finish.menuChecked);
    EXPECT_FALSE(finish.showNotice);
    EXPECT_EQ(posts.load(), 0);
}

TEST(ProgramCheckerIdentity, AsksTheConfiguredHostOverHttpsOnly) {
    const CheckerIdentity identity = ProgramCheckerIdentity(u"ZELTANA - Panewright", u"3.3");
    EXPECT_EQ(identity.serviceHost, ServiceHost());
    EXPECT_EQ(identity.plainHttpRetry, PlainHttpRetryEnabled());
    // Off unless the build sets PANEWRIGHT_PLAIN_HTTP_RETRY.
    EXPECT_EQ(PlainHttpRetryEnabled(), PANEWRIGHT_BUILD_PLAIN_HTTP_RETRY != 0);
}

} // namespace
