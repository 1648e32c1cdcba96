/*
 * Tests the JSON text helpers: building an object by appending to a string, pulling one value out
 * of a reply with JSON_GetValue, and the low-level scanners that find where a string or value ends
 * and resolve escapes. Building is incremental: JSON_Open starts the buffer, each JSON_AddField
 * appends a member, and JSON_Close adds the final brace. JSON_PrepareAdd reopens a closed buffer
 * so that more members can follow. The scanner tests pass an end index that limits how far the
 * text may be read, where npos means the whole string.
 */
#include "foundation/json_helpers.h"

#include "support/temp_folder.h"

namespace {

TEST(JsonBuild, MembersAndClose) {
  std::string b;
  JSON_Open(b);
  // Quoted fields are written escaped and in quotes. Members are joined by a bare comma, and the
  // object ends with " }".
  JSON_AddField(b, "Username", "ZPX", 0, true);
  JSON_AddField(b, "Password", "pw", 0, true);
  JSON_Close(b);
  EXPECT_EQ(b, "{\"Username\": \"ZPX\",\"Password\": \"pw\" }");

  JSON_Open(b);
  JSON_AddField(b, "a", "1", 0, true);
  JSON_Close(b);
  EXPECT_EQ(b, "{\"a\": \"1\" }");

  JSON_Open(b);
  // With the last argument false the text goes in unquoted. An empty text with a number writes
  // that number instead, as "n": 42 shows.
  JSON_AddField(b, "ok", "true", -1, false);
  JSON_AddField(b, "n", "", 42, false);
  // A quote, a backslash and a newline are each written as a JSON escape inside quoted values.
  JSON_AddField(b, "size", "15.6\" \\ panel\n", 0, true);
  JSON_AddField(b, "text", "a,}b", 0, true);  // never taken for a member comma
  JSON_Close(b);
  EXPECT_EQ(b, "{\"ok\": true,\"n\": 42,\"size\": \"15.6\\\" \\\\ panel\\n\",\"text\": \"a,}b\" }");
}

TEST(JsonBuild, SetsAndScriptBodies) {
  std::string b;
  JSON_Open(b);
  JSON_OpenSet(b, "dev");
  JSON_AddField(b, "sn", "X", 0, true);
  JSON_CloseSet(b, false);
  JSON_Close(b);
  EXPECT_EQ(b, "{\"dev\": {\"sn\": \"X\" }}");

  // A script body: flat members.
  std::string body;
  // Each helper reopens the buffer and closes it again, so body is a whole object after every
  // call. The expectations show members added this way are separated by " , ".
  auto add_value = [&](const std::string& name, const std::string& value) {
    JSON_PrepareAdd(body);
    JSON_AddField(body, name, value, 0, true);
    JSON_Close(body);
  };
  auto open_set = [&](const std::string& name) {
    JSON_PrepareAdd(body);
    JSON_OpenSet(body, name);
  };
  auto close_set = [&] {
    JSON_PrepareAdd(body);
    JSON_CloseSet(body, true);
    JSON_Close(body);
  };
  add_value("t1", "abc");
  add_value("t2", "x");
  EXPECT_EQ(body, "{\"t1\": \"abc\" , \"t2\": \"x\" }");

  body.clear();
  open_set("dev");
  add_value("sn", "X");
  close_set();
  EXPECT_EQ(body, "{\"dev\": {\"sn\": \"X\" }}");

  // Members after a closed nested object follow it.
  add_value("a", "b");
  EXPECT_EQ(body, "{\"dev\": {\"sn\": \"X\" }, \"a\": \"b\" }");
  open_set("more");
  add_value("c", "d");
  close_set();
  EXPECT_EQ(body, "{\"dev\": {\"sn\": \"X\" }, \"a\": \"b\" , \"more\": {\"c\": \"d\" }}");
}

class JsonGetValueTest : public TempFolderTest {};

TEST_F(JsonGetValueTest, ValueKinds) {
  struct Case {
    std::string text;
    std::string name;
    size_t capacity;
    int result;
    std::string value;
  };
  // Every case starts out as "stale", so a failing case also shows that out is cleared. Literals,
  // numbers, nested objects and arrays come back raw, while string values are decoded. A string is
  // cut at an escaped newline and trimmed of spaces and trailing underscores. A missing name or
  // missing colon fails. An empty name reads a bare top-level string, and a name given in quotes
  // still matches.
  const Case cases[] = {
      {"{\"Token\":\"abc\"}", "Token", 64, 1, "abc"},
      {"{\"IsSuccess\":true,\"Token\":\"x\"}", "IsSuccess", 6, 1, "true"},
      {"{\"IsSuccess\":\"true\"}", "IsSuccess", 6, 1, "true"},
      {"{\"IsSuccess\": false }", "IsSuccess", 64, 1, "false"},
      {"{\"n\": -12.5e3, \"m\": null}", "n", 64, 1, "-12.5e3"},
      {"{\"m\": null}", "m", 64, 1, "null"},
      {"{\"dev\": {\"sn\": \"X\", \"in\": {\"a\": \"}\"}}, \"z\": 1}", "dev", 64, 1,
       "{\"sn\": \"X\", \"in\": {\"a\": \"}\"}}"},
      {"{\"list\": [1, [2, 3]], \"z\": 1}", "list", 64, 1, "[1, [2, 3]]"},
      {"{\"s\": \"{\\\"a\\\":{\\\"b\\\":1}}\"}", "s", 64, 1, "{\\\"a\\\":{\\\"b\\\":1}}"},
      {"{\"q\": \"say \\\"hi\\\" \\u00e9\\/x\"}", "q", 64, 1, "say \"hi\" \xC3\xA9/x"},
      {"{\"q\": \"line1\\nline2\"}", "q", 64, 1, "line1"},
      {"{\"q\": \"  padded__  \"}", "q", 64, 1, "padded"},
      {"{\"Token\":\"abcdef\"}", "Token", 7, 0, ""},  // 6 characters need a capacity of 8
      {"{\"Token\":\"abcdef\"}", "Token", 8, 1, "abcdef"},
      {"{\"Token\":\"abc\"}", "Missing", 64, 0, ""},
      {"{\"Token\" \"abc\"}", "Token", 64, 0, ""},
      {"\"plain answer\"", "", 64, 1, "plain answer"},
      {"", "Token", 64, 0, ""},
      {"{\"unterminated\": \"abc", "unterminated", 64, 1, "abc"},
      {"{\"Token\":\"abc\"}", "\"Token\"", 64, 1, "abc"},
      {"{\"size\":\"14\\u201d\"}", "size", 64, 1, "14\xE2\x80\x9D"},
      {"{\"cat\":\"Laptops \\u002F Notebooks\"}", "cat", 64, 1, "Laptops / Notebooks"},
      {"{\"e\":\"\\ud83d\\ude00!\"}", "e", 64, 1, "\xF0\x9F\x98\x80!"},
      // An object written inside a string ends with that string, unclosed or not.
      {"{\"s\": \"{open\", \"t\": \"}\"}", "s", 64, 1, "{open"},
      {"{\"s\": \"{\\\"a\\\":1} tail\"}", "s", 64, 1, "{\\\"a\\\":1}"},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(JSON_GetValue(c.text, c.name, out, c.capacity), c.result) << c.text << " / " << c.name;
    EXPECT_EQ(out, c.value) << c.text << " / " << c.name;
  }
  // The capacity-7 case must have written this message to the log file.
  EXPECT_NE(ReadFile("HBserver.log").find("JSON_GetValue into memory space too small to contain it.\n"),
            std::string::npos);
}

// Each case gives a start index and an optional window end. npos means no end was found inside the
// window. Otherwise the result points just past the closing quote or bracket, or at the character
// that ends a bare word, such as the comma in "true,".
TEST(JsonScan, StringAndValueEndsStayInsideTheirWindow) {
  const size_t none = std::string::npos;
  struct Case {
    std::string text;
    size_t at, end, string_end, value_end;
  };
  const Case cases[] = {
      {R"("ab\"c" tail)", 0, none, 7, 7},
      {R"("ab\"c")", 0, 6, none, none},  // the closing quote lies outside the window
      {R"("ab\)", 0, none, none, none},
      {R"("a\\" x)", 0, none, 5, 5},
      {R"({"a":"}","b":[1,2]} x)", 0, none, none, 19},
      {R"({"a":"}","b":[1,2]} x)", 0, 10, none, none},
      {R"([1,{"x":"]"}],)", 0, none, none, 13},
      {R"(x{"a":1})", 1, none, none, 8},
      {"true,", 0, none, none, 4},
      {"12.5}", 0, none, none, 4},
      {"12.5", 0, none, none, none},  // a bare word needs its end inside the window
      {"\"a\"", 3, none, none, none},
      {"{}", 5, none, none, none},
  };
  for (const Case& c : cases) {
    // Only cases whose text has a quote at the start index are checked with JsonStringEnd. A start
    // past the text falls back to index 0, but only to pick the character tested here.
    if (c.text[c.at < c.text.size() ? c.at : 0] == '"') {
      EXPECT_EQ(JsonStringEnd(c.text, c.at, c.end), c.string_end) << c.text << " / " << c.end;
    }
    EXPECT_EQ(JsonValueEnd(c.text, c.at, c.end), c.value_end) << c.text << " / " << c.end;
  }
}

