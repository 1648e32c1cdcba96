#include "platform/http_front.h"

#include <fcntl.h>

#include <cstring>
#include <thread>

#include "platform/process.h"
#include "support/gate.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/wait_until.h"

namespace {

// Each case runs on a front with a thread per connection and on one with an epoll pool.
class HttpFrontTest : public TempFolderTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    front_ = std::make_unique<HttpFront>("127.0.0.1", 0, HttpFrontOptions{.max_body = 1024, .threads = GetParam()});
    front_->Handle("/", [](const HttpRequest&) { return HttpResponse::Text(200, "root\n"); });
    front_->Handle("/boot/", [](const HttpRequest& r) {
      return HttpResponse::Text(200, r.method + " " + r.path + " from " + r.client_address + "\n");
    });
    front_->Handle("/echo", [](const HttpRequest& r) {
      HttpResponse reply;
      reply.content_type = "application/octet-stream";
      reply.body = r.body + "|" + (r.query.count("a") ? r.query.at("a") : "") + "|" +
                   (r.headers.count("x-probe") ? r.headers.at("x-probe") : "");
      return reply;
    });
    front_->Handle("/shared", [this](const HttpRequest&) {
      HttpResponse reply;
      reply.shared_body = shared_;
      return reply;
    });
    front_->Handle("/file", [](const HttpRequest&) {
      HttpResponse reply;
      reply.file_fd = ::open("big.bin", O_RDONLY | O_CLOEXEC);
      reply.file_size = 3 * 1024 * 1024;
      return reply;
    });
    front_->Handle("/stream", [](const HttpRequest&) {
      HttpResponse reply;
      reply.stream = [](uint64_t pos, char* buffer, size_t) -> ssize_t {
        if (pos >= 30) return -1;
        std::memcpy(buffer, "0123456789", 10);
        return 10;
      };
      return reply;
    });
    front_->Handle("/held", [this](const HttpRequest&) {
      gate_.Arrive();
      return HttpResponse::Text(200, "released\n");
    });
    front_->Handle("/prepared", [this](const HttpRequest&) {
      HttpResponse reply;
      reply.prepared = prepared_;
      return reply;
    });
    ASSERT_TRUE(front_->Start()) << front_->Error();
  }

  std::string Curl(std::vector<std::string> args) {
    std::vector<std::string> argv = {"curl", "-s", "-S", "--max-time", "10", "-o", "out.bin", "-w", "%{http_code}"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunProcess(argv, 20000, "code.txt");
    return ReadFile("code.txt") + ":" + ReadFile("out.bin");
  }

  // curl's exit code for one request (52: the server closed without answering).
  int CurlExit(std::vector<std::string> args) {
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "10", "-o", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, 20000).exit_code;
  }

  std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(front_->Port()) + path; }

  std::shared_ptr<const std::string> shared_ = std::make_shared<const std::string>(std::string(100000, 's'));
  std::shared_ptr<const HttpPrepared> prepared_ = HttpFront::Prepare([] {
    HttpResponse r;
    r.content_type = "application/x-probe";
    r.headers.emplace_back("X-Prepared", "once");
    r.shared_body = std::make_shared<const std::string>("prepared bytes");
    return r;
  }());
  std::unique_ptr<HttpFront> front_;
  Gate gate_;
};

TEST_P(HttpFrontTest, LongestPrefixServesAndUnknownPathsGet404) {
  EXPECT_EQ(Curl({Url("/anything")}), "200:root\n");
  EXPECT_EQ(Curl({Url("/boot/x64/pxeboot.n12")}), "200:GET /boot/x64/pxeboot.n12 from 127.0.0.1\n");
  HttpFront bare("127.0.0.1", 0);
  ASSERT_TRUE(bare.Start());
  EXPECT_EQ(Curl({"http://127.0.0.1:" + std::to_string(bare.Port()) + "/x"}), "404:Not found\n");
}

