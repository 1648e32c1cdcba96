// The data address a PASV reply names: read for the log only, never connected to.
#include <gtest/gtest.h>

#include "erp/ftp_client.h"

namespace {

// One reply and what parsing must give. Host and port are compared only when ok is true, so a
// refused reply may leave them in any state.
struct PassiveCase {
  const char* reply;
  bool ok;
  const char* host;
  int port;
};

TEST(ParsePassiveReplyTest, Cases) {
  // The port is the fifth number times 256 plus the sixth: 19,136 gives 19*256+136 = 5000, and
  // 0,21 gives 21. A reply is refused when it has no parentheses, only five numbers, or a number
  // outside 0 to 255.
  const PassiveCase cases[] = {
      {"227 Entering Passive Mode (10,0,0,5,19,136)", true, "10.0.0.5", 5000},
      {"227 Entering Passive Mode (127,0,0,1,78,32).", true, "127.0.0.1", 20000},
      {"227 =(192,168,1,2,0,21)", true, "192.168.1.2", 21},
      {"227 Entering Passive Mode 10,0,0,5,19,136", false, "", 0},
      {"227 Entering Passive Mode (10,0,0,5,19)", false, "", 0},
      {"227 Entering Passive Mode (10,0,0,256,19,136)", false, "", 0},
      {"227 Entering Passive Mode (10,0,0,5,19,-1)", false, "", 0},
      {"", false, "", 0},
  };
  for (const PassiveCase& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ParsePassiveReply(c.reply, host, port), c.ok) << c.reply;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.reply;
      EXPECT_EQ(port, c.port) << c.reply;
    }
  }
}

}  // namespace
