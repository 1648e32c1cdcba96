// The rule files of the active profile and what the panel gets from the method table: the
// erasure and verification lists, the rule-file names, and the secure marks that the check
// of the primary and fallback methods asks for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "profiles/fallback_check.h"
#include "profiles/method_rules.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_parts.h"
#include "profiles/wipe_loader.h"
#include "support/scripted_console.h"
#include "wipe_fixture.h"

namespace {

using Titles = std::vector<std::string>;

class WipeRulesTest : public WipeTest {
 protected:
  void SetUp() override {
    WipeTest::SetUp();
    // SetUp runs for every test, but call_once makes RegisterWipeMethods run only once per
    // process.
    static std::once_flag registered;
    std::call_once(registered, RegisterWipeMethods);
    // Two secure-erase methods (Purge and Crypto Purge), one SECURE_AUTO method, one verify-only
    // method and one plain write; the panel-open steps then load them into the table.
    WriteMethod("a.wipe", "NIST 800-88 rev1 Purge", kSecure);
    WriteMethod("b.wipe", "IEEE P2883-2022 Clear", {{"SECURE_AUTO", "N/A"}});
    WriteMethod("c.wipe", "Verify Disk", kVerifies);
    WriteMethod("d.wipe", "Zero Fill", kWrites);
    WriteMethod("e.wipe", "Crypto Purge", {{"SANITIZE_SECURE_ERASE", "N/A"}});
    RunPxePanelOpenSteps();
  }

  // Loads profile `name` whose rule files are `filter` and `verify` (the profile-loaded steps
  // apply them).
  void LoadProfile(const std::string& name, const std::string& filter, const std::string& verify) {
    // The profile holds only the two rule-file names; LoadProductINI(0) must return 0.
    WriteFile("MERVO_override/PXE/" + name,
              "[TEMPLATES]\r\nRULES_FILTER_FILE = \"" + filter + "\"\r\nRULES_VERIFY_FILE = \"" + verify + "\"\r\n");
    UseProfile(name);
    ASSERT_EQ(LoadProductINI(0), 0);
  }

  // The choices the panel offers for a settings key, as the registered profile hooks give them.
  static Titles Options(const std::string& key) { return GetProfileHooks().options_for(key); }
};

// The erasure list before any rule file: every loaded title, in table order.
const Titles kAllLoaded = {"NIST 800-88 rev1 Purge", "IEEE P2883-2022 Clear", "Verify Disk", "Zero Fill",
                           "Crypto Purge"};

TEST_F(WipeRulesTest, AnErasureListNamesExactlyItsTitlesFromOne) {
  // ATA_HDD_NUMBER = 2 uses WIPE_1 and WIPE_2, so WIPE_0 (Crypto Purge) is left out, and the
  // titles come in table order, not rule order. The verify file is missing, so that list stays as
  // opened and its absence is logged.
  WriteFile("MERVO_override/Rules/Rules.ini",
            "[RULES]\r\nCOUNT = 1\r\nRULE_0 = \"R\"\r\n\r\n[ATA_HDD]\r\nATA_HDD_NUMBER = 2\r\n"
            "ATA_HDD_WIPE_0 = \"Crypto Purge\"\r\nATA_HDD_WIPE_1 = \"Zero Fill\"\r\n"
            "ATA_HDD_WIPE_2 = \"NIST 800-88 rev1 Purge\"\r\n");
  LoadProfile("P.pxe", "Rules.ini", "VerifyRules.ini");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), (Titles{"NIST 800-88 rev1 Purge", "Zero Fill"}));
  EXPECT_EQ(Options("FALLBACK_ERASURE_METHOD"), (Titles{"NIST 800-88 rev1 Purge", "Zero Fill"}));
  EXPECT_EQ(Options("KELVIRANT_METHOD"), Titles{"Verify Disk"});
  EXPECT_NE(ReadFile("HBserver.log").find("Can't open rules file: " + State().override_folder + "Rules\\VerifyRules.ini"),
            std::string::npos);
}

