// Tests against the real server, started in the test's own folder ("HBserver" below it):
// each test's server is stopped afterwards and must end with exit code 1.
#pragma once

#include <signal.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/console_connection.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

class ServerPeerTest : public TempFolderTest {
 protected:
  void TearDown() override {
    if (server_) {
      EXPECT_EQ(server_->Stop(SIGTERM), 1);
    }
    server_.reset();
    TempFolderTest::TearDown();
  }

  // Starts the server with its console and waits until start-up is done (pages get their
  // sessions once the operator accounts are read).
  void StartWithConsole() {
    server_ = std::make_unique<ServerProcess>(folder_ + "/HBserver",
                                              std::vector<std::pair<std::string, std::string>>{}, true);
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(server_->WaitForLog("Enabling HBserver sockets\n", 20000)) << server_->Log();
    ASSERT_TRUE(server_->WaitForLog("## done initialization\n", 20000)) << server_->Log();
  }

  // StartWithConsole, then a console session as a page's browser keeps it.
  void StartWithConsoleSession() {
    StartWithConsole();
    if (HasFatalFailure()) return;
    std::string reply;
    ASSERT_TRUE(OpenConsoleSession(server_->ConsolePort(), session_, &reply)) << reply;
  }

  // One console request with the session's token and cookie: the whole answer.
  std::string Request(const std::string& method, const std::string& target) {
    return ConsoleConnection(server_->ConsolePort(), method, target, session_.token, session_.cookie).ReadAll();
  }

  std::unique_ptr<ServerProcess> server_;
  ConsoleSession session_;
};
