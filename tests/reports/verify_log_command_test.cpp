// `hbserver verify-log` run as operators and auditors run it: the real binary, no server.
#include <string>

#include "platform/fs.h"
#include "reports/cert_hash.h"
#include "reports/log_writer.h"
#include "sample_log.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

class VerifyLogCommandTest : public TempFolderTest {
 protected:
  // Runs the binary with `args`; returns its exit status and fills `out` with its stdout.
  int Run(const std::string& args, std::string& out) {
    return RunCommand(std::string(HB_BINARY_DIR) + "/src/hbserver verify-log " + args, out);
  }
};

TEST_F(VerifyLogCommandTest, ReportsEachFileAndFailsWhenAnyFails) {
  std::string body = FormatDeviceLogBody(SampleLogContent());
  std::string log = body + FormatCertificationLines(body);
  WriteFile("good.log", fs::ToCrLf(log));
  WriteFile("good_lf.log", log);
  std::string tampered = log;
  tampered.replace(tampered.find("SN7733101"), 9, "SN7733102");
  WriteFile("tampered.log", fs::ToCrLf(tampered));
  WriteFile("unsigned.log", fs::ToCrLf(body));
  WriteFile("notes.txt", "hello\n");

  std::string out;
  EXPECT_EQ(Run("good.log good_lf.log", out), 0);
  EXPECT_EQ(out, "good.log: OK\ngood_lf.log: OK\n");

  EXPECT_EQ(Run("good.log tampered.log unsigned.log notes.txt missing.log x.elog", out), 1);
  EXPECT_EQ(out,
            "good.log: OK\n"
            "tampered.log: FAILED: certification hash does not match the log (possible tampering)\n"
            "unsigned.log: FAILED: no certification hash after the results\n"
            "notes.txt: FAILED: not a device log (no \"Data Erasure Started\" in its first 200 bytes)\n"
            "missing.log: FAILED: cannot read the file\n"
            "x.elog: FAILED: encrypted .elog logs are not read\n");

  // Older kinds of certification pass but say which they are.
  std::string v1 = body + "Certification Hash  : " + LogHashV1OfText(body) + "\n";
  WriteFile("v1.log", fs::ToCrLf(v1));
  EXPECT_EQ(Run("v1.log", out), 0);
  EXPECT_EQ(out, "v1.log: OK (version 1 hash)\n");

  EXPECT_EQ(Run("", out), 2);
  EXPECT_TRUE(out.empty());
  // Nothing of a server start happens: no log, no folders.
  EXPECT_FALSE(fs::Exists("HBserver.log"));
}

}  // namespace
