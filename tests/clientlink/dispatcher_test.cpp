// Every command's exchange run in process over a socket pair, with the subsystems behind
// the commands replaced by recorders: replies in order, and what reaches each subsystem.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <tuple>

#include "clientlink/commands.h"
#include "clientlink/dispatcher.h"
#include "clientlink/intake_ring.h"
#include "clientlink/link_client.h"
#include "clientlink/link_metrics.h"
#include "clientlink/services.h"
#include "clientlink/wait_for_testing.h"
#include "foundation/server_settings.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

// What the queue_deferred recorder keeps for each call, in call order; the queue's third string
// argument is dropped.
struct Queued {
  DeferredItem type;
  std::string key;
  std::string data;
  int answered_bytes;  // reply bytes already sent to the client when the item was queued
};

// Each test runs with the server and override folders inside its temp folder, sleeps scaled down,
// the intake ring emptied and selected services replaced by recorders; TearDown puts the saved
// services and the sleep scale back.
class DispatcherTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The whole services table is saved because tests overwrite single members freely, and
    // TearDown restores them all by one assignment.
    saved_ = GetClientLinkServices();
    SetSleepScale(0.01);
    State().server_folder = folder_;
    // The override folder keeps a trailing backslash, and later checks rely on it: they join it
    // directly, as in override_folder + "Database\\Prod.ini".
    State().override_folder = folder_ + "\\MERVO_override\\";
    fs::CreateDirectories(folder_ + "/MERVO_override");
    // The intake ring is process-wide, so records left by earlier tests could otherwise be claimed
    // here.
    ResetIntakeRing();
    ClientLinkServices& s = GetClientLinkServices();
    // FIONREAD counts the reply bytes waiting unread at the client end. The client reads nothing
    // until Run ends, so this count is every reply byte the command sent before queueing the item.
    s.queue_deferred = [this](DeferredItem type, const std::string& key, const std::string&, const std::string& data) {
      int answered = 0;
      ::ioctl(client_fd_, FIONREAD, &answered);
      queued_.push_back({type, key, data, answered});
      // The recorder reports success on every call.
      return true;
    };
    // Every test starts with one connection ready; tests that need more call Fresh again.
    Fresh();
  }
  // A new connection for the next exchange, nothing queued yet.
  void Fresh() {
    queued_.clear();
    int fds[2];
    // A failed ASSERT here returns only from Fresh, not from the calling test.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Reassigning link_ destroys the previous Connection, which is done once Run has cancelled it.
    link_ = std::make_unique<Connection>(fds[0], 5);
    client_.Adopt(fds[1]);
    // The raw client descriptor is kept for the FIONREAD counts in the recorder and in Run.
    client_fd_ = fds[1];
  }
  void TearDown() override {
    GetClientLinkServices() = saved_;
    SetSleepScale(1.0);
    TempFolderTest::TearDown();
  }

  // Sends the command's messages, runs the command, and returns every reply text.
  std::vector<std::string> Run(int command, const std::vector<std::string>& messages) {
    // All client messages are written before the command runs, so the dispatcher finds its whole
    // input already waiting on the socket.
    for (const std::string& m : messages) client_.Send(m);
    Session session{*link_, 12060};
    DispatchCommand(session, command);
    link_->Cancel();  // ends the exchange for the reader below
    ::ioctl(client_fd_, FIONREAD, &answered_bytes_);
    std::vector<std::string> replies;
    while (auto reply = client_.ReceiveText(200)) replies.push_back(*reply);
    return replies;
  }
  // Keeps the terminating NUL, so Text("SN1") is the four bytes "SN1\0".
  static std::string Text(const std::string& t) { return std::string(t.c_str(), t.size() + 1); }
  // The three messages of an upload: the key, the data's size as decimal text, then the raw data
  // with no NUL added. For example, the 9011-byte xml below goes out as "SN42\0", "9011\0" and
  // then the 9011 bytes.
  static std::vector<std::string> Buffer(const std::string& key, const std::string& data) {
    return {Text(key), Text(std::to_string(data.size())), data};
  }
  // The dispatcher's log; tests search it for lines a command wrote, and it grows across the
  // exchanges of one test.
  std::string Log() { return ReadFile("HBserver.log"); }

  // The services table as it was before SetUp replaced queue_deferred.
  ClientLinkServices saved_;
  std::unique_ptr<Connection> link_;
  LinkClient client_;
  int client_fd_ = -1;
  int answered_bytes_ = 0;  // reply bytes the last command sent
  std::vector<Queued> queued_;
};

