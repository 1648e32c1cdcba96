// The console of `--headless`: boxes go to the log as "MSGBOX: <title> | <text>" and take
// their safe default; title and status are kept for whoever asks.
#pragma once

#include <mutex>

#include "platform/console.h"

class HeadlessConsole : public Console {
 public:
  void SetTitle(const std::string& title) override;
  void SetStatus(const std::string& text) override;
  void Notify(const std::string& title, const std::string& text) override;
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
             Answer safe_default) override;
  bool AskFields(const std::string& title, const std::string& description, std::vector<PromptField>& fields) override;
  void SetMenuCheck(int, bool) override {}
  void SetMenuGrey(int, bool) override {}
  void PanelChanged(const std::string&) override {}
  void OpenDocument(const std::string& target) override;

  std::string Title();
  std::string Status();

 private:
  std::mutex mutex_;
  std::string title_;
  std::string status_;
};
