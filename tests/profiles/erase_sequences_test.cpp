// Building, reading and writing the erasure sequences.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "profiles/erase_sequences.h"
#include "profiles/profile_format.h"
#include "support/temp_folder.h"

namespace {

// Each step is rendered as "method/active" up to EraseSequenceLength, so whole sequences compare
// as readable text.
std::vector<std::string> Steps(const EraseSequence& seq) {
  std::vector<std::string> out;
  for (int i = 0; i < EraseSequenceLength(seq); ++i) {
    out.push_back(EraseMethodName(seq.steps[i].method) + "/" + EraseActiveName(seq.steps[i].active));
  }
  return out;
}

// A case holds a name, the [NIST_ERASURE] body and the three expected sequences.
struct DefaultCase {
  const char* name;
  const char* nist;
  std::vector<std::string> purge;
  std::vector<std::string> clear;
  std::vector<std::string> general;
};

// On failure gtest prints the case name rather than dumping the struct's bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

// Building the sequences logs, so each case runs in a folder of its own.
class DefaultSequences : public TempFolderTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultSequences, FollowTheNistSwitches) {
  const DefaultCase& c = GetParam();
  ProductSettings s;
  // The switches are parsed as part of a product INI, which builds the default sequences.
  std::string text = std::string("[COMMENT]\n\n[NIST_ERASURE]\n") + c.nist;
  ParseProductINI(text, s, ProfileReadOptions{true, true});
  EXPECT_EQ(Steps(s.purge), c.purge);
  EXPECT_EQ(Steps(s.clear), c.clear);
  EXPECT_EQ(Steps(s.general), c.general);
}

// In these cases, priority 2 puts NVMe Format and Sanitize BlockErase before their crypto steps,
// and priority 1 reverses them. NVME_FORMAT_ALLOWED = 0 turns both NVMe steps OFF.
// CLEAR_SCSI_FORMAT_ALLOWED unset gives "SSD Only", 0 gives OFF and 2 gives ON. The general
// sequence is purge followed by clear, with Sanitize Overwrite OFF unless PURGE_OVERWRITE_ALLOWED
// = 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultSequences,
    ::testing::Values(
        DefaultCase{"FormatFirst",
                    "PURGE_CRYPTO_PRIORITY = 2\nNVME_FORMAT_ALLOWED = 1\n",
                    {"Opal Revert/ON", "NVMe Format/ON", "NVMe Crypto/ON", "Sanitize BlockErase/ON",
                     "Sanitize Crypto/ON", "Sanitize Overwrite/ON", "SecureErase Enhanced/OFF"},
                    {"SecureErase/SSD Only", "SCSI Format/SSD Only"},
                    {"Opal Revert/ON", "NVMe Format/ON", "NVMe Crypto/ON", "Sanitize BlockErase/ON",
                     "Sanitize Crypto/ON", "Sanitize Overwrite/OFF", "SecureErase Enhanced/OFF", "SecureErase/SSD Only",
                     "SCSI Format/SSD Only"}},
        DefaultCase{"CryptoFirst",
                    "PURGE_CRYPTO_PRIORITY = 1\nNVME_FORMAT_ALLOWED = 0\nPURGE_SECURE_ERASE_ENH_ALLOWED = 1\n"
                    "CLEAR_SCSI_FORMAT_ALLOWED = 2\nPURGE_OVERWRITE_ALLOWED = 1\n",
                    {"Opal Revert/ON", "NVMe Crypto/OFF", "NVMe Format/OFF", "Sanitize Crypto/ON",
                     "Sanitize BlockErase/ON", "Sanitize Overwrite/ON", "SecureErase Enhanced/HDD Only"},
                    {"SecureErase/ON", "SCSI Format/ON"},
                    {"Opal Revert/ON", "NVMe Crypto/OFF", "NVMe Format/OFF", "Sanitize Crypto/ON",
                     "Sanitize BlockErase/ON", "Sanitize Overwrite/ON", "SecureErase Enhanced/HDD Only",
                     "SecureErase/ON", "SCSI Format/ON"}},
        DefaultCase{"ScsiFormatOff", "CLEAR_SCSI_FORMAT_ALLOWED = 0\n",
                    {"Opal Revert/ON", "NVMe Format/ON", "NVMe Crypto/ON", "Sanitize BlockErase/ON",
                     "Sanitize Crypto/ON", "Sanitize Overwrite/ON", "SecureErase Enhanced/OFF"},
                    {"SecureErase/OFF", "SCSI Format/OFF"},
                    {"Opal Revert/ON", "NVMe Format/ON", "NVMe Crypto/ON", "Sanitize BlockErase/ON",
                     "Sanitize Crypto/ON", "Sanitize Overwrite/OFF", "SecureErase Enhanced/OFF", "SecureErase/OFF",
                     "SCSI Format/OFF"}}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return info.param.name; });

