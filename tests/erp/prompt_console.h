// A test console whose prompt windows are answered by the test: each AskFields call waits
// for the next answer given (fill every field with a text, or cancel).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "support/scripted_console.h"

class PromptConsole : public ScriptedConsole {
 public:
  struct Asked {
    std::string title, description;
    std::vector<PromptField> fields;
  };

  // The next window is confirmed with every field set to `value` ("" leaves them blank).
  void Fill(const std::string& value) { Push({true, value}); }
  void Cancel() { Push({false, ""}); }

  bool AskFields(const std::string& title, const std::string& description, std::vector<PromptField>& fields) override {
    std::unique_lock<std::mutex> lock(mutex_);
    asked_.push_back({title, description, fields});
    changed_.notify_all();
    changed_.wait(lock, [&] { return !answers_.empty(); });
    Reply reply = answers_.front();
    answers_.pop_front();
    if (!reply.ok) return false;
    for (PromptField& f : fields) {
      if (f.choices.empty() || reply.value.empty())
        f.value = reply.value;
      else
        f.value = f.choices.back();
    }
    return true;
  }

  std::vector<Asked> AskedWindows() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  struct Reply {
    bool ok;
    std::string value;
  };
  void Push(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(reply);
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Reply> answers_;
  std::vector<Asked> asked_;
};
