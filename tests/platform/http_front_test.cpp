#include "platform/http_front.h"

#include <fcntl.h>

#include <cstring>
#include <thread>

#include "platform/process.h"
#include "support/gate.h"
#include "support/temp_folder.h"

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

INSTANTIATE_TEST_SUITE_P(Modes, HttpFrontTest, ::testing::Values(0u, 2u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return info.param == 0 ? std::string("ThreadPerConnection") : std::string("EpollPool");
                         });

}  // namespace