using Replies = std::vector<std::string>;

// These commands read no input messages. A kill, a device-instructions request and an unknown
// number all get the same single "10".
TEST_F(DispatcherTest, SimpleCommandsAndUnknownNumbers) {
  struct Case {
    int command;
    Replies replies;
  } cases[] = {
      {HB_PING, {"1"}},
      {HB_PROTOCOL, {"5.0  > 14.2.0.b"}},
      {HB_GET_LOGIN_CREDENTIALS, {" |  | \n"}},
      {HB_KILL, {"10"}},
      {HB_GET_ERP_DEVICE_INSTRUCTIONS, {"10"}},
      {555, {"10"}},
  };
  for (const Case& c : cases) {
    // Run cancels the connection, so each case needs a new one.
    Fresh();
    EXPECT_EQ(Run(c.command, {}), c.replies) << c.command;
  }
}

// The value of one series of the /metrics text; -1 when the text has no such series.
double SeriesValue(const std::string& series) {
  const std::string text = metrics::Render();
  const size_t at = text.find("\n" + series + " ");
  return at == std::string::npos ? -1 : std::stod(text.substr(at + series.size() + 2));
}

TEST_F(DispatcherTest, CommandsAreCountedByTheirNumber) {
  // Registers the families, so every series exists at zero before its first command; the ASSERT
  // below depends on this.
  AddLinkMetricFamilies();
  struct Case {
    int command;
    const char* label;
  } cases[] = {
      {HB_PING, "100"}, {HB_KILL, "101"}, {HB_PROTOCOL, "900"}, {555, "other"}, {-1, "other"}, {70000, "other"},
  };
  // Known numbers are counted under their own label. 555, -1 and 70000 all land in the shared
  // "other" series.
  for (const Case& c : cases) {
    Fresh();
    const std::string series = "hbserver_clientlink_commands_total{command=\"" + std::string(c.label) + "\"}";
    const double before = SeriesValue(series);
    ASSERT_GE(before, 0) << series;
    Run(c.command, {});
    // The check compares with the earlier value rather than with 1, since the counters live for
    // the whole process.
    EXPECT_EQ(SeriesValue(series), before + 1) << c.command;
  }
  // Shown before any client sent it.
  EXPECT_GE(SeriesValue("hbserver_clientlink_commands_total{command=\"212\"}"), 0);
}

// The reply must hold two hex words and a signed decimal. Of their values, only the high word is
// checked, against a fixed floor.
TEST_F(DispatcherTest, CurrentTimeIsThreeFields) {
  Replies r = Run(HB_CURRENTTIME, {});
  ASSERT_EQ(r.size(), 1u);
  unsigned high = 0, low = 0;
  int bias = 1;
  // sscanf returning 3 proves all three fields parsed.
  ASSERT_EQ(std::sscanf(r[0].c_str(), "%x %x %d", &high, &low, &bias), 3) << r[0];
  EXPECT_GT(high, 0x1d00000u);
}

