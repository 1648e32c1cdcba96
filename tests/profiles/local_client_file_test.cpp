// The clients' local file "mervox_local.ini".
#include <gtest/gtest.h>

#include "profiles/local_client_file.h"
#include "profiles/profile_hooks.h"
#include "profile_fixture.h"

namespace {

class LocalClientFileTest : public ProfileTest {};

TEST_F(LocalClientFileTest, LocationDataIsKeptAndWrittenForTheClients) {
  GetProfileHooks().operator_name = [] { return std::string("Dana"); };
  const std::string prompts[4] = {"Job 7", "17\" LCD", "", "P4"};
  SetClientPromptValues(prompts);
  SetLocationData("Bench 3", "Hall A", "Row 2", 1);
  GetProfileHooks().operator_name = [] { return std::string(); };

  EXPECT_EQ(ReadFile("MERVO_override/config/mervox_local.ini"),
            "\r\n\r\n[PROMPT]\r\n"
            "PROMPT1                     = \"Job 7\"\r\n"
            "PROMPT2                     = \"17' LCD\"\r\n"
            "PROMPT3                     = \"\"\r\n"
            "PROMPT4                     = \"P4\"\r\n"
            "\r\n\r\n[SYSID]\r\n"
            "SERIALNUM_Override          = 1\r\n"
            "NAME                        = \"Bench 3\"\r\n"
            "LOCATION1                   = \"Hall A\"\r\n"
            "LOCATION2                   = \"Row 2\"\r\n"
            "\r\n\r\n[LOGIN]\r\n"
            "OPERATOR                    = \"Dana\"\r\n"
            "\r\n");
  EXPECT_NE(ReadFile("config/HBServer_local.ini").find("SYSTEM_NAME       = \"Bench 3\""), std::string::npos);
}

TEST_F(LocalClientFileTest, NothingIsWrittenWithoutAnOverrideFolder) {
  State().override_folder.clear();
  EXPECT_FALSE(SaveLocalClientINI());
}

}  // namespace
