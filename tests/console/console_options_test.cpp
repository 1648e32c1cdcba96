#include "console/console_options.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

using ConsoleOptionsTest = TempFolderTest;

TEST_F(ConsoleOptionsTest, IdleLogoutTakesSixtySecondsToADayElseTheDefault) {
  struct Case {
    std::string line;
    int seconds;
  };
  for (const Case& c : {Case{"", 900}, Case{"IDLE_LOGOUT = 60", 60}, Case{"IDLE_LOGOUT = 86400", 86400},
                        Case{"IDLE_LOGOUT = 1800", 1800}, Case{"IDLE_LOGOUT = 59", 900},
                        Case{"IDLE_LOGOUT = 86401", 900}, Case{"IDLE_LOGOUT = -5", 900},
                        Case{"IDLE_LOGOUT = soon", 900}}) {
    SCOPED_TRACE(c.line);
    WriteFile("config/console.ini", "[CONSOLE]\r\nPORT = 8181\r\n" + c.line + "\r\n");
    ConsoleOptions options = LoadConsoleOptions();
    EXPECT_EQ(options.idle_logout_seconds, c.seconds);
    EXPECT_EQ(options.port, 8181);
  }
}

TEST_F(ConsoleOptionsTest, CertificateAndKeyPathsAreRead) {
  WriteFile("config/console.ini",
            "[CONSOLE]\nADDRESS = \"10.77.1.1\"\nCERTIFICATE = \"certs\\bench.crt\"\nKEY = \"certs\\bench.key\"\n");
  ConsoleOptions options = LoadConsoleOptions();
  EXPECT_EQ(options.address, "10.77.1.1");
  EXPECT_EQ(options.certificate, "certs\\bench.crt");
  EXPECT_EQ(options.key, "certs\\bench.key");
  EXPECT_FALSE(IsLoopbackAddress(options.address));
}

}  // namespace
