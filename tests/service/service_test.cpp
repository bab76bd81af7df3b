// The reference service on its own: its formats, its store, and a live listener on loopback.
#include "service.h"

#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using refservice::Fields;

TEST(ReferenceService, ReadsFormsAsBrowsersSendThem) {
    EXPECT_EQ(refservice::ParseForm("cmd=feedback&feedback=a%26b%3Dc%2Bd+e&email="),
              (Fields{{"cmd", "feedback"}, {"feedback", "a&b=c+d e"}, {"email", ""}}));
    EXPECT_EQ(refservice::ParseForm("x=%C3%BC%zz&&y"), (Fields{{"x", "ü%zz"}, {"y", ""}}));
    const Fields fields{{"feedback", "I like it!\rNice & more"}, {"email", "a+b@c.de"}};
    EXPECT_EQ(refservice::ParseForm(refservice::EncodeForm(fields)), fields);
}

TEST(ReferenceService, AnswersTheCheckWithSixTaggedLines) {
    refservice::Config config;
    config.version = "3.4";
    config.url = "https://www.panewright.example/get";
    config.important = "Read me";
    EXPECT_EQ(refservice::CheckAnswer(config, "3.3"),
              "<version>3.4</version>\r\n<url>https://www.panewright.example/get</url>\r\n"
              "<date></date>\r\n<result>1</result>\r\n<info></info>\r\n"
              "<important>Read me</important>\r\n");
    EXPECT_NE(refservice::CheckAnswer(config, "3.4").find("<result>0</result>"), std::string::npos);
}

TEST(ReferenceService, ReadsItsConfiguration) {
    const auto config = refservice::ParseConfig(
        "# comment\nversion = 3.5\r\nurl=https://x/\nhttp_port = -1\nhttps_port=0\n"
        "test_readback = on\n");
    EXPECT_EQ(config.version, "3.5");
    EXPECT_EQ(config.url, "https://x/");
    EXPECT_EQ(config.httpPort, -1);
    EXPECT_EQ(config.httpsPort, 0);
    EXPECT_TRUE(config.testReadback);
    EXPECT_THROW(refservice::ParseConfig("colour = blue\n"), std::runtime_error);
    EXPECT_THROW(refservice::ParseConfig("http_port = 99999\n"), std::runtime_error);
    EXPECT_THROW(refservice::ParseConfig("just words\n"), std::runtime_error);
}

TEST(ReferenceService, StoresFeedbackWithTheFieldsAsReceived) {
    refservice::FeedbackStore store(":memory:");
    EXPECT_TRUE(store.Last().empty());
    store.Add({{"cmd", "feedback"}, {"appname", "A"}, {"version", "3.3"}, {"feedback", "hi"}});
    EXPECT_EQ(store.Last(), (Fields{{"fields", "cmd,appname,version,feedback"},
                                    {"appname", "A"},
                                    {"version", "3.3"},
                                    {"feedback", "hi"}}));
    store.Add({{"cmd", "feedback"}, {"feedback", "x"}, {"email", "a@b.cd"}});
    EXPECT_EQ(store.Last().back(), (std::pair<std::string, std::string>{"email", "a@b.cd"}));
}

// Starts a listener on a free loopback port for plain http and returns the port, 0 when it did
// not start. The listener runs until the process ends, so its configuration must outlive the
// test: it is never freed.
int StartService(const std::string& name, const std::string& database) {
    refservice::Config& config = *new refservice::Config;
    config.version = "3.4";
    config.httpPort = -1;
    config.httpsPort = 0;
    config.database = database;
    config.testReadback = true;
    const std::string portsFile = ::testing::TempDir() + name + "-ports.txt";
    std::remove(portsFile.c_str());
    config.portsFile = portsFile;
    std::thread server([&config] { refservice::Run(config); });
    server.detach();
    int port = 0;
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(portsFile);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("http_port=", 0) == 0)
                port = std::stoi(line.substr(10));
    }
    return port;
}

TEST(ReferenceService, ServesOverLoopbackWithGzip) {
    const int port = StartService("refservice", ":memory:");
    ASSERT_NE(port, 0);
    refservice::Config config;
    config.version = "3.4";

    httplib::Client client("127.0.0.1", port);
    client.set_decompress(false);
    const httplib::Headers gzip{{"Accept-Encoding", "gzip"}};
    auto check = client.Post("/php/check2.php", gzip, "cmd=check&version=3.3",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
    EXPECT_EQ(check->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(check->body.substr(0, 2), std::string("\x1F\x8B"));

    client.set_decompress(true);
    auto plainCheck = client.Post("/php/check2.php", "cmd=check&version=3.3",
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(plainCheck);
    EXPECT_EQ(plainCheck->body, refservice::CheckAnswer(config, "3.3"));

    auto feedback =
        client.Post("/php/feedback.php", "cmd=feedback&appname=A&version=3.3&feedback=Great+tool",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->body, "OK");
    auto empty = client.Post("/php/feedback.php",
                             "cmd=feedback&feedback=", "application/x-www-form-urlencoded");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->body.rfind("ERROR", 0), 0u);
    auto last = client.Post("/test/last-feedback", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(last);
    EXPECT_EQ(refservice::ParseForm(last->body).front().second, "cmd,appname,version,feedback");
    auto missing = client.Post("/nowhere", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body.rfind("Not found", 0), 0u);
}

// A feedback the database refuses (another connection holds it locked) is answered with the
// service's own error, not with the text for an unknown address.
TEST(ReferenceService, SaysWhenAFeedbackCannotBeStored) {
    const std::string database = ::testing::TempDir() + "refservice-locked.db";
    std::remove(database.c_str());
    const int port = StartService("refservice-locked", database);
    ASSERT_NE(port, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    httplib::Client client("127.0.0.1", port);
    auto refused = client.Post("/php/feedback.php", "cmd=feedback&feedback=Great+tool",
                               "application/x-www-form-urlencoded");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 500);
    EXPECT_EQ(refused->body, "ERROR: not stored\r\n");
}

} // namespace