// Six upload commands: each one bumps the acknowledgement counter once and queues one item of its
// own type, carrying the key and the data unchanged.
TEST_F(DispatcherTest, UploadsAreAcknowledgedAndQueuedWhole) {
  // 5 + 9000 + 6 = 9011 bytes, so the upload spans many reads.
  std::string xml = "<sys>" + std::string(9000, 'x') + "</sys>";
  struct Case {
    int command;
    DeferredItem type;
    Replies replies;
  } cases[] = {
      {HB_DATABASE_UPLOAD, DeferredItem::kDbOemFile, {"1", "0000"}},
      {HB_PRINT_REPORT, DeferredItem::kPrintReports, {"1"}},
      {HB_SEND_ERP_ERASURE_STATUS, DeferredItem::kMakorStatus, {"1"}},
      {HB_SEND_ERP_XML, DeferredItem::kMakorXml, {"1"}},
      {HB_SEND_ERP_HTTP_POST, DeferredItem::kHttpPost, {"1"}},
      {HB_EXECUTE, DeferredItem::kExecute, {"1"}},
  };
  const metrics::Counter& acknowledged = GetLinkMetrics().uploads_acknowledged;
  for (const Case& c : cases) {
    Fresh();
    const uint64_t before = acknowledged.Value();
    EXPECT_EQ(Run(c.command, Buffer("SN42", xml)), c.replies) << c.command;
    // The counter is process-wide, so the check uses the difference.
    EXPECT_EQ(acknowledged.Value() - before, 1u) << c.command;
    ASSERT_EQ(queued_.size(), 1u) << c.command;
    EXPECT_EQ(queued_[0].type, c.type);
    EXPECT_EQ(queued_[0].key, "SN42");
    EXPECT_EQ(queued_[0].data, xml);
    // The answer that tells the client its work is safe goes out only once it is queued:
    // the database upload's "0000", the others' only reply.
    if (c.command == HB_DATABASE_UPLOAD) {
      // Some reply bytes were already out at queueing time (the "1") but fewer than the final
      // total, so the rest of the reply followed the queueing.
      EXPECT_LT(queued_[0].answered_bytes, answered_bytes_);
    } else {
      // Nothing had been sent when the item was queued, so the "1" went out afterwards.
      EXPECT_EQ(queued_[0].answered_bytes, 0) << c.command;
    }
  }
}

TEST_F(DispatcherTest, EmptyDatabaseRecordStillGetsItsAnswer) {
  // A data buffer of one NUL is not queued, yet the client still gets both replies.
  EXPECT_EQ(Run(HB_DATABASE_UPLOAD, Buffer("SN1", std::string(1, '\0'))), (Replies{"1", "0000"}));
  EXPECT_TRUE(queued_.empty());
  EXPECT_NE(Log().find("HB_DATABASE_UPLOAD: Bad Database buffer!\n"), std::string::npos);
}

TEST_F(DispatcherTest, BufferShorterThanAnnouncedIsKeptWithItsSize) {
  // 100 bytes are announced but only 40 arrive before Cancel; those 40 are queued as they are.
  Run(HB_DATABASE_UPLOAD, {Text("SN1"), Text("100"), std::string(40, 'd')});
  ASSERT_EQ(queued_.size(), 1u);
  EXPECT_EQ(queued_[0].data, std::string(40, 'd'));
}

TEST_F(DispatcherTest, RefusedSizesEndTheExchangeWithoutAnAcknowledgement) {
  const uint64_t acknowledged = GetLinkMetrics().uploads_acknowledged.Value();
  // Each of these is refused by ParseBufferSize: zero, negative, beyond 32 bits, one past
  // 16777215, and not a number. The client gets no reply at all.
  for (const char* size : {"0", "-5", "4294967290", "16777216", "many"}) {
    Fresh();
    EXPECT_EQ(Run(HB_PRINT_REPORT, {Text("SN1"), Text(size), "data"}), Replies{}) << size;
    EXPECT_TRUE(queued_.empty());
    EXPECT_NE(Log().find("Sock_GetGenericBuffer - Could not allocate buffer\n"), std::string::npos);
  }
  Fresh();
  // With a valid size, an empty key alone is enough to end the exchange, and the log shows a
  // different line.
  EXPECT_EQ(Run(HB_PRINT_REPORT, {Text(""), Text("4"), "data"}), Replies{});
  EXPECT_NE(Log().find("Sock_GetGenericBuffer - Could not recieve systemsn\n"), std::string::npos);
  // None of the six refusals counted an acknowledgement.
  EXPECT_EQ(GetLinkMetrics().uploads_acknowledged.Value(), acknowledged);
}

