/*
 * Checks that MaskSecrets replaces the values of secret-looking JSON keys, query parameters and
 * Bearer tokens with four asterisks, keeping quotes and separators. It must also leave untouched
 * the word password used as a value, text with no key, an unterminated string and empty input.
 */
#include "foundation/secret_mask.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskSecrets, SecretsAreMaskedAndTheRestKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"Username\": \"ZPX\",\"Password\": \"pw\" }", "{\"Username\": \"ZPX\",\"Password\": \"****\" }"},
      {"{\"Token\":\"a\\\"b\",\"next\":1}", "{\"Token\":\"****\",\"next\":1}"},
      {"{\"api_key\": 12345, \"pin\": 7}", "{\"api_key\": ****, \"pin\": 7}"},
      {"{\"auth\": {\"user\": \"u\", \"secret\": \"s\"}}", "{\"auth\": {\"user\": \"u\", \"secret\": \"****\"}}"},
      {"{\"note\": \"password\", \"x\": \"y\"}", "{\"note\": \"password\", \"x\": \"y\"}"},
      {"https://h/p?FILE=a.json&PW=abcde&x=1", "https://h/p?FILE=a.json&PW=****&x=1"},
      {"user=jo&password=s3cr%26t", "user=jo&password=****"},
      {"Authorization: Bearer eyJhbGciOi.x.y\n", "Authorization: Bearer ****\n"},
      {"{\"url\": \"https://h/?token=abc\"}", "{\"url\": \"https://h/?token=****\"}"},
      {"plain text = fine", "plain text = fine"},
      {"{\"unterminated", "{\"unterminated"},
      {"", ""},
  };
  // Each input is streamed on failure so the failing case names itself.
  for (const auto& [in, out] : cases) EXPECT_EQ(MaskSecrets(in), out) << in;
}

}  // namespace
