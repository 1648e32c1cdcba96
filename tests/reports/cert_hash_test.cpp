// The certification hashes against values worked out by hand from the published steps, and
// verification against every single-byte change of a certified log.
#include "reports/cert_hash.h"

#include <openssl/evp.h>

#include <string>

#include "platform/fs.h"
#include "reports/drive_log.h"
#include "reports/log_format.h"
#include "reports/log_text.h"
#include "reports/log_verify.h"
#include "reports/log_writer.h"
#include "sample_log.h"
#include "support/temp_folder.h"

namespace {

std::string Sha1Hex(const std::string& bytes) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha1(), nullptr);
  std::string out;
  char hex[3];
  for (unsigned int i = 0; i < n; ++i) {
    if (i % 4 == 0) out += ' ';
    std::snprintf(hex, sizeof hex, "%02x", d[i]);
    out += hex;
  }
  return out;
}

// The 75 bytes the version-2 hash appends at the cut.
std::string V2Tail() {
  return std::string(40, '$') + "?qUAnTiCfoRMuLasdELtaXYwZ?" + std::string(2, '\0') +
         std::string(7, '$');
}

const std::string kSep76(76, '=');

// A fixed log of 567 characters (LF form):
//   0..66    66 "=" and LF
//   67..123  "            Data Erasure Started  01/02/2025 at 10:20:30" LF
//   124..166 "            HBServer for Windows  v14.2.0b" LF
//   167..234 66 "=", LF, LF
//   235..254 "Device Information:" LF
//   255..285 "    Serial Number     : AB/12t" LF
//   286..320 "    Method            : Clear/test" LF
//   321..397 76 "=" LF
//   398..435 " Erasure Results : Clear/test Passed!" LF
//   436..489 "                   01/02/2025 at 10:25:00 in 00:04:30" LF
//   490..566 76 "=" LF
const std::string kFixedLog =
    std::string(66, '=') + "\n" +
    "            Data Erasure Started  01/02/2025 at 10:20:30\n"
    "            HBServer for Windows  v14.2.0b\n" +
    std::string(66, '=') + "\n\n" +
    "Device Information:\n"
    "    Serial Number     : AB/12t\n"
    "    Method            : Clear/test\n" +
    kSep76 + "\n" +
    " Erasure Results : Clear/test Passed!\n"
    "                   01/02/2025 at 10:25:00 in 00:04:30\n" +
    kSep76 + "\n";

// Worked by hand:
// Step 1: len = 567, no NUL.
// Step 2: bytes 7-9 of the first "=" line become "kvo", 22-24 "ovk", 31-56 the 26 salt
//   characters: "=======kvo============ovk======QuaNtiC FoRmuLaS deltAXYWZ=========".
// Step 3: len >= 300, so n = 300 (bytes 0..299): the Method line begins at 286 and its
//   value "Clear/test" at 310, outside n.
//   "/" -> "@": the two "/" of the start date (01@02@2025) and "AB/12t" -> "AB@12t".
//   "t" -> "3": the salt's "NtiC" and "delt" (QuaN3iC ... del3AXYWZ), "Da3a Erasure
//   S3ar3ed", "a3", "Informa3ion", "AB@123", "Me3hod" (byte 292). "Clear/test" is past 300
//   and keeps its "/" and "t"s, as do the end date and the results line.
// Step 4: " Erasure Results :" is at 398; the first "=" after it is byte 490, the first of
//   the separator after the results lines: cut = 490.
// Step 5: no "Certification Hash" yet: the cut stays.
// Steps 6-7: SHA-1 over these 490 bytes followed by the 75-byte tail:
const std::string kFixedHashed =
    "=======kvo============ovk======QuaN3iC FoRmuLaS del3AXYWZ=========\n"
    "            Da3a Erasure S3ar3ed  01@02@2025 a3 10:20:30\n"
    "            HBServer for Windows  v14.2.0b\n"
    "==================================================================\n"
    "\n"
    "Device Informa3ion:\n"
    "    Serial Number     : AB@123\n"
    "    Me3hod            : Clear/test\n"
    "============================================================================\n"
    " Erasure Results : Clear/test Passed!\n"
    "                   01/02/2025 at 10:25:00 in 00:04:30\n";
// Step 8: the digest of kFixedHashed + tail (checked with sha1sum over the same bytes) in
// five groups:
const std::string kFixedValue = " d517cbc0 f068b32f 4d8bdf14 fbef2b47 9ce48f9e";

class CertHashTest : public TempFolderTest {};