TEST_F(DispatcherTest, DataLongerThanAnnouncedIsAReceiveFailure) {
  // Eight bytes arrive where four were announced. Nothing is answered or queued, and the
  // connection ends in state -1.
  EXPECT_EQ(Run(HB_DATABASE_UPLOAD, {Text("SN1"), Text("4"), "12345678"}), Replies{});
  EXPECT_TRUE(queued_.empty());
  EXPECT_EQ(link_->state(), -1);
}

TEST_F(DispatcherTest, DeviceListIsAnsweredAndNotKeptOnceDelivered) {
  std::vector<std::tuple<int, int>> lookups;
  GetClientLinkServices().driver_lookup = [&](const std::string&, std::vector<DeviceEntry>& devices, int arch, int os) {
    lookups.emplace_back(arch, os);
    // The recorder derives each driver path from the hardware id, so "PCI\\X" gets "drv\\PCI\\X".
    for (DeviceEntry& d : devices) d.driver_path = "drv\\" + d.hardware_id;
  };
  std::string list =
      "[GENERAL]\nSN = \"SN7\"\nARCH = \"x64\"\nOS = \"Win10\"\nCOUNT = 1\nINJECT_TYPE = 0\n[DEVICES]\nHWID_00 = \"PCI\\X\"\n";
  Replies r = Run(HB_PARSE_SYSTEM_DEVICES, Buffer("SN7", list + std::string(1, '\0')));
  // Of the GENERAL values, only COUNT is written back, and the names are padded to a fixed column.
  std::string expected = "[GENERAL]\nCOUNT      = 1\n\n\n[DEVICES]\nHWID_00    = \"PCI\\X\"\nDRIVER_00  = \"drv\\PCI\\X\"\n\n";
  // Replies are "1", the text's length in decimal, then the text.
  EXPECT_EQ(r, (Replies{"1", std::to_string(expected.size()), expected}));
  // "x64" and "Win10" reach the lookup as 4 and 64, the bits ParseDeviceRequest assigns.
  EXPECT_EQ(lookups, (std::vector<std::tuple<int, int>>{{4, 64}}));

  Fresh();
  // The list went out with the parse's own replies, so a later claim for SN7 finds none.
  EXPECT_EQ(Run(HB_GET_DRIVER_LIST, {Text("SN7")}), Replies{"10"});
  EXPECT_NE(Log().find("system_request[-1]\n  HB_ERR\n"), std::string::npos);
}

// With INJECT_TYPE 2 the lookup is skipped, yet each device is still listed with an empty driver
// path.
TEST_F(DispatcherTest, InjectTypeTwoSkipsTheLookupButStillAnswers) {
  bool looked_up = false;
  GetClientLinkServices().driver_lookup = [&](const std::string&, std::vector<DeviceEntry>&, int, int) { looked_up = true; };
  Replies r = Run(HB_PARSE_SYSTEM_DEVICES,
                  Buffer("SN8", Text("[GENERAL]\nCOUNT = 1\nINJECT_TYPE = 2\n[DEVICES]\nHWID_00 = \"A\"\n")));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NE(r[2].find("DRIVER_00  = \"\"\n"), std::string::npos);
  EXPECT_FALSE(looked_up);
  EXPECT_NE(Log().find("Skipping driver lookup.  Type = 2, InjectDriver_runtime = 1, InjectDriver_image = 1\n"),
            std::string::npos);
}

