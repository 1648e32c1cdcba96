// A scratch server folder whose Ingram, SIMS and Sheets hosts are the HTTPS fake
// (https_fake.py) on loopback, trusted through a test authority made for the test program.
#pragma once

#include <string>
#include <vector>

#include "support/peer_process.h"
#include "support/temp_folder.h"

class ServiceFakeTest : public TempFolderTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Starts the fake on `port_` with the answers of `scenario` ("METHOD PATH STATUS BODY"
  // lines); a running one is stopped first and the record emptied.
  void StartFake(const std::string& scenario);
  // config/hosts.ini with these hosts and the test authority.
  void UseHosts(const std::string& ingram, const std::string& sims, const std::string& sims_uat,
                const std::string& sheets);
  // The working HTTP POST URL.
  void UseHttpPostUrl(const std::string& url);
  // An active JSON database profile with this URL and API-key header.
  void UseSheetProfile(const std::string& url, const std::string& key_name, const std::string& key_value);

  // The requests the fake got, in order: "METHOD HOST PATH\n", the header lines, an empty
  // line and the body.
  std::vector<std::string> Requests();
  std::string Log() { return ReadFile("HBserver.log"); }
  // Fails the test when the log holds any of `secrets`.
  void ExpectNotLogged(const std::vector<std::string>& secrets);

  int port_ = 0;
  std::string ip_host_;     // "127.0.0.1:<port>"
  std::string name_host_;   // "localhost:<port>"

 private:
  static std::string authority_;
  Peer fake_;
};