// The lists of a profile never depend on the profiles chosen before it.
TEST_F(WipeRulesTest, AProfileWithoutListsGetsTheListsOfTheFirstOpening) {
  // The lists from the fixture's first panel opening, before any profile names rule files.
  Titles erasure = Options("PRIMARY_ERASURE_METHOD");
  Titles verification = Options("KELVIRANT_METHOD");
  EXPECT_EQ(erasure, kAllLoaded);
  EXPECT_EQ(verification, Titles{"Verify Disk"});

  WriteFile("MERVO_override/Rules/Strict.ini", "[ATA_HDD]\r\nATA_HDD_NUMBER = 1\r\nATA_HDD_WIPE_1 = \"Zero Fill\"\r\n");
  // A verify rule can list Zero Fill although Zero Fill is not verify-only.
  WriteFile("MERVO_override/Rules/StrictVerify.ini", "[VERIFY]\r\nVERIFY_NUMBER = 1\r\nVERIFY_WIPE_1 = \"Zero Fill\"\r\n");
  LoadProfile("Strict.pxe", "Strict.ini", "StrictVerify.ini");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), Titles{"Zero Fill"});
  EXPECT_EQ(Options("KELVIRANT_METHOD"), Titles{"Zero Fill"});

  WriteFile("MERVO_override/Rules/Open.ini", "[RULES]\r\nCOUNT = 0\r\n[ATA_HDD]\r\nATA_HDD_NUMBER = 0\r\n");
  // COUNT 0, NUMBER 0 and a missing verify file give no lists, so the lists from the first opening
  // return, not Strict's.
  LoadProfile("Open.pxe", "Open.ini", "Missing.ini");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), erasure);
  EXPECT_EQ(Options("KELVIRANT_METHOD"), verification);
}

TEST_F(WipeRulesTest, RuleFilesStayInTheRulesFolderAndHugeCountsAreHeld) {
  WriteFile("Outside.ini", "[ATA_HDD]\r\nATA_HDD_NUMBER = 1\r\nATA_HDD_WIPE_1 = \"Zero Fill\"\r\n");
  // Relative climbing and an absolute path are both refused, so the lists stay those from before
  // any rule file.
  LoadProfile("Escape.pxe", "..\\..\\Outside.ini", "/etc/passwd");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), kAllLoaded);
  EXPECT_NE(ReadFile("HBserver.log").find("Rules file name ..\\..\\Outside.ini is not in"), std::string::npos);

  WriteFile("MERVO_override/Rules/Huge.ini",
            "[ATA_HDD]\r\nATA_HDD_NUMBER = 2147483647\r\nATA_HDD_WIPE_3 = \"Verify Disk\"\r\n");
  LoadProfile("Huge.pxe", "Huge.ini", "");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), Titles{"Verify Disk"});
  EXPECT_NE(ReadFile("HBserver.log").find("[ATA_HDD] ATA_HDD_NUMBER = 2147483647 held to 256"), std::string::npos);
}

TEST_F(WipeRulesTest, AFifoOrAnOversizedRuleFileIsRefusedUnread) {
  const std::string strict = "[ATA_HDD]\r\nATA_HDD_NUMBER = 1\r\nATA_HDD_WIPE_1 = \"Zero Fill\"\r\n";
  // Big is 256 KiB + 1 and Edge exactly 256 KiB, so a file of exactly the limit is still read, as
  // the Edge load below shows.
  WriteFile("MERVO_override/Rules/Big.ini", strict + std::string(256 * 1024 + 1 - strict.size(), ' '));
  WriteFile("MERVO_override/Rules/Edge.ini", strict + std::string(256 * 1024 - strict.size(), ' '));
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/Rules/Pipe.ini").c_str(), 0600), 0);
  LoadProfile("Pipe.pxe", "Pipe.ini", "Big.ini");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), kAllLoaded);
  const std::string log = ReadFile("HBserver.log");
  for (const char* name : {"Pipe.ini", "Big.ini"}) {
    EXPECT_NE(log.find("Can't open rules file: " + State().override_folder + "Rules\\" + name), std::string::npos)
        << name;
  }
  LoadProfile("Edge.pxe", "Edge.ini", "");
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), Titles{"Zero Fill"});
}

