/*
 * Calls OperatorsRoute directly with hand-built requests and sessions inside a temporary folder,
 * so no server runs. A GET of /api/operators returns the account list as JSON. A POST takes a
 * form-encoded action (add, password, privileges, settings or savegroup) that changes accounts,
 * settings or privilege groups. The tests check that only the administrator session is served and
 * that results and errors come back as JSON. They also check that refused input leaves
 * config/login.pass and the group list as they were, and that each change or refusal is audited in
 * HBserver.log without the password.
 */
#include "console/operators_routes.h"

#include <gtest/gtest.h>

#include "operators/operators.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

namespace {

// Read before and after refused requests to show that they wrote nothing.
constexpr const char* kAccountFile = "config/login.pass";

class OperatorsRoutesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The operator store is loaded before any route is called.
    LoadOperators();
    Fill(admin_, SessionKind::kAdministrator, kAdministrator);
    Fill(operator_, SessionKind::kOperator, "bench1");
    Fill(anonymous_, SessionKind::kAnonymous, "");
  }
  static void Fill(ConsoleSession& s, SessionKind kind, const std::string& name) {
    s.kind = kind;
    s.operator_name = name;
    s.address = "127.0.0.1";
    s.login_ms = SteadyNowMs();
  }
  HttpResponse Get(const ConsoleSession& session) {
    HttpRequest r;
    r.method = "GET";
    r.path = "/api/operators";
    return OperatorsRoute(r, session);
  }
  // Posts as the administrator unless another session is given.
  HttpResponse Post(const std::string& body, const ConsoleSession* session = nullptr) {
    HttpRequest r;
    r.method = "POST";
    r.path = "/api/operators";
    r.body = body;
    return OperatorsRoute(r, session ? *session : admin_);
  }
  std::string Log() { return ReadFile("HBserver.log"); }

  ConsoleSession admin_, operator_, anonymous_;
};

TEST_F(OperatorsRoutesTest, OnlyAdministratorManagesAccounts) {
  const std::string before = ReadFile(kAccountFile);
  // No account named bench1 exists here; the session alone is refused, and its name and address
  // appear in the audit line.
  for (const ConsoleSession* s : {&operator_, &anonymous_}) {
    EXPECT_EQ(Get(*s).status, 403);
    HttpResponse r = Post("action=add&name=intruder&password=x", s);
    EXPECT_EQ(r.status, 403);
    EXPECT_NE(r.body.find("Your operator account has no access to"), std::string::npos) << r.body;
  }
  EXPECT_EQ(ReadFile(kAccountFile), before);
  EXPECT_NE(Log().find("AUDIT: refused operator \"bench1\" from 127.0.0.1"), std::string::npos) << Log();
}

