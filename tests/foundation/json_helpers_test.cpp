#include "foundation/json_helpers.h"

#include "support/temp_folder.h"

namespace {

TEST(JsonBuild, MembersAndClose) {
  std::string b;
  JSON_Open(b);
  JSON_AddField(b, "Username", "ZPX", 0, true);
  JSON_AddField(b, "Password", "pw", 0, true);
  JSON_Close(b);
  EXPECT_EQ(b, "{\"Username\": \"ZPX\",\"Password\": \"pw\" }");

  JSON_Open(b);
  JSON_AddField(b, "a", "1", 0, true);
  JSON_Close(b);
  EXPECT_EQ(b, "{\"a\": \"1\" }");

  JSON_Open(b);
  JSON_AddField(b, "ok", "true", -1, false);
  JSON_AddField(b, "n", "", 42, false);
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
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(JSON_GetValue(c.text, c.name, out, c.capacity), c.result) << c.text << " / " << c.name;
    EXPECT_EQ(out, c.value) << c.text << " / " << c.name;
  }
  EXPECT_NE(ReadFile("HBserver.log").find("JSON_GetValue into memory space too small to contain it.\n"),
            std::string::npos);
}

}  // namespace
