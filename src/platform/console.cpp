/*
 * Supplies the default AskFields and the process-wide console pointer. A SilentConsole that shows
 * nothing and answers every question with its safe default stays in place until SetConsole
 * installs another, and passing null puts it back.
 */
#include "platform/console.h"

#include <atomic>

// This default answers Cancel and leaves the fields as they were, for consoles that have no prompt
// window.
bool Console::AskFields(const std::string&, const std::string&, std::vector<PromptField>&) { return false; }

namespace {

// Until start-up installs a console, boxes take their default and nothing is shown.
class SilentConsole : public Console {
 public:
  void SetTitle(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void Notify(const std::string&, const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons, Answer safe_default) override {
    return safe_default;
  }
  void SetMenuCheck(int, bool) override {}
  void SetMenuGrey(int, bool) override {}
  void PanelChanged(const std::string&) override {}
  void OpenDocument(const std::string&) override {}
};

SilentConsole silent;
// The pointer is atomic, so a thread reading it sees either the old or the new console whole. Each
// console is not owned here and must outlive its use.
std::atomic<Console*> current{&silent};

}  // namespace

Console& GetConsole() { return *current.load(); }

void SetConsole(Console* console) { current.store(console != nullptr ? console : &silent); }