TEST_P(HttpFrontTest, BodyQueryAndHeadersReachTheHandler) {
  EXPECT_EQ(Curl({"--data-binary", "raw body", "-H", "X-Probe: yes", Url("/echo?a=1%202")}), "200:raw body|1 2|yes");
  EXPECT_EQ(Curl({"--data-binary", std::string(2000, 'x'), Url("/echo")}).substr(0, 4), "413:");
}

TEST_P(HttpFrontTest, SharedFileAndStreamBodies) {
  EXPECT_EQ(Curl({Url("/shared")}), "200:" + *shared_);
  WriteFile("big.bin", std::string(3 * 1024 * 1024, 'b'));
  EXPECT_EQ(Curl({Url("/file")}), "200:" + std::string(3 * 1024 * 1024, 'b'));
  EXPECT_EQ(Curl({Url("/stream")}), "200:012345678901234567890123456789");
}

TEST_P(HttpFrontTest, APreparedResponseServesEveryRequestWithItsHeaders) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Curl({"-D", "headers.txt", Url("/prepared")}), "200:prepared bytes");
    std::string headers = ReadFile("headers.txt");
    EXPECT_NE(headers.find("Content-Type: application/x-probe"), std::string::npos) << headers;
    EXPECT_NE(headers.find("X-Prepared: once"), std::string::npos) << headers;
  }
}

TEST_P(HttpFrontTest, StopsAndABusyPortFailsClearly) {
  HttpFront second("127.0.0.1", front_->Port());
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.Error().find("cannot listen on 127.0.0.1:"), std::string::npos);
  front_->RequestStop();
  EXPECT_TRUE(front_->Join(std::chrono::seconds(5)));
  EXPECT_NE(Curl({Url("/")}).find("000:"), std::string::npos) << "nothing listens any more";
}

TEST_P(HttpFrontTest, JoinKeepsItsTimeLimitWhileAHandlerRuns) {
  std::thread request([this] { Curl({Url("/held")}); });
  EXPECT_TRUE(gate_.WaitArrived());
  front_->RequestStop();
  std::optional<bool> joined =
      ResultWithin<bool>(std::chrono::seconds(5), gate_, [this] { return front_->Join(std::chrono::milliseconds(200)); });
  EXPECT_TRUE(joined.has_value()) << "Join overran its time limit";
  EXPECT_FALSE(joined.value_or(true)) << "a handler still runs";
  gate_.Open();
  EXPECT_TRUE(front_->Join(std::chrono::seconds(10)));
  request.join();
}

TEST_P(HttpFrontTest, RoutesComeAndGoWhileItRuns) {
  EXPECT_TRUE(front_->Handle("/late", [](const HttpRequest&) { return HttpResponse::Text(200, "late\n"); }));
  EXPECT_FALSE(front_->Handle("/late", [](const HttpRequest&) { return HttpResponse::Text(200, "twice\n"); }));
  EXPECT_EQ(Curl({Url("/late/x")}), "200:late\n");
  EXPECT_TRUE(front_->Remove("/late", std::chrono::seconds(5)));
  EXPECT_EQ(Curl({Url("/late/x")}), "200:root\n");
  EXPECT_TRUE(front_->Remove("/late", std::chrono::seconds(0))) << "removing twice is harmless";
}

TEST_P(HttpFrontTest, ARouteMayKeepTheFirstBytesOfALongBodyOrAnswerNothing) {
  HttpRoute kept;
  kept.handler = [](const HttpRequest& r) { return HttpResponse::Text(200, std::to_string(r.body.size()) + r.body.substr(0, 3)); };
  kept.max_body = 16;
  kept.keep_first = true;
  ASSERT_TRUE(front_->Handle("/kept", kept));
  EXPECT_EQ(Curl({"--data-binary", "abc" + std::string(3000, 'x'), Url("/kept")}), "200:16abc");
  EXPECT_EQ(Curl({"--data-binary", "abc", Url("/kept")}), "200:3abc");
  ASSERT_TRUE(front_->Handle("/close", [](const HttpRequest&) { return HttpResponse::Close(); }));
  EXPECT_EQ(CurlExit({"-d", "x", Url("/close")}), 52);
}