TEST_F(DispatcherTest, ReadyDriverListIsHandedOutOnceWithItsFrame) {
  // Taking the ticket creates SN9's pending record; SetIntakeResult fills it later.
  IntakeTicket t = TakeIntakeRecord("SN9", HB_PARSE_SYSTEM_DEVICES);
  // While the record has no result, the claim answers "17".
  EXPECT_EQ(Run(HB_GET_DRIVER_LIST, {Text("SN9")}), Replies{"17"});
  SetIntakeResult(t, std::make_shared<const std::string>("LIST"));
  Fresh();
  // A ready list goes out as "18", its length, the list and a closing "1". The third claim gets
  // "10" because the list was already handed out.
  EXPECT_EQ(Run(HB_GET_DRIVER_LIST, {Text("SN9")}), (Replies{"18", "4", "LIST", "1"}));
  Fresh();
  EXPECT_EQ(Run(HB_GET_DRIVER_LIST, {Text("SN9")}), Replies{"10"});
}

TEST_F(DispatcherTest, DatabaseConfigSwitchesProfileByExactName) {
  std::vector<std::string> loads;
  ClientLinkServices& s = GetClientLinkServices();
  s.database_profile_path = [] { return std::string("X:\\MERVO_override\\Database\\Production.ini"); };
  s.load_database_profile = [&](const std::string& path) { loads.push_back(path); };
  s.database_config_text = [] { return std::string("[CONFIG]\nTABLE = t\n"); };
  // The s suffix keeps the NUL inside the data. The announced length, 20, is one more than the
  // text's 19 characters.
  EXPECT_EQ(Run(HB_GET_DATABASE_CONFIG, Buffer("SN1", "Prod\0"s)),
            (Replies{"1", "20", "[CONFIG]\nTABLE = t\n"}));
  ASSERT_EQ(loads.size(), 1u);
  // The requested name differs from "Production", so the override folder's Database profile of
  // that name is loaded.
  EXPECT_EQ(loads[0], State().override_folder + "Database\\Prod.ini");

  Fresh();
  loads.clear();
  GetClientLinkServices().database_profile_path = [] { return std::string("X:\\Database\\Production.ini"); };
  GetClientLinkServices().load_database_profile = [&](const std::string& path) { loads.push_back(path); };
  // "PRODUCTION" matches the current "Production" apart from case, and nothing is loaded.
  Run(HB_GET_DATABASE_CONFIG, Buffer("SN1", "PRODUCTION\0"s));
  EXPECT_TRUE(loads.empty());

  Fresh();
  // A name that climbs folders gets "FAILED!" after the "1".
  EXPECT_EQ(Run(HB_GET_DATABASE_CONFIG, Buffer("SN1", "..\\..\\x\0"s)), (Replies{"1", "FAILED!"}));
}

TEST_F(DispatcherTest, DatabaseFieldKeepsTheQueryQuotes) {
  std::vector<std::pair<std::string, std::string>> queries;
  GetClientLinkServices().run_database_query = [&](const std::string& profile, const std::string& query) {
    queries.emplace_back(profile, query);
    return std::string("value-1");
  };
  // The spaces around both parts and the double quotes around the profile are removed. The single
  // quotes inside the query are kept. The reply is the value, then "1".
  EXPECT_EQ(Run(HB_GET_DATABASE_FIELD, Buffer("SN1", " \"Prod\" : SELECT a FROM t WHERE s = 'D1' \0"s)),
            (Replies{"value-1", "1"}));
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].first, "Prod");
  EXPECT_EQ(queries[0].second, "SELECT a FROM t WHERE s = 'D1'");

  Fresh();
  // Without a colon no query runs, and the reply is "ERROR" then "1".
  EXPECT_EQ(Run(HB_GET_DATABASE_FIELD, Buffer("SN1", "no colon\0"s)), (Replies{"ERROR", "1"}));
  Fresh();
  queries.clear();
  // The profile text is cut at its first word, "Prod extra" becoming "Prod"; this command replies
  // only "1".
  EXPECT_EQ(Run(HB_EXECUTE_QUERY, Buffer("SN1", "Prod extra:UPDATE t SET a=1\0"s)), Replies{"1"});
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].first, "Prod");
  EXPECT_EQ(queries[0].second, "UPDATE t SET a=1");
}

