/*
 * Holds everything the operator's pages render under one mutex; every change goes through Changed,
 * which bumps version_ and wakes all waiters on changed_. Pages stream by calling WaitForChange
 * with the version they hold, then StateJson. OK boxes from Notify stay until CloseBox or
 * trimming; Ask and AskFields block in Wait until AnswerBox stores an answer in answers_ under
 * that box's id. The open-page count kept by PageOpened and PageClosed decides whether boxes and
 * documents are also logged and whether a question waits at all.
 */
#include "console/web_console.h"

#include "console/json_writer.h"
#include "console/shell.h"
#include "foundation/log.h"
#include "foundation/product_state.h"
#include "platform/clock.h"
#include "platform/state.h"

namespace {

const char* ButtonsName(Buttons b) {
  switch (b) {
    case Buttons::kOkCancel: return "okcancel";
    case Buttons::kYesNo: return "yesno";
    case Buttons::kYesNoCancel: return "yesnocancel";
    default: return "ok";
  }
}

const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::kCancel: return "Cancel";
    case Answer::kYes: return "Yes";
    case Answer::kNo: return "No";
    default: return "OK";
  }
}

// An answer is accepted only if the box shows that button, e.g. No for a yes/no box but not OK.
bool Fits(Buttons b, Answer a) {
  switch (b) {
    case Buttons::kOk: return a == Answer::kOk;
    case Buttons::kOkCancel: return a == Answer::kOk || a == Answer::kCancel;
    case Buttons::kYesNo: return a == Answer::kYes || a == Answer::kNo;
    case Buttons::kYesNoCancel: return a == Answer::kYes || a == Answer::kNo || a == Answer::kCancel;
  }
  return false;
}

// How long a question keeps waiting once no page is open: one minute, counted from the last page
// open or close.
constexpr int64_t kClosedPagesGraceMs = 60000;
// Only the newest 50 stay; DocumentTarget returns empty for ids dropped from the front.
constexpr size_t kKeptDocuments = 50;
// OK boxes nobody closes (a bench left alone overnight) must not grow without bound: the
// oldest go, and the page says how many.
constexpr size_t kKeptNotices = 10;

// Called from StateJson with the console mutex held; Available then takes the shell mutex, so the
// shell must never hold its mutex while calling into the console.
void WriteMenu(JsonWriter& json, const std::vector<MenuItem>& items) {
  json.BeginArray();
  for (const MenuItem& item : items) {
    json.BeginObject()
        .Key("id").Number(item.id)
        .Key("path").String(item.path)
        .Key("label").String(item.label)
        .Key("available").Bool(GetShell().Available(item.id))
        .Key("document").Bool(CommandOpensDocument(item.id))
        .EndObject();
  }
  json.EndArray();
}

}  // namespace

void WebConsole::Changed() {
  ++version_;
  changed_.notify_all();
}

void WebConsole::SetTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unchanged title leaves the version alone, so pages are not woken for nothing; SetStatus,
  // SetMenuCheck and SetMenuGrey do the same.
  if (title_ == title) return;
  title_ = title;
  Changed();
}

void WebConsole::SetStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ == text) return;
  status_ = text;
  Changed();
}

void WebConsole::Notify(const std::string& title, const std::string& text) {
  // The log is written outside the lock: writing it may itself raise a box.
  bool unseen = false;
  std::vector<Box> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // unseen also becomes the box's logged flag, since such a box is written to the log below.
    unseen = open_pages_ == 0;
    boxes_.push_back({next_id_++, title, text, Buttons::kOk, false, {}, unseen});
    size_t notices = 0;
    for (const Box& b : boxes_) notices += b.question ? 0 : 1;
    // Questions are skipped and never dropped; the oldest OK boxes go first. With eleven notices
    // the front one is erased and counted, and if it was already logged when raised it is not
    // logged again.
    for (auto b = boxes_.begin(); notices > kKeptNotices && b != boxes_.end();) {
      if (b->question) {
        ++b;
        continue;
      }
      if (!b->logged) dropped.push_back(*b);
      b = boxes_.erase(b);
      --notices;
      ++dropped_notices_;
    }
    Changed();
  }
  if (unseen) WriteLog("MSGBOX: " + title + " | " + text + "\n", 1);
  for (const Box& b : dropped) WriteLog("MSGBOX (closed unseen): " + b.title + " | " + b.text + "\n", 1);
}