TEST_P(HttpFrontTest, LaterAnswersHoldNoThreadAndUnansweredOnesClose) {
  std::mutex mutex;
  std::vector<HttpReply> held;
  HttpRoute later;
  later.later = [&](const HttpRequest& r, HttpReply reply) {
    if (r.path == "/later/now") return reply.Send(HttpResponse::Text(200, "at once\n"));
    if (r.path == "/later/drop") return;
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back(reply);
  };
  ASSERT_TRUE(front_->Handle("/later", later));
  EXPECT_EQ(Curl({Url("/later/now")}), "200:at once\n");
  EXPECT_EQ(CurlExit({Url("/later/drop")}), 52);

  // More waiting requests than the pool has threads, and the front still answers others.
  std::vector<std::string> answers(3);
  std::vector<std::thread> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.emplace_back([&, i] {
      std::vector<std::string> argv = {"curl", "-s", "--max-time", "20", "-o", "later" + std::to_string(i), Url("/later/wait")};
      RunProcess(argv, 30000);
      answers[i] = ReadFile("later" + std::to_string(i));
    });
  }
  EXPECT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return held.size() == 3;
  }));
  EXPECT_EQ(Curl({Url("/anything")}), "200:root\n");
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < held.size(); ++i) held[i].Send(HttpResponse::Text(200, "answer\n"));
  }
  for (std::thread& t : waiting) t.join();
  EXPECT_EQ(answers, std::vector<std::string>(3, "answer\n"));

  // A stop closes what still waits; an answer after it goes nowhere.
  std::thread last([&] { EXPECT_EQ(CurlExit({Url("/later/wait")}), 52); });
  EXPECT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return held.size() == 4;
  }));
  front_->RequestStop();
  EXPECT_TRUE(front_->Join(std::chrono::seconds(10)));
  last.join();
  std::lock_guard<std::mutex> lock(mutex);
  held.back().Send(HttpResponse::Text(200, "too late\n"));
}

TEST(HttpFrontSharedTest, OwnersShareOneListenerThatClosesWithTheLast) {
  const uint16_t port = static_cast<uint16_t>(TestPorts(1));
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  auto get = [&](const std::string& path) {
    return RunProcess({"curl", "-s", "--max-time", "10", "-o", "/dev/null", url + path}, 20000).exit_code;
  };
  std::shared_ptr<HttpFront> first = HttpFront::Shared("127.0.0.1", port, {.threads = 2});
  std::shared_ptr<HttpFront> second = HttpFront::Shared("127.0.0.1", port, {.threads = 2});
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  first->Handle("/first", [](const HttpRequest&) { return HttpResponse::Text(200, "first\n"); });
  EXPECT_EQ(get("/first"), 0);
  EXPECT_TRUE(first->Remove("/first", std::chrono::seconds(5)));
  first.reset();
  EXPECT_EQ(get("/first"), 0) << "the second owner keeps the listener (a 404 is an answer)";
  second.reset();
  EXPECT_EQ(get("/"), 7) << "nothing listens once the last owner is gone";
  EXPECT_TRUE(HttpFront::Shared("127.0.0.1", port, {.threads = 2})) << "the port can be had again";

  int code = 0;
  EXPECT_FALSE(HttpFront::Shared("10.254.254.254", port, {}, &code));
  EXPECT_EQ(code, EADDRNOTAVAIL);
}

INSTANTIATE_TEST_SUITE_P(Modes, HttpFrontTest, ::testing::Values(0u, 2u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return info.param == 0 ? std::string("ThreadPerConnection") : std::string("EpollPool");
                         });

}  // namespace