TEST_F(CertHashTest, VersionTwoOfFixedLogEqualsHandWorkedValue) {
  ASSERT_EQ(kFixedLog.size(), 567u);
  ASSERT_EQ(kFixedHashed.size(), 490u);
  EXPECT_EQ(Sha1Hex(kFixedHashed + V2Tail()), kFixedValue);

  WriteFile("lf.log", kFixedLog);
  WriteFile("crlf.log", fs::ToCrLf(kFixedLog));
  std::string value;
  ASSERT_EQ(ComputeLogHashV2("lf.log", &value), 1);
  EXPECT_EQ(value, kFixedValue);
  ASSERT_EQ(ComputeLogHashV2("crlf.log", &value), 1);
  EXPECT_EQ(value, kFixedValue);
  EXPECT_EQ(value.size(), kCertHashLength);

  // The certification line and its separator lie after the cut.
  WriteFile("certified.log", fs::ToCrLf(kFixedLog + "Certification Hash2 : " + kFixedValue +
                                        "\n" + kSep76 + "\n"));
  ASSERT_EQ(ComputeLogHashV2("certified.log", &value), 1);
  EXPECT_EQ(value, kFixedValue);
}

TEST_F(CertHashTest, TextModeViewDecidesTheBytes) {
  std::string with_nul = kFixedLog;
  with_nul[256] = '\0';  // a blank of the Serial Number line's indent
  std::string with_eof = kFixedLog + std::string(1, kLogEndOfFileByte) + "trailing junk";
  WriteFile("nul.log", with_nul);
  WriteFile("eof.log", with_eof);
  std::string value;
  ASSERT_EQ(ComputeLogHashV2("nul.log", &value), 1);
  EXPECT_EQ(value, kFixedValue);
  ASSERT_EQ(ComputeLogHashV2("eof.log", &value), 1);
  EXPECT_EQ(value, kFixedValue);
}

TEST_F(CertHashTest, ShortTextsKeepSaltAtFixedOffsets) {
  // 10 characters: "kvo" lands on bytes 7-9, the other salts past the end; n = 0; no "=" so
  // the cut is the end of the text.
  EXPECT_EQ(LogHashV2OfText("abc/defthi"), Sha1Hex("abc/defkvo" + V2Tail()));
  // n switches from 0 to 50 at 50 characters. Below 57 characters the salt body covers
  // bytes 31 to the end; at 50 its "t" (byte 35) becomes "3" too, with the text's own.
  std::string t49 = "ab/t" + std::string(45, 'x');
  std::string t50 = t49 + "x";
  std::string salted49 = "ab/txxxkvo" + std::string(12, 'x') + "ovk" + std::string(6, 'x') +
                         "QuaNtiC FoRmuLaS d";
  std::string salted50 = "ab@3xxxkvo" + std::string(12, 'x') + "ovk" + std::string(6, 'x') +
                         "QuaN3iC FoRmuLaS de";
  EXPECT_EQ(LogHashV2OfText(t49), Sha1Hex(salted49 + V2Tail()));
  EXPECT_EQ(LogHashV2OfText(t50), Sha1Hex(salted50 + V2Tail()));
}

TEST_F(CertHashTest, VersionTwoFailuresReportTheirCause) {
  std::string value = "stale";
  EXPECT_EQ(ComputeLogHashV2("", &value), -1);
  EXPECT_EQ(ComputeLogHashV2("x.log", nullptr), -1);
  EXPECT_EQ(ComputeLogHashV2("missing.log", &value), -2);
  EXPECT_TRUE(value.empty());
  WriteFile("empty.log", "");
  EXPECT_EQ(ComputeLogHashV2("empty.log", &value), -2);
  WriteFile("only_eof.log", std::string(1, kLogEndOfFileByte));
  EXPECT_EQ(ComputeLogHashV2("only_eof.log", &value), -2);
}

// A ShortReason block between the results and the certification line is hashed, but only
// once the certification line is there.
TEST_F(CertHashTest, ShortReasonBlockIsHashedOnceCertified) {
  std::string body = kFixedLog + "ShortReason : Failed Read\n" + kSep76 + "\n";
  std::string before = LogHashV2OfText(body);
  EXPECT_EQ(before, kFixedValue);
  std::string certified = body + "Certification Hash2 : " + before + "\n" + kSep76 + "\n";
  std::string extended = LogHashV2OfText(certified);
  EXPECT_NE(extended, before);
  // The hashed text now runs to the "====" after ShortReason; the value line is past it.
  std::string fixed_hashed = kFixedHashed;
  fixed_hashed += kSep76 + "\nShortReason : Failed Read\n";
  EXPECT_EQ(extended, Sha1Hex(fixed_hashed + V2Tail()));
  std::string changed = certified;
  changed.replace(changed.find("Failed Read"), 11, "Failed Wrte");
  EXPECT_NE(LogHashV2OfText(changed), extended);
  // An edited log with no "====" after ShortReason keeps the cut after the results.
  std::string no_separator =
      kFixedLog + "ShortReason : Failed Read\nCertification Hash2 : x\n";
  EXPECT_EQ(LogHashV2OfText(no_separator), kFixedValue);
}