Answer WebConsole::Ask(const std::string& title, const std::string& text, Buttons buttons, Answer safe_default) {
  return Wait({0, title, text, buttons, true, {}}, safe_default, nullptr);
}

bool WebConsole::AskFields(const std::string& title, const std::string& description,
                           std::vector<PromptField>& fields) {
  std::vector<std::string> values;
  if (Wait({0, title, description, Buttons::kOkCancel, true, fields}, Answer::kCancel, &values) != Answer::kOk) return false;
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
    // Extra values are ignored and missing ones leave the field's preset value; each is cut to
    // capacity bytes, e.g. at most 259 for the location fields.
    fields[i].value = values[i].substr(0, fields[i].capacity);
  }
  return true;
}

Answer WebConsole::Wait(Box box, Answer safe_default, std::vector<std::string>* values) {
  std::unique_lock<std::mutex> lock(mutex_);
  // With no page open nobody can answer, so the question is logged and the default returned
  // without showing a box.
  if (open_pages_ == 0) {
    lock.unlock();
    WriteLog("MSGBOX: " + box.title + " | " + box.text + "\n", 1);
    WriteLogF(1, "MSGBOX: no console page open, answered %s\n", AnswerName(safe_default));
    return safe_default;
  }
  int64_t id = next_id_++;
  box.id = id;
  // The title is copied now because the box is moved into boxes_ and erased before the final log
  // line.
  std::string title = box.title;
  boxes_.push_back(std::move(box));
  Changed();
  Answer answer = safe_default;
  bool unanswered = false;
  // The one-second wait lets the grace period and the stop flag be rechecked even when nothing
  // calls Changed; an answer already stored wins over both.
  for (;;) {
    auto it = answers_.find(id);
    if (it != answers_.end()) {
      answer = it->second;
      answers_.erase(it);
      if (values != nullptr) *values = answer_values_[id];
      answer_values_.erase(id);
      break;
    }
    // Abandoned only when no page is open and the last open or close was over a minute ago; a page
    // reopening within the minute keeps the question alive.
    bool abandoned = open_pages_ == 0 && SteadyNowMs() - last_page_seen_ms_ > kClosedPagesGraceMs;
    if (abandoned || State().stop.load()) {
      unanswered = true;
      break;
    }
    changed_.wait_for(lock, std::chrono::seconds(1));
  }
  // The box is removed whether answered or not, and Changed tells the pages it is gone.
  for (auto b = boxes_.begin(); b != boxes_.end(); ++b) {
    if (b->id == id) {
      boxes_.erase(b);
      break;
    }
  }
  Changed();
  lock.unlock();
  if (unanswered) {
    WriteLogF(1, "MSGBOX: %s | no answer from the console, answered %s\n", title.c_str(), AnswerName(safe_default));
  }
  return answer;
}

bool WebConsole::AnswerBox(int64_t box, Answer answer, const std::vector<std::string>& values) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Box& b : boxes_) {
    // Only open questions take answers; a second answer to the same box before Wait wakes replaces
    // the first.
    if (b.id == box && b.question && Fits(b.buttons, answer)) {
      answers_[box] = answer;
      answer_values_[box] = values;
      Changed();
      return true;
    }
  }
  return false;
}

bool WebConsole::CloseBox(int64_t box) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto b = boxes_.begin(); b != boxes_.end(); ++b) {
    // Questions cannot be closed this way; they leave only through Wait.
    if (b->id == box && !b->question) {
      boxes_.erase(b);
      Changed();
      return true;
    }
  }
  return false;
}

void WebConsole::SetMenuCheck(int command, bool checked) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = checks_.find(command);
  if (it != checks_.end() && it->second == checked) return;
  checks_[command] = checked;
  Changed();
}

void WebConsole::SetMenuGrey(int command, bool greyed) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = greys_.find(command);
  if (it != greys_.end() && it->second == greyed) return;
  greys_[command] = greyed;
  Changed();
}

void WebConsole::PanelChanged(const std::string& panel) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each panel has its own counter, so a page can tell which panel to fetch again; a panel's first
  // change creates it at 1.
  ++panel_versions_[panel];
  Changed();
}

