/*
 * Tests WebConsole, which keeps message boxes and opened documents as state for a browser page.
 * The page reads that state through StateJson, waits with WaitForChange on a version, and answers
 * or closes boxes by id. Ask blocks its caller until the page answers, or returns the given
 * default at once when no page has been opened, logging the box either way. Notify boxes stay
 * until closed: only the ten newest are kept, and the rest are counted in closedUnseen and written
 * to HBserver.log. Documents are found by id through NewestDocument and DocumentTarget.
 */
#include "console/web_console.h"

#include <sys/stat.h>

#include <future>
#include <thread>

#include "foundation/log.h"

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
  // Polls at most 500 times, waiting up to 10 on each pass. StateJson updates version, so each
  // wait is for a change newer than the state already read.
  for (int i = 0; i < 500 && state.find("Benchlink Server Exit") == std::string::npos; ++i) {
    console_.WaitForChange(version, 10);
    state = console_.StateJson(&version);
  }
  ASSERT_NE(state.find("\"buttons\":\"yesno\""), std::string::npos);
  auto at = state.find("\"boxes\":[{\"id\":");
  ASSERT_NE(at, std::string::npos);
  // 15 is the length of "\"boxes\":[{\"id\":" (7 for the quoted boxes, then : [ { for 10, the
  // quoted id for 14, then :), so stoll starts at the id digits.
  int64_t id = std::stoll(state.substr(at + 15));
  // AnswerBox refuses an answer the box's buttons do not offer, and an id it does not hold.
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
  // A box closes only once; the second CloseBox finds no box with that id.
  EXPECT_FALSE(console_.CloseBox(id));

  int64_t before = console_.LastDocumentId();
  console_.OpenDocument("HBserver.log");
  int64_t doc = console_.NewestDocument(before);
  ASSERT_NE(doc, 0);
  EXPECT_EQ(console_.DocumentTarget(doc), "HBserver.log");
  // Nothing is newer than doc, so 0 comes back; an unknown id gives an empty target.
  EXPECT_EQ(console_.NewestDocument(doc), 0);
  EXPECT_EQ(console_.DocumentTarget(12345), "");
}

TEST_F(WebConsoleTest, ABoxRaisedWhileTheLogCannotBeOpenedDoesNotLockUp) {
  // Writing the unseen box to the log fails, and the log says so in a box of its own, on
  // the same console.
  ASSERT_EQ(::mkdir("HBserver.log", 0755), 0);
  ResetLogFirstWrite();
  SetConsole(&console_);
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The thread is detached with a shared promise, so the test still ends after ten seconds if
  // Notify never returns.
  std::thread([this, done] {
    console_.Notify("Version", "v14");
    done->set_value();
  }).detach();
  const bool returned = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The console is unset before asserting, so console_ does not stay installed when the test
  // returns early.
  SetConsole(nullptr);
  ASSERT_TRUE(returned) << "Notify locked up";
  const std::string state = console_.StateJson(nullptr);
  EXPECT_NE(state.find("Can not open file for logging!"), std::string::npos);
  EXPECT_NE(state.find("\"title\":\"Version\""), std::string::npos);
}

TEST_F(WebConsoleTest, UnclosedOkBoxesAreCappedAndCounted) {
  console_.PageOpened();
  for (int i = 0; i < 25; ++i) console_.Notify("Notice", "number " + std::to_string(i));
  const std::string state = console_.StateJson(nullptr);
  size_t shown = 0;
  for (size_t at = state.find("\"title\":\"Notice\""); at != std::string::npos;
       at = state.find("\"title\":\"Notice\"", at + 1)) {
    ++shown;
  }
  // Of 25 notices only the ten newest, numbers 15 to 24, remain; the 15 dropped are 0 to 14.
  EXPECT_EQ(shown, 10u);
  EXPECT_NE(state.find("\"closedUnseen\":15"), std::string::npos);
  EXPECT_EQ(state.find("number 14\""), std::string::npos) << "the oldest go";
  EXPECT_NE(state.find("number 24\""), std::string::npos);
  // A page was open, so they were never logged: the dropped ones are, now.
  const std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("MSGBOX (closed unseen): Notice | number 0\n"), std::string::npos);
  EXPECT_NE(log.find("MSGBOX (closed unseen): Notice | number 14\n"), std::string::npos);
  // Boxes still shown are not logged while a page is open, so number 15 never reaches the log.
  EXPECT_EQ(log.find("number 15"), std::string::npos);
}

}  // namespace
