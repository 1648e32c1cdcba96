// The clients' local file "mervox_local.ini".
#include <gtest/gtest.h>

#include "profiles/local_client_file.h"
#include "profiles/profile_hooks.h"
#include "profiles/register_profiles.h"
#include "profile_fixture.h"

namespace {

class LocalClientFileTest : public ProfileTest {};

// The expected text shows a double quote in a prompt written as a single quote, an unset prompt
// written as an empty string, and SERIALNUM_Override written as 0.
TEST_F(LocalClientFileTest, PromptsLocationAndOperatorAreWrittenForTheClients) {
  GetProfileHooks().operator_name = [] { return std::string("Dana"); };
  UpdateServerSettings([](ServerSettings& st) {
    st.prompts[0] = "Job 7";
    st.prompts[1] = "17\" LCD";
    st.prompts[3] = "P4";
    st.system_name = "Bench 3";
    st.system_location1 = "Hall A";
    st.system_location2 = "Row 2";
  });
  // The location and prompt windows of the console reach the file through this entry.
  Parts parts;
  // RegisterProfiles fills the Parts entry points, including save_local_client_ini, which is
  // called next.
  RegisterProfiles(parts);
  parts.save_local_client_ini();
  // Resets the operator hook so that later tests see an empty operator name.
  GetProfileHooks().operator_name = [] { return std::string(); };

  EXPECT_EQ(ReadFile("MERVO_override/config/mervox_local.ini"),
            "\r\n\r\n[PROMPT]\r\n"
            "PROMPT1                     = \"Job 7\"\r\n"
            "PROMPT2                     = \"17' LCD\"\r\n"
            "PROMPT3                     = \"\"\r\n"
            "PROMPT4                     = \"P4\"\r\n"
            "\r\n\r\n[SYSID]\r\n"
            "SERIALNUM_Override          = 0\r\n"
            "NAME                        = \"Bench 3\"\r\n"
            "LOCATION1                   = \"Hall A\"\r\n"
            "LOCATION2                   = \"Row 2\"\r\n"
            "\r\n\r\n[LOGIN]\r\n"
            "OPERATOR                    = \"Dana\"\r\n"
            "\r\n");
}

// SaveLocalClientINI reports failure when there is no override folder to write into.
TEST_F(LocalClientFileTest, NothingIsWrittenWithoutAnOverrideFolder) {
  State().override_folder.clear();
  EXPECT_FALSE(SaveLocalClientINI());
}

}  // namespace
