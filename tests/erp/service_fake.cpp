/*
 * Runs a local HTTPS fake for the service tests. The suite builds one test certificate authority
 * in a temporary folder, and each test takes a port; StartFake launches https_fake.py with a
 * scenario file and a request record and waits for its READY line. UseHosts points hosts.ini at
 * the fake and the authority's CA bundle, while UseHttpPostUrl and UseSheetProfile install
 * process-wide ERP and database settings. TearDown undoes all of these after stopping the fake,
 * and Requests splits the record into one entry per request.
 */
#include "erp/service_fake.h"

#include <cstdlib>
#include <memory>

#include "database/active_database.h"
#include "erp/erp_settings.h"
#include "foundation/hosts.h"
#include "support/test_ports.h"

std::string ServiceFakeTest::authority_;

void ServiceFakeTest::SetUpTestSuite() {
  // mkdtemp replaces the X's in place, so `pattern` then holds the created folder. All tests of
  // the suite share it until TearDownTestSuite removes it.
  char pattern[] = "/tmp/hbtest-ca.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  authority_ = pattern;
  std::string make = "sh " + std::string(HB_SOURCE_DIR) + "/tests/erp/make_test_ca.sh " + authority_;
  // The script creates server.pem, server.key and ca.pem in that folder; StartFake and UseHosts
  // rely on those names, and a nonzero exit fails the suite setup.
  ASSERT_EQ(std::system(make.c_str()), 0);
}

void ServiceFakeTest::TearDownTestSuite() { RemoveTree(authority_); }

void ServiceFakeTest::SetUp() {
  TempFolderTest::SetUp();
  port_ = TestPorts();
  // The same port is kept under an IP and a host name, so tests can address the fake either way.
  ip_host_ = "127.0.0.1:" + std::to_string(port_);
  name_host_ = "localhost:" + std::to_string(port_);
}

// The fake is stopped first. Then the empty hosts.ini is reloaded so that no host or CA bundle
// carries over, and the ERP settings and active database are reset.
void ServiceFakeTest::TearDown() {
  fake_.Stop();
  WriteFile("config/hosts.ini", "");
  LoadHosts();
  SetErpWorking(std::make_shared<const ErpWorking>());
  SetActiveDatabase(nullptr);
  TempFolderTest::TearDown();
}

void ServiceFakeTest::StartFake(const std::string& scenario) {
  fake_.Stop();
  WriteFile("fake/scenario.txt", scenario);
  WriteFile("fake/requests.txt", "");
  std::string ready = fake_.Start({"python3", std::string(HB_SOURCE_DIR) + "/tests/erp/https_fake.py", "--port",
                                   std::to_string(port_), "--scenario", "fake/scenario.txt", "--record",
                                   "fake/requests.txt", "--cert", authority_ + "/server.pem", "--key",
                                   authority_ + "/server.key"},
                                  "READY ");
  // The fake must announce exactly the port it was given; anything else means it did not start on
  // that port.
  ASSERT_EQ(ready, std::to_string(port_)) << "the HTTPS fake did not start";
}

void ServiceFakeTest::UseHosts(const std::string& ingram, const std::string& sims, const std::string& sims_uat,
                               const std::string& sheets) {
  WriteFile("config/hosts.ini", "[HOSTS]\nINGRAM = \"" + ingram + "\"\nSIMS = \"" + sims + "\"\nSIMS_UAT = \"" +
                                    sims_uat + "\"\nSHEETS = \"" + sheets + "\"\n[TLS]\nCA_BUNDLE = \"" +
                                    authority_ + "/ca.pem\"\n");
  LoadHosts();
}

void ServiceFakeTest::UseHttpPostUrl(const std::string& url) {
  ErpWorking working;
  working.type = kErpHttpPost;
  working.http_url = url;
  SetErpWorking(std::make_shared<const ErpWorking>(working));
}

void ServiceFakeTest::UseSheetProfile(const std::string& url, const std::string& key_name,
                                      const std::string& key_value) {
  DatabaseModel model;
  model.profile.port = 2;
  model.profile.server = url;
  model.profile.json_key_name = key_name;
  model.profile.json_key_value = key_value;
  SetActiveDatabase(std::make_shared<const DatabaseModel>(model));
}

// Each entry starts after a "=== " mark and keeps its trailing newline. For the record "===
// A\nx\n=== B\n" the next mark is found at 7, giving "A\nx\n", then "B\n" up to the end. Any text
// before the first mark is skipped.
std::vector<std::string> ServiceFakeTest::Requests() {
  const std::string record = ReadFile("fake/requests.txt");
  const std::string mark = "=== ";
  std::vector<std::string> requests;
  for (size_t at = record.find(mark); at != std::string::npos;) {
    size_t next = record.find("\n" + mark, at);
    size_t end = next == std::string::npos ? record.size() : next + 1;
    requests.push_back(record.substr(at + mark.size(), end - at - mark.size()));
    at = next == std::string::npos ? next : next + 1;
  }
  return requests;
}

void ServiceFakeTest::ExpectNotLogged(const std::vector<std::string>& secrets) {
  const std::string log = Log();
  for (const std::string& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret << " logged";
}
