#include "console/json_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonQuote, EscapesAndReadsOtherBytesAsWindows1252) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\r\nnext\t", "\"line\\r\\nnext\\t\""},
      {std::string("\x01", 1), "\"\\u0001\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},        // UTF-8 stays
      {"caf\xe9", "\"caf\xc3\xa9\""},            // Latin-1 e acute
      {"\x80 \x93x\x94", "\"\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d\""},  // euro and curly quotes
      {"\xc3", "\"\xc3\x83\""},                  // a cut UTF-8 sequence is a 1252 byte
  };
  for (const Case& c : cases) EXPECT_EQ(JsonQuote(c.in), c.out);
}

TEST(JsonWriter, NestsWithCommas) {
  JsonWriter json;
  // No comma is expected after an opening bracket or before a closing one, and an object with no
  // members is written as {}.
  json.BeginObject().Key("a").Number(1).Key("b").BeginArray().String("x").Bool(true).Null().EndArray()
      .Key("c").BeginObject().EndObject().EndObject();
  EXPECT_EQ(json.Text(), "{\"a\":1,\"b\":[\"x\",true,null],\"c\":{}}");
}

}  // namespace