TEST_F(CertHashTest, VersionOneHashesTheSaltedWorkArea) {
  const std::string text = "Data Erasure Started 01/02/2025\n    Serial Number : SN77\n" + kSep76 +
                           "\n   Method Title\n Erasure Results : M Passed!\n" +
                           std::string(600, 'z');
  std::string area;
  const unsigned char fill[4] = {0x5A, 0xA5, 0x3C, 0xC3};
  for (int i = 0; i < 512; ++i) area += static_cast<char>(fill[i / 128]);
  area.replace(4, 31, "Data Erasure Started 01/02/2025");
  area.replace(62, 4, "SN77");  // two characters after the colon
  area.replace(101, 15, "   Method Title");  // from the first blank after the separator line
  area.replace(260, 27, "Erasure Results : M Passed!");
  EXPECT_EQ(LogHashV1OfText(text), Sha1Hex(area));

  WriteFile("v1.log", fs::ToCrLf(text));
  std::string value;
  ComputeLogHashV1("v1.log", &value);
  EXPECT_EQ(value, Sha1Hex(area));
  ComputeLogHashV1("missing.log", &value);
  EXPECT_TRUE(value.empty());
}

TEST_F(CertHashTest, LegacySealMatchesOnlyItsSerialMethodAndResult) {
  // seed 0x1234; serial "AB": sum1 = 65*32 + 66 = 0x862; method "Secure - Clear" gives
  // "Clear Passed!": sum2 = (67+101+114+80+115+101+33)*8 + (108+97+32+97+115+100) = 0x153d.
  // bHigh = 0x862 ^ 0x1234 = 0x1a56, bLow = 0x153d ^ 0x1234 = 0x0709,
  // cMid = 0x1a56 ^ 0x0709 ^ 0x1234 = 0x0f6b, stored c = cMid << 4.
  const std::string log = "Seeds         : 1234\n";
  const std::string stored = "0 1a560709 f6b0";
  EXPECT_TRUE(CheckLegacyLogSeal(log, "AB", "Secure - Clear", 1, stored));
  EXPECT_FALSE(CheckLegacyLogSeal(log, "AC", "Secure - Clear", 1, stored));
  EXPECT_FALSE(CheckLegacyLogSeal(log, "AB", "Secure - Clear", 2, stored));
  EXPECT_FALSE(CheckLegacyLogSeal(log, "AB", "Secure - Purge", 1, stored));
  EXPECT_FALSE(CheckLegacyLogSeal("Seeds         : 1235\n", "AB", "Secure - Clear", 1, stored));
  EXPECT_FALSE(CheckLegacyLogSeal("no seeds\n", "AB", "Secure - Clear", 1, stored));
}

TEST_F(CertHashTest, ShortHashTakesSevenDigestBytesInItsOrder) {
  std::string area;
  const unsigned char fill[4] = {0x5A, 0xA5, 0x3C, 0xC3};
  for (int i = 0; i < 512; ++i) area += static_cast<char>(fill[i / 128]);
  const std::string input = "03/14/2025 5CD1234XYZ 14:3";
  area.replace(134, input.size(), input);
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(area.data(), area.size(), d, &n, EVP_md5(), nullptr);
  char expected[15];
  std::snprintf(expected, sizeof expected, "%02x%02x%02x%02x%02x%02x%02x", d[14], d[13], d[12],
                d[10], d[9], d[7], d[6]);
  std::string value;
  ComputeShortHash(input, &value);
  EXPECT_EQ(value, expected);
  EXPECT_EQ(value.size(), kShortHashLength);
  ComputeShortHash(std::string(5000, 'q'), &value);  // cut at the end of the work buffer
  EXPECT_EQ(value.size(), kShortHashLength);
}

// Each single-byte change inside the hashed part of a golden log makes it fail; changes in
// the salted bytes or after the certification line do not matter.
TEST_F(CertHashTest, EverySingleByteChangeOfHashedPartFailsVerification) {
  std::string body = FormatDeviceLogBody(SampleLogContent());
  std::string log = body + FormatCertificationLines(body);
  size_t cut = body.find('=', body.find(kResultsLabel));
  report_device_struct reference;
  std::vector<LogNote> notes;
  ASSERT_TRUE(ParseDriveLog(log, false, reference, notes));
  ASSERT_EQ(CheckLogCertification(log, reference).verdict, LogVerdict::kCertified);

  int checked = 0;
  for (size_t i = 0; i < cut; ++i) {
    if (IsSaltOffset(i)) continue;
    std::string changed = log;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    report_device_struct dev;
    notes.clear();
    ParseDriveLog(changed, false, dev, notes);
    EXPECT_NE(CheckLogCertification(changed, dev).verdict, LogVerdict::kCertified)
        << "byte " << i << " '" << log[i] << "' changed without notice";
    ++checked;
  }
  EXPECT_GT(checked, 2000);
  std::string tail_changed = log;
  tail_changed[tail_changed.size() - 3] = '-';
  EXPECT_EQ(CheckLogCertification(tail_changed, reference).verdict, LogVerdict::kCertified);
}

}  // namespace
