/*
 * Tests reading the console options from config/console.ini in a temporary folder, along with the
 * address rules for serving the console. Each case writes the file, calls LoadConsoleOptions and
 * checks the parsed fields: the idle-logout range and its fallback, the quoted certificate and key
 * paths, the loopback names, and the refusal text for addresses a remote console cannot use.
 */
#include "console/console_options.h"

#include <gtest/gtest.h>

#include "console/console_server.h"
#include "console/remote_console.h"
#include "console/web_console.h"

#include "support/temp_folder.h"

namespace {

using ConsoleOptionsTest = TempFolderTest;

// Accepted values run from 60 to 86400 seconds inclusive. A missing line, a value one outside
// either end, a negative value or a non-numeric value all give 900. PORT is checked in every case,
// which shows that a rejected IDLE_LOGOUT does not disturb the rest of the section.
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
    // Lines end in CRLF here, so the value must be read without its carriage return to parse as a
    // number.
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
  // Quoted values come back without their quotes, and the backslashes in the paths are kept as
  // written rather than read as escapes.
  EXPECT_EQ(options.address, "10.77.1.1");
  EXPECT_EQ(options.certificate, "certs\\bench.crt");
  EXPECT_EQ(options.key, "certs\\bench.key");
  EXPECT_FALSE(IsLoopbackAddress(options.address));
}

TEST_F(ConsoleOptionsTest, LoopbackNamesServeOnTheIpv4Loopback) {
  for (const char* address : {"localhost", "::1"}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(IsLoopbackAddress(address));
    WebConsole console;
    ConsoleOptions options;
    options.address = address;
    // Port 0 lets the system pick a free port, so only the URL's prefix is checked, not a fixed
    // port.
    options.port = 0;
    ConsoleServer server(console, options);
    ASSERT_TRUE(server.Start()) << server.Error();
    // Both the name and the IPv6 loopback are served on the IPv4 loopback URL, and an empty
    // Refusal means the address was accepted.
    EXPECT_EQ(server.Url().rfind("http://127.0.0.1:", 0), 0u) << server.Url();
    EXPECT_EQ(server.Refusal(), "");
    server.Stop();
  }
}

// Each refusal text contains its own reason and also offers the loopback URL on the same port,
// here 8181, as the alternative.
TEST_F(ConsoleOptionsTest, ABenchFloorConsoleNeedsOneIpv4AddressOfThisHost) {
  struct Case {
    std::string address, reason;
  };
  for (const Case& c : {Case{"0.0.0.0", "bench-side address of this host"}, Case{"::", "not a wildcard"},
                        Case{"", "not a wildcard"}, Case{"bench-07.example", "IPv4 address of this host"},
                        Case{"fd00::7", "IPv4 address of this host"}}) {
    SCOPED_TRACE(c.address);
    const std::string refusal = RemoteConsoleRefusal(c.address, 8181);
    EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("http://127.0.0.1:8181/ instead"), std::string::npos) << refusal;
  }
}

}  // namespace
