#include "console/web_console.h"

#include <thread>

#include "support/temp_folder.h"

namespace {

class WebConsoleTest : public TempFolderTest {
 protected:
  WebConsole console_;
};

TEST_F(WebConsoleTest, WithNoPageOpenAQuestionTakesItsSafeDefaultAtOnce) {
  EXPECT_EQ(console_.Ask("Multiple processes!", "text", Buttons::kYesNoCancel, Answer::kCancel), Answer::kCancel);
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("MSGBOX: Multiple processes! | text\n"), std::string::npos);
  EXPECT_NE(log.find("no console page open, answered Cancel"), std::string::npos);
}

TEST_F(WebConsoleTest, AnOpenPageAnswersTheQuestion) {
  console_.PageOpened();
  Answer got = Answer::kCancel;
  std::thread asker([&] { got = console_.Ask("Benchlink Server Exit", "sure?", Buttons::kYesNo, Answer::kNo); });
  uint64_t version = 0;
  std::string state;
  for (int i = 0; i < 500 && state.find("Benchlink Server Exit") == std::string::npos; ++i) {
    console_.WaitForChange(version, 10);
    state = console_.StateJson(&version);
  }
  ASSERT_NE(state.find("\"buttons\":\"yesno\""), std::string::npos);
  auto at = state.find("\"boxes\":[{\"id\":");
  ASSERT_NE(at, std::string::npos);
  int64_t id = std::stoll(state.substr(at + 15));
  EXPECT_FALSE(console_.AnswerBox(id, Answer::kOk)) << "OK does not fit a Yes/No box";
  EXPECT_FALSE(console_.AnswerBox(id + 100, Answer::kYes));
  EXPECT_TRUE(console_.AnswerBox(id, Answer::kYes));
  asker.join();
  EXPECT_EQ(got, Answer::kYes);
  EXPECT_EQ(console_.StateJson(nullptr).find("Benchlink Server Exit"), std::string::npos) << "the box is gone";
}

TEST_F(WebConsoleTest, NotifyBoxesStayUntilClosedAndDocumentsAreKept) {
  console_.PageOpened();
  console_.Notify("Version", "v14");
  std::string state = console_.StateJson(nullptr);
  auto at = state.find("\"boxes\":[{\"id\":");
  ASSERT_NE(at, std::string::npos);
  int64_t id = std::stoll(state.substr(at + 15));
  EXPECT_FALSE(console_.AnswerBox(id, Answer::kOk)) << "an OK box is closed, not answered";
  EXPECT_TRUE(console_.CloseBox(id));
  EXPECT_FALSE(console_.CloseBox(id));

  int64_t before = console_.LastDocumentId();
  console_.OpenDocument("HBserver.log");
  int64_t doc = console_.NewestDocument(before);
  ASSERT_NE(doc, 0);
  EXPECT_EQ(console_.DocumentTarget(doc), "HBserver.log");
  EXPECT_EQ(console_.NewestDocument(doc), 0);
  EXPECT_EQ(console_.DocumentTarget(12345), "");
}

}  // namespace
