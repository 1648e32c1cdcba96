// The console for the operator's browser. It keeps what the pages show (title, status
// line, menu states, open boxes, documents to show) and a version number that changes with
// every change, so pages are brought up to date by server-sent events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console.h"

class WebConsole : public Console {
 public:
  struct Box {
    int64_t id;
    std::string title;
    std::string text;
    Buttons buttons;
    bool question;
    std::vector<PromptField> fields;  // a prompt window's fields (OK/Cancel)
    bool logged = false;              // already written to the log (no page was open)
  };
  struct Document {
    int64_t id;
    std::string target;  // a file path (server-folder relative) or a web address
  };

  void SetTitle(const std::string& title) override;
  void SetStatus(const std::string& text) override;
  // Shows an OK box. At most a few stay open: older unclosed ones are dropped and counted
  // ("closedUnseen"), and written to the log if they were not yet.
  void Notify(const std::string& title, const std::string& text) override;
  // With no page open, logs the box and takes `safe_default` at once. Otherwise waits for an
  // answer from any page; if every page stays closed for a minute, the safe default.
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
             Answer safe_default) override;
  bool AskFields(const std::string& title, const std::string& description, std::vector<PromptField>& fields) override;
  void SetMenuCheck(int command, bool checked) override;
  void SetMenuGrey(int command, bool greyed) override;
  void PanelChanged(const std::string& panel) override;
  void OpenDocument(const std::string& target) override;

  // An answer from a page; false when no such box is open (or the answer does not fit it).
  // `values` fill a prompt window's fields, in order.
  bool AnswerBox(int64_t box, Answer answer, const std::vector<std::string>& values = {});
  // Closes an OK box.
  bool CloseBox(int64_t box);

  // The whole state the pages render, as JSON, and its version.
  std::string StateJson(uint64_t* version);
  // The same as one page sees it: a command `extra_greys` marks true is greyed whatever
  // its own state, and each of
  // `extra_members` (name, ready JSON value) is added to the object.
  std::string StateJson(uint64_t* version, const std::map<int, bool>& extra_greys,
                        const std::map<std::string, std::string>& extra_members);
  // Waits up to `ms` for a version other than `seen`; returns the current version.
  uint64_t WaitForChange(uint64_t seen, int ms);

  // Pages with a live event stream.
  void PageOpened();
  void PageClosed();
  int OpenPages();

  // The target of a shown document, or "" when the id is unknown.
  std::string DocumentTarget(int64_t id);
  // The id of the newest document at or after `after_id`, or 0.
  int64_t NewestDocument(int64_t after_id);
  int64_t LastDocumentId();

  // Wakes every waiting stream and box (the server is stopping).
  void Wake();

 private:
  void Changed();  // call with mutex_ held
  // Shows `box` and waits for its answer (the safe default when pages stay away).
  Answer Wait(Box box, Answer safe_default, std::vector<std::string>* values);

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t version_ = 1;
  std::string title_;
  std::string status_;
  std::map<int, bool> checks_;
  std::map<int, bool> greys_;
  std::vector<Box> boxes_;
  std::map<int64_t, Answer> answers_;
  std::map<int64_t, std::vector<std::string>> answer_values_;
  std::vector<Document> documents_;
  std::map<std::string, uint64_t> panel_versions_;
  uint64_t dropped_notices_ = 0;  // OK boxes closed unseen to keep the list short
  int64_t next_id_ = 1;
  int open_pages_ = 0;
  int64_t last_page_seen_ms_ = 0;
};