// Opening the panel reloads the table; the active profile's lists hold again even when the
// opening loads no profile.
TEST_F(WipeRulesTest, ThePanelOpeningKeepsTheActiveProfilesLists) {
  WriteFile("MERVO_override/Rules/Strict.ini", "[ATA_HDD]\r\nATA_HDD_NUMBER = 1\r\nATA_HDD_WIPE_1 = \"Zero Fill\"\r\n");
  LoadProfile("Strict.pxe", "Strict.ini", "");
  ASSERT_EQ(Options("PRIMARY_ERASURE_METHOD"), Titles{"Zero Fill"});
  // Reopening the panel reloads the table, and Strict's erasure list must still apply.
  RunPxePanelOpenSteps();
  EXPECT_EQ(Options("PRIMARY_ERASURE_METHOD"), Titles{"Zero Fill"});
}

TEST_F(WipeRulesTest, TheRuleFileChoicesAreTheFilesOfTheRulesFolder) {
  WriteFile("MERVO_override/Rules/VerifyRules.ini", "");
  WriteFile("MERVO_override/Rules/rules.INI", "");
  WriteFile("MERVO_override/Rules/Old/x.ini", "");
  // Only files directly in the Rules folder are offered, with the extension matched regardless of
  // case. "rules.INI" sorting before "VerifyRules.ini" shows the order ignores case.
  EXPECT_EQ(Options("RULES_FILTER_FILE"), (Titles{"rules.INI", "VerifyRules.ini"}));
  EXPECT_EQ(Options("RULES_VERIFY_FILE"), (Titles{"rules.INI", "VerifyRules.ini"}));
  State().override_folder.clear();
  // With no override folder the choices come from a Rules folder relative to the working folder.
  WriteFile("Rules/Local.ini", "");
  EXPECT_EQ(Options("RULES_FILTER_FILE"), Titles{"Local.ini"});
}

TEST_F(WipeRulesTest, TheFallbackCheckJudgesTheCurrentTable) {
  struct Case {
    std::string primary, fallback;
    bool accepted;
  } cases[] = {
      {"NIST 800-88 rev1 Purge", "NIST 800-88 rev1 Purge", false},  // an endless retry
      {"NIST 800-88 rev1 Purge", "Crypto Purge", false},
      {"NIST 800-88 rev1 Purge", "IEEE P2883-2022 Clear", true},  // secure, but a clear method
      {"NIST 800-88 rev1 Purge", "Zero Fill", true},
      {"Zero Fill", "Zero Fill", true},
      {"NIST 800-88 rev1 Clear (1x)", "NIST 800-88 rev1 Clear (1x)", true},
      {"nist 800-88 rev1 purge", "Crypto Purge", true},  // titles match exactly
  };
  for (const Case& c : cases) {
    // A fresh console for each case, so each case's count covers only its own check; a refused
    // pair shows exactly one box and an accepted pair none.
    ScriptedConsole console;
    ProductSettings s;
    s.primary_erasure_method = c.primary;
    s.fallback_erasure_method = c.fallback;
    EXPECT_EQ(CheckFallbackMethod(s), c.accepted) << c.primary << " / " << c.fallback;
    EXPECT_EQ(console.Boxes().size(), c.accepted ? 0u : 1u);
  }

  // The marks are those of the table in force, not of an earlier one.
  WriteMethod("d.wipe", "Zero Fill", kSecure);
  RunPxePanelOpenSteps();
  ScriptedConsole console;
  ProductSettings s;
  s.primary_erasure_method = "Zero Fill";
  s.fallback_erasure_method = "Zero Fill";
  EXPECT_FALSE(CheckFallbackMethod(s));
}

}  // namespace