TEST_F(DispatcherTest, ErpMethodByErpKind) {
  // With erp_kind as the services had it before this test, the method is "-1".
  EXPECT_EQ(Run(HB_GET_ERP_ERASURE_METHOD, Buffer("SN1", "item\0"s)), (Replies{"1", "-1"}));

  struct Case {
    int result;
    const char* output;
    const char* answer;
  } cases[] = {{1, "Info WIPE method: NIST 800-88", "NIST_800_88"}, {1, "Info WIPE none", "1"}, {0, "", "0"}};
  for (const Case& c : cases) {
    Fresh();
    GetClientLinkServices().erp_kind = [] { return ErpKind::kMakor; };
    // The recorder checks that it was given the key and the fixed failure text.
    GetClientLinkServices().run_makor_wrapper = [&](const std::string& run, const std::string&, const std::string&,
                                                    const std::string& failure, std::string& output) {
      EXPECT_EQ(run, "SN1");
      EXPECT_EQ(failure, "No wipes found");
      output = c.output;
      return c.result;
    };
    EXPECT_EQ(Run(HB_GET_ERP_ERASURE_METHOD, Buffer("SN1", "wrapper args\0"s)),
              (Replies{"1", c.answer}));
  }
  Fresh();
  bool ran = false;
  GetClientLinkServices().erp_kind = [] { return ErpKind::kMakor; };
  // The assignment both sets the flag and returns true as the wrapper's result.
  GetClientLinkServices().run_makor_wrapper = [&](auto&, auto&, auto&, auto&, std::string&) { return ran = true; };
  // A key that climbs folders gets "-1" before the wrapper could run.
  EXPECT_EQ(Run(HB_GET_ERP_ERASURE_METHOD, Buffer("..\\evil", "x\0"s)), (Replies{"1", "-1"}));
  EXPECT_FALSE(ran);

  Fresh();
  GetClientLinkServices().erp_kind = [] { return ErpKind::kRazor; };
  // For the Razor kind, the answer is whatever razor_erasure_method returns for the data.
  GetClientLinkServices().razor_erasure_method = [](const std::string& item) { return "M-" + item; };
  EXPECT_EQ(Run(HB_GET_ERP_ERASURE_METHOD, Buffer("SN1", "item\0"s)), (Replies{"1", "M-item"}));
}

TEST_F(DispatcherTest, InstructionsAndListView) {
  // With the default fetch, the reply after "1" is an empty name.
  EXPECT_EQ(Run(HB_GET_ERP_SYSTEM_INSTRUCTIONS, Buffer("SN1", "x\0"s)), (Replies{"1", ""}));
  Fresh();
  // The recorder accepts only the name formed from the key and "_instruction.xml"; that name is
  // then what the client gets.
  GetClientLinkServices().fetch_instruction_file = [](std::string& name) { return name == "SN1_instruction.xml"; };
  EXPECT_EQ(Run(HB_GET_ERP_SYSTEM_INSTRUCTIONS, Buffer("SN1", "x\0"s)),
            (Replies{"1", "SN1_instruction.xml"}));
  Fresh();
  EXPECT_EQ(Run(HB_LISTVIEW_UPDATE, Buffer("SN1", "[SYSTEM]\nMODEL = \"m\"\n\0"s)),
            (Replies{"1", "No Commands"}));
}

