/*
 * Checks how a URL-encoded form body is decoded into a key-to-value map. Pairs are split on '&'
 * and '+' becomes a space. %XX escapes are decoded whether the hex is upper or lower case, and a
 * malformed escape stays as literal text. A repeated key keeps its last value, an empty segment is
 * skipped, and a key with no '=' gets an empty value.
 */
#include "console/form_body.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseFormBody, DecodesPairs) {
  using Values = std::map<std::string, std::string>;
  struct Case {
    std::string body;
    Values values;
  } cases[] = {
      {"", {}},
      {"name=bench.cfg&rows=2", {{"name", "bench.cfg"}, {"rows", "2"}}},
      {"label=Bench+1%20%26%3D", {{"label", "Bench 1 &="}}},
      {"a=1&a=2&&flag", {{"a", "2"}, {"flag", ""}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},
      {"%C3%A9=%c3%a9", {{"\xc3\xa9", "\xc3\xa9"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFormBody(c.body), c.values) << c.body;
}

}  // namespace