TEST_F(OperatorsRoutesTest, AddThenListWithoutHashes) {
  // The form is URL-encoded: %21 is '!', + is a space and %2C a comma, so privileges arrive as
  // display names separated by ', '.
  HttpResponse r = Post("action=add&name=bench1&password=s3cret%21&group=&privileges=PXE+Configuration%2C+Imaging+Configuration");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "{\"result\":77}");
  // bench2 joins Floor with no privileges of its own and is listed with Database Configuration,
  // the name that the later savegroup check ties to bit 0x100.
  ASSERT_TRUE(SavePrivilegeGroup("Floor", 0x100));
  ASSERT_EQ(Post("action=add&name=bench2&password=pw&group=Floor&privileges=").status, 200);

  r = Get(admin_);
  ASSERT_EQ(r.status, 200);
  // The listing must carry no password hash: none of scrypt, $ or hash appears.
  EXPECT_EQ(r.body.find("scrypt"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("$"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("hash"), std::string::npos) << r.body;
  // The Administrator comes first, labelled with its name alone; a group member is labelled as
  // name (group).
  EXPECT_EQ(r.body.rfind("{\"operators\":[{\"name\":\"Administrator\",\"group\":\"\",\"label\":\"Administrator\"", 0), 0u)
      << r.body;
  EXPECT_NE(r.body.find("{\"name\":\"bench1\",\"group\":\"\",\"label\":\"bench1\",\"privileges\":[\"PXE Configuration\","
                        "\"Imaging Configuration\"]}"),
            std::string::npos)
      << r.body;
  EXPECT_NE(r.body.find("{\"name\":\"bench2\",\"group\":\"Floor\",\"label\":\"bench2 (Floor)\",\"privileges\":["
                        "\"Database Configuration\"]}"),
            std::string::npos)
      << r.body;
  EXPECT_NE(r.body.find("\"groups\":[\"Floor\"]"), std::string::npos) << r.body;
  // Every privilege is listed by display name in a fixed order, followed by the default settings.
  EXPECT_NE(r.body.find("\"privileges\":[\"DHCP Configuration\",\"PXE Configuration\",\"Remote Control\","
                        "\"Panorel System Monitor\",\"Burnin Test Configuration\",\"Imaging Configuration\","
                        "\"Device Driver Management\",\"Database Configuration\",\"Report Template Management\","
                        "\"Label Template Management\",\"QR Template Management\"],\"settings\":{\"loginRequired\":"
                        "false,\"durationType\":0,\"restriction\":0},\"title\":" ),
            std::string::npos)
      << r.body;

  const std::string log = Log();
  EXPECT_NE(log.find("AUDIT: operators change operator \"Administrator\" from 127.0.0.1: add bench1"), std::string::npos)
      << log;
  // The password from the form never reaches the log.
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

TEST_F(OperatorsRoutesTest, RefusedInputLeavesTheFileAlone) {
  ASSERT_EQ(Post("action=add&name=bench1&password=pw&privileges=").status, 200);
  const std::string before = ReadFile(kAccountFile);
  struct Case {
    const char* body;
    int status;
  };
  // Every row is refused. A duplicate name gives 409 and an unknown account gives 404. An unknown
  // privilege, an empty or 33-character name, a group name with a slash or ../, an out-of-range
  // durationType or restriction, a non-boolean loginRequired, an Administrator password of tamvi,
  // a delete and an empty body all give 400.
  const Case cases[] = {
      {"action=add&name=bench1&password=pw&privileges=", 409},
      {"action=add&name=bench3&password=pw&privileges=Teleportation", 400},
      {"action=add&name=&password=pw", 400},
      {"action=add&name=abcdefghijklmnopqrstuvwxyz0123456&password=pw", 400},
      {"action=add&name=bench3&password=pw&group=..%2Fetc", 400},
      {"action=password&name=nobody&password=pw", 404},
      {"action=privileges&name=nobody&privileges=", 404},
      {"action=privileges&name=bench1&privileges=PXE,Nope", 400},
      {"action=settings&durationType=3", 400},
      {"action=settings&restriction=256", 400},
      {"action=settings&restriction=-1", 400},
      {"action=settings&loginRequired=maybe", 400},
      {"action=savegroup&group=&privileges=", 400},
      {"action=savegroup&group=a%2Fb&privileges=", 400},
      {"action=password&name=Administrator&password=tamvi", 400},
      {"action=delete&name=bench1", 400},
      {"", 400},
  };
  for (const Case& c : cases) {
    HttpResponse r = Post(c.body);
    EXPECT_EQ(r.status, c.status) << c.body << " -> " << r.body;
    EXPECT_EQ(r.body.rfind("{\"error\":", 0), 0u) << c.body << " -> " << r.body;
  }
  EXPECT_NE(Post("action=add&name=bench1&password=pw").body.find("User Already Exists!"), std::string::npos);
  EXPECT_NE(Post("action=password&name=Administrator&password=tamvi").body.find("ships with"), std::string::npos);
  EXPECT_EQ(ReadFile(kAccountFile), before);
  // None of the refused savegroup rows made a group.
  EXPECT_TRUE(PrivilegeGroupNames().empty());
}

TEST_F(OperatorsRoutesTest, PasswordPrivilegesSettingsAndGroups) {
  ASSERT_EQ(Post("action=add&name=bench1&password=old&privileges=").status, 200);
  HttpResponse r = Post("action=password&name=bench1&password=n3w-pass");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "{\"result\":1}");
  EXPECT_FALSE(LogInOperator("bench1", "old"));
  EXPECT_TRUE(LogInOperator("bench1", "n3w-pass"));

  r = Post("action=privileges&name=bench1&group=&privileges=Remote+Control,QR+Template+Management");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "{\"ok\":true}");
  // Remote Control is bit 0x008 and QR Template Management is bit 0x800.
  EXPECT_EQ(FindOperator("bench1")->privileges, 0x008 | 0x800);

  r = Post("action=settings&loginRequired=true&durationType=1&restriction=30");
  ASSERT_EQ(r.status, 200) << r.body;
  OperatorSettings settings = GetOperatorSettings();
  EXPECT_TRUE(settings.login_required);
  EXPECT_EQ(settings.duration_type, 1);
  EXPECT_EQ(settings.restriction, 30);
  // A form naming one value keeps the others.
  ASSERT_EQ(Post("action=settings&loginRequired=0").status, 200);
  settings = GetOperatorSettings();
  EXPECT_FALSE(settings.login_required);
  EXPECT_EQ(settings.duration_type, 1);
  EXPECT_EQ(settings.restriction, 30);

  r = Post("action=savegroup&group=Floor&privileges=Database+Configuration,DHCP+Configuration");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(LoadPrivilegeGroup("Floor"), std::optional<uint16_t>(0x100 | 0x002));
  EXPECT_NE(Get(admin_).body.find("\"groups\":[\"Floor\"]"), std::string::npos);
  // A group's privileges are listed from its file, members or not.
  ASSERT_TRUE(SavePrivilegeGroup("Night", 0x004 | 0x400));
  // Names come out in ascending bit order, not in form order. Floor was posted as Database then
  // DHCP but lists DHCP (0x002) before Database (0x100), and Night lists PXE (0x004) before Label
  // (0x400).
  EXPECT_NE(Get(admin_).body.find("\"groupPrivileges\":{\"Floor\":[\"DHCP Configuration\",\"Database Configuration\"],"
                                  "\"Night\":[\"PXE Configuration\",\"Label Template Management\"]}"),
            std::string::npos)
      << Get(admin_).body;

  const std::string log = Log();
  // The settings change is audited with loginRequired written as 1, not true.
  for (const char* detail : {"password bench1", "privileges bench1", "settings loginRequired=1 durationType=1 restriction=30",
                             "savegroup Floor"}) {
    EXPECT_NE(log.find(std::string("AUDIT: operators change operator \"Administrator\" from 127.0.0.1: ") + detail),
              std::string::npos)
        << detail << "\n" << log;
  }
  // The new password is absent from the log as well.
  EXPECT_EQ(log.find("n3w-pass"), std::string::npos);
}

}  // namespace