class EraseSequenceTest : public TempFolderTest {};

// NumSequence asks for 3 steps, but the unknown method "Wipe Harder" ends purge after one step.
// Clear asks for 12 but holds one step. With no [FILTER_GENERAL], general is empty.
TEST_F(EraseSequenceTest, FileSectionsAreReadAndUnknownNamesEndTheSequence) {
  const char* text =
      "[FILTER_PURGE]\nNumSequence = 3\nFilter_00_method = \"SCSI Format\"\nFilter_00_active = \"HDD Only\"\n"
      "Filter_01_method = \"Wipe Harder\"\nFilter_01_active = \"ON\"\nFilter_02_method = \"SecureErase\"\n"
      "Filter_02_active = \"sometimes\"\n\n[FILTER_CLEAR]\nNumSequence = 12\n"
      "Filter_00_method = \"SecureErase\"\nFilter_00_active = \"ON\"\n";
  ProductSettings s;
  SetupPurgeSequences(text, s);
  EXPECT_EQ(Steps(s.purge), std::vector<std::string>{"SCSI Format/HDD Only"});
  // Slots past the end still hold what was parsed for them, checked here as raw numbers.
  EXPECT_EQ(s.purge.steps[2].method, 9);
  EXPECT_EQ(s.purge.steps[2].active, 0);
  EXPECT_EQ(Steps(s.clear), std::vector<std::string>{"SecureErase/ON"});
  EXPECT_EQ(EraseSequenceLength(s.general), 0);
  // Only the steps within the length are written, after two newlines, with NumSequence counting
  // them.
  EXPECT_EQ(WriteEraseSequence("[FILTER_PURGE]", s.purge),
            "\n\n[FILTER_PURGE]\nNumSequence = 1\nFilter_00_method = \"SCSI Format\"\n"
            "Filter_00_active = \"HDD Only\"\n");
}

// The three sections as the clients read them, from defaults built with NVMe formatting
// allowed, the cryptographic operations not first and the SCSI format for solid-state drives.
TEST_F(EraseSequenceTest, DefaultSequencesAreWrittenInTheClientsLayout) {
  ProductSettings s;
  ParseProductINI(
      "[COMMENT]\n\n[NIST_ERASURE]\nPURGE_CRYPTO_PRIORITY = 2\nNVME_FORMAT_ALLOWED = 1\n"
      "CLEAR_SCSI_FORMAT_ALLOWED = 1\nPURGE_SECURE_ERASE_ENH_ALLOWED = 1\nPURGE_OVERWRITE_ALLOWED = 0\n",
      s, ProfileReadOptions{true, true});
  // The three sections are joined in the order the clients read them and compared to the golden
  // text in the source tree.
  std::string written = WriteEraseSequence("[FILTER_PURGE]", s.purge) + WriteEraseSequence("[FILTER_CLEAR]", s.clear) +
                        WriteEraseSequence("[FILTER_GENERAL]", s.general);
  std::string golden;
  ASSERT_TRUE(fs::ReadFile(std::string(HB_SOURCE_DIR) + "/tests/profiles/golden/sequences.txt", golden));
  EXPECT_EQ(written, golden);
}

}  // namespace