void WebConsole::OpenDocument(const std::string& target) {
  bool unseen = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    unseen = open_pages_ == 0;
    // Documents draw ids from next_id_ together with boxes, so ids grow in the order documents
    // were opened.
    documents_.push_back({next_id_++, target});
    if (documents_.size() > kKeptDocuments) documents_.erase(documents_.begin());
    Changed();
  }
  if (unseen) WriteLog("Open document: " + target + "\n", 1);
}

std::string WebConsole::DocumentTarget(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Document& d : documents_) {
    if (d.id == id) return d.target;
  }
  return {};
}

int64_t WebConsole::NewestDocument(int64_t after_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the newest document is considered, and only if its id is greater than after_id.
  if (documents_.empty() || documents_.back().id <= after_id) return 0;
  return documents_.back().id;
}

int64_t WebConsole::LastDocumentId() {
  std::lock_guard<std::mutex> lock(mutex_);
  return documents_.empty() ? 0 : documents_.back().id;
}

std::string WebConsole::StateJson(uint64_t* version) { return StateJson(version, {}, {}); }

std::string WebConsole::StateJson(uint64_t* version, const std::map<int, bool>& extra_greys,
                                  const std::map<std::string, std::string>& extra_members) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (version != nullptr) *version = version_;
  JsonWriter json;
  json.BeginObject();
  json.Key("version").Number(static_cast<int64_t>(version_));
  json.Key("title").String(title_);
  json.Key("status").String(status_);
  json.Key("mode").Number(Product().active_server.load());
  json.Key("selectedRow").Number(GetShell().SelectedRow());
  json.Key("checks").BeginObject();
  for (const auto& [id, on] : checks_) json.Key(std::to_string(id)).Bool(on);
  json.EndObject();
  std::map<int, bool> greys = greys_;
  // A page's extra grey can only add greying: e.g. own {4008 greyed} with extra {4001 on, 4008
  // off} sends both greyed.
  for (const auto& [id, on] : extra_greys) greys[id] = greys[id] || on;
  json.Key("greys").BeginObject();
  for (const auto& [id, on] : greys) json.Key(std::to_string(id)).Bool(on);
  json.EndObject();
  json.Key("panels").BeginObject();
  for (const auto& [name, v] : panel_versions_) json.Key(name).Number(static_cast<int64_t>(v));
  json.EndObject();
  json.Key("boxes").BeginArray();
  for (const Box& b : boxes_) {
    json.BeginObject()
        .Key("id").Number(b.id)
        .Key("title").String(b.title)
        .Key("text").String(b.text)
        .Key("buttons").String(ButtonsName(b.buttons))
        .Key("question").Bool(b.question);
    json.Key("fields").BeginArray();
    for (const PromptField& f : b.fields) {
      json.BeginObject()
          .Key("label").String(f.label)
          .Key("value").String(f.value)
          .Key("capacity").Number(static_cast<int64_t>(f.capacity));
      json.Key("choices").BeginArray();
      for (const std::string& choice : f.choices) json.String(choice);
      json.EndArray().EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray();
  json.Key("closedUnseen").Number(static_cast<int64_t>(dropped_notices_));
  json.Key("documents").BeginArray();
  for (const Document& d : documents_) {
    json.BeginObject().Key("id").Number(d.id).Key("target").String(d.target).EndObject();
  }
  json.EndArray();
  json.Key("mainMenu");
  WriteMenu(json, MainMenu());
  json.Key("monitorMenu");
  WriteMenu(json, MonitorMenu());
  // Values are inserted raw, so each must already be valid JSON.
  for (const auto& [name, value] : extra_members) json.Key(name).Raw(value);
  json.EndObject();
  return json.Text();
}

uint64_t WebConsole::WaitForChange(uint64_t seen, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns at once if the version already differs from seen; otherwise after a change, the stop
  // flag, or ms milliseconds, whichever comes first.
  changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return version_ != seen || State().stop.load(); });
  return version_;
}

void WebConsole::PageOpened() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++open_pages_;
  // Opening and closing both restart the grace clock that Wait measures.
  last_page_seen_ms_ = SteadyNowMs();
  changed_.notify_all();
}

void WebConsole::PageClosed() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_pages_ > 0) --open_pages_;
  last_page_seen_ms_ = SteadyNowMs();
  changed_.notify_all();
}

int WebConsole::OpenPages() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_pages_;
}

void WebConsole::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each waiter then rechecks its condition, including the stop flag.
  changed_.notify_all();
}