TEST_F(DispatcherTest, LabelRequestsStayInsideTheOverrideFolder) {
  std::vector<std::tuple<std::string, std::string, int>> printed;
  GetClientLinkServices().print_label = [&](const std::string& folder, const std::string& file, int, int copies) {
    printed.emplace_back(folder, file, copies);
  };
  // The request splits into folder "Labels", file "drive.lbl" and 2 copies.
  EXPECT_EQ(Run(HB_PRINT_LABEL, Buffer("SN1", "Labels\\drive.lbl :::x2\0"s)), Replies{"1"});
  ASSERT_EQ(printed.size(), 1u);
  // The request's folder is joined with "\\" after the override folder's own trailing backslash,
  // so the separator appears twice.
  EXPECT_EQ(std::get<0>(printed[0]), State().override_folder + "\\Labels");
  EXPECT_EQ(std::get<1>(printed[0]), "drive.lbl");
  EXPECT_EQ(std::get<2>(printed[0]), 2);
  Fresh();
  printed.clear();
  // A path that climbs folders is still answered "1", but nothing is printed.
  EXPECT_EQ(Run(HB_PRINT_LABEL, Buffer("SN1", "..\\..\\etc\\x.lbl\0"s)), Replies{"1"});
  EXPECT_TRUE(printed.empty());
}

TEST_F(DispatcherTest, FileCopyMakesTheFolderAndRefusesEscapes) {
  // The source is read below the override folder. The destination is resolved below the server
  // folder, and its missing folders are created.
  WriteFile("MERVO_override/logs/a.log", "log bytes");
  EXPECT_EQ(Run(HB_FILE_OP, Buffer("SN1", "COPYFILE\r\nlogs\\a.log\r\nlogs\\new\\a.log\r\n\0"s)),
            Replies{"1"});
  EXPECT_EQ(ReadFile("logs/new/a.log"), "log bytes");

  Fresh();
  Run(HB_FILE_OP, Buffer("SN1", "COPYFILE\nlogs\\missing.log\nlogs\\m.log\0"s));
  // A missing source is logged with its error number; the client's reply is unaffected.
  EXPECT_NE(Log().find("COPYFILE error 2\n"), std::string::npos);

  struct Refused {
    const char* destination;
    const char* file;  // below the server folder
  } refused[] = {
      {"..\\..\\outside.log", "../outside.log"},
      {"config\\hosts.ini", "config/hosts.ini"},
      {"TFTP\\x64\\pxeboot.n12", "TFTP/x64/pxeboot.n12"},
  };
  // Each refused destination is answered "1", logged, and leaves nothing written.
  for (const Refused& r : refused) {
    Fresh();
    EXPECT_EQ(Run(HB_FILE_OP, Buffer("SN1", "COPYFILE\nlogs\\a.log\n"s + r.destination + '\0')), Replies{"1"});
    EXPECT_NE(Log().find("COPYFILE refused: logs\\a.log -> "s + r.destination + "\n"), std::string::npos) << Log();
    EXPECT_FALSE(fs::Exists(folder_ + "/" + r.file)) << r.destination;
  }
}

TEST_F(DispatcherTest, SnapshotFromUnknownClientGetsNoReply) {
  std::vector<std::string> known;
  GetClientLinkServices().snapshot_client_known = [&](const std::string& a) {
    known.push_back(a);
    return false;
  };
  // The first text is the address checked with snapshot_client_known; an unknown client gets no
  // reply and nothing is stored.
  EXPECT_EQ(Run(HB_SEND_SNAPSHOT, {Text("127.0.0.9"), Text("one"), Text("two"), Text("Erasing |5 pass 2")}), Replies{});
  EXPECT_EQ(known, std::vector<std::string>{"127.0.0.9"});
}

