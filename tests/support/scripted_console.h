// A console for tests: records every box and title, and answers questions from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console.h"

class ScriptedConsole : public Console {
 public:
  struct Box {
    std::string title;
    std::string text;
    bool question;
  };

  ScriptedConsole();
  ~ScriptedConsole() override;

  // Answers the next questions in order; with none left, the safe default.
  void Answer(::Answer answer);

  void SetTitle(const std::string& title) override;
  void SetStatus(const std::string& text) override;
  void Notify(const std::string& title, const std::string& text) override;
  ::Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
               ::Answer safe_default) override;
  void SetMenuCheck(int command, bool checked) override;
  void SetMenuGrey(int command, bool greyed) override;
  void PanelChanged(const std::string&) override {}
  void OpenDocument(const std::string& target) override;

  std::vector<Box> Boxes();
  std::string Title();
  std::string Status();
  bool Checked(int command);
  bool Greyed(int command);
  std::vector<std::string> Documents();

 private:
  std::mutex mutex_;
  std::deque<::Answer> answers_;
  std::vector<Box> boxes_;
  std::string title_;
  std::string status_;
  std::vector<std::pair<int, bool>> checks_;
  std::vector<std::pair<int, bool>> greys_;
  std::vector<std::string> documents_;
};
