/*
 * Implements the console without any window. Notify writes the text to the log, Ask and AskFields
 * call Notify and return at once, and the title and status are only stored. The mutex guards just
 * those two strings, which the getters copy out under the same lock.
 */
#include "foundation/headless_console.h"

#include "foundation/log.h"

void HeadlessConsole::SetTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  title_ = title;
}

void HeadlessConsole::SetStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = text;
}

void HeadlessConsole::Notify(const std::string& title, const std::string& text) {
  WriteLog("MSGBOX: " + title + " | " + text + "\n", 1);
}

Answer HeadlessConsole::Ask(const std::string& title, const std::string& text, Buttons,
                            Answer safe_default) {
  Notify(title, text);
  // Every button set gives back the caller's default unchanged, as no one is there to answer.
  return safe_default;
}

void HeadlessConsole::OpenDocument(const std::string& target) {
  WriteLog("Open document: " + target + "\n", 1);
}

std::string HeadlessConsole::Title() {
  std::lock_guard<std::mutex> lock(mutex_);
  return title_;
}

std::string HeadlessConsole::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

bool HeadlessConsole::AskFields(const std::string& title, const std::string&, std::vector<PromptField>&) {
  Notify(title, "(prompt window; no console, cancelled)");
  // False reads as cancelled, and the fields are left exactly as they were passed in.
  return false;
}