TEST_F(DispatcherTest, SnapshotStoresTextsAndOnlyAValidPicture) {
  std::vector<SnapshotUpdate> stored;
  GetClientLinkServices().snapshot_client_known = [](const std::string&) { return true; };
  GetClientLinkServices().store_snapshot = [&](const SnapshotUpdate& u) { stored.push_back(u); };
  // The header is 40 bytes: the table fills its first 16, the rest stay zero.
  std::string header(40, '\0');
  const unsigned char fields[] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
  std::memcpy(header.data(), fields, sizeof fields);
  // Sixteen pixel bytes match this header and 15 do not. A mismatched picture is dropped, but the
  // texts are still stored.
  for (size_t pixels : {16u, 15u}) {
    Fresh();
    stored.clear();
    EXPECT_EQ(Run(HB_SEND_SNAPSHOT, {Text("127.0.0.9"), Text("one"), Text("two"), Text("Erasing |5 pass 2"),
                                     Text("24 40 " + std::to_string(pixels)), std::string(24, '\0'), header,
                                     std::string(pixels, 'p')}),
              Replies{"1"});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first_text, "one");
    // The status line is cut before the bar and the trailing space dropped; 5 and 2 are read after
    // the bar.
    EXPECT_EQ(stored[0].status_text, "Erasing");
    EXPECT_EQ(stored[0].first_number, 5);
    EXPECT_EQ(stored[0].second_number, 2);
    EXPECT_EQ(stored[0].pixels.size(), pixels == 16 ? 16u : 0u);
  }
}

TEST_F(DispatcherTest, TextCommands) {
  std::vector<std::pair<std::string, std::time_t>> suspended;
  GetClientLinkServices().suspend_pxe = [&](const unsigned char* mac, std::time_t until) {
    char text[13];
    // The recorder prints the six address bytes as lower-case hex, so upper-case input compares as
    // "001122aabbcc".
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    suspended.emplace_back(text, until);
    return true;
  };
  std::time_t before = DateNow();
  EXPECT_EQ(Run(HB_DISABLE_PXE, {Text("x 001122AABBCC")}), Replies{});
  ASSERT_EQ(suspended.size(), 1u);
  EXPECT_EQ(suspended[0].first, "001122aabbcc");
  // With no minutes given, the pause lasts five minutes (300 seconds), bounded by the clock before
  // and after Run.
  EXPECT_GE(suspended[0].second, before + 300);
  EXPECT_LE(suspended[0].second, DateNow() + 300);

  Fresh();
  EXPECT_EQ(Run(HB_GET_MARKET_PRICING, {Text("Dell Latitude 7490")}), Replies{"1"});
  ASSERT_EQ(queued_.size(), 1u);
  EXPECT_EQ(queued_[0].type, DeferredItem::kMarketQuery);
  EXPECT_EQ(queued_[0].key, "Dell Latitude 7490");
  // The market query is queued before its "1" goes out.
  EXPECT_EQ(queued_[0].answered_bytes, 0);
  Fresh();
  // A name that climbs folders is still answered but never queued.
  EXPECT_EQ(Run(HB_GET_MARKET_PRICING, {Text("..\\..\\config\\x")}), Replies{"1"});
  EXPECT_TRUE(queued_.empty());

  Fresh();
  EXPECT_EQ(Run(HB_ADD_TO_REMOTE_CONTROL, {Text("a b rest")}), Replies{"1"});
}

TEST_F(DispatcherTest, WaitForTestingKeepsFourDevicesOfSix) {
  // The waiting list is process-wide, so sizes are compared with the count before this test.
  size_t before = WaitForTestingList().size();
  // The messages are serial, folder, a third text and a device count, followed by six device
  // names.
  std::vector<std::string> messages = {Text("SYS1"), Text("logs\\SYS1"), Text("third"), Text("6")};
  for (int i = 0; i < 6; ++i) messages.push_back(Text("DEV" + std::to_string(i)));
  EXPECT_EQ(Run(HB_WAIT_FOR_TESTING, messages), Replies{"1"});
  std::vector<WaitForTestingEntry> list = WaitForTestingList();
  ASSERT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back().serial, "SYS1");
  // Of the six names sent, only the first four are kept.
  EXPECT_EQ(list.back().device_count, 4);
  EXPECT_EQ(list.back().devices[3], "DEV3");

  Fresh();
  // A count of "-3" is answered "1" but adds no entry.
  EXPECT_EQ(Run(HB_CREATE_PDF, {Text("SYS2"), Text("f"), Text("t"), Text("-3")}), Replies{"1"});
  EXPECT_EQ(WaitForTestingList().size(), before + 1);
}

}  // namespace