TEST(JsonScan, EscapesAreResolvedInsideTheirWindow) {
  struct Case {
    std::string body;
    size_t from, end;
    std::string text;
  };
  const size_t all = std::string::npos;
  const Case cases[] = {
      {R"(14\u201d)", 0, all, "14\xE2\x80\x9D"},
      {R"(Laptops \u002F Notebooks)", 0, all, "Laptops / Notebooks"},
      {R"(caf\u00E9 \u0041)", 0, all, "caf\xC3\xA9 A"},
      {R"(\ud83d\ude00)", 0, all, "\xF0\x9F\x98\x80"},
      {R"(\"\\\/\b\f\n\r\t\q)", 0, all, "\"\\/\b\f\n\r\tq"},
      {R"(\u0000)", 0, all, std::string(1, '\0')},
      // A lone surrogate is no character: it becomes U+FFFD.
      {R"(\ud83d)", 0, all, "\xEF\xBF\xBD"},
      {R"(\ude00x)", 0, all, "\xEF\xBF\xBDx"},
      {R"(\ud83d\u0041)", 0, all, "\xEF\xBF\xBD" "A"},
      {R"(\ud83d\ud83d\ude00)", 0, all, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      // Without four hex digits, or a final lone backslash: kept as written.
      {R"(\u12G4)", 0, all, R"(\u12G4)"},
      {R"(\u12)", 0, all, R"(\u12)"},
      {R"(a\)", 0, all, R"(a\)"},
      // The window cuts an escape: nothing past its end is read.
      {R"(x\u00e9yz)", 0, 5, R"(x\u00)"},
      {R"(\ud83d\ude00)", 0, 6, "\xEF\xBF\xBD"},
      {R"(\ud83d\ude00)", 0, 9, "\xEF\xBF\xBD\\ud"},
      {R"("\u0041")", 1, 7, "A"},
      {"abc", 5, all, ""},
  };
  // A start index beyond the body gives an empty result.
  for (const Case& c : cases) EXPECT_EQ(JsonUnescape(c.body, c.from, c.end), c.text) << c.body << " / " << c.end;
}

}  // namespace
