// What the three template editors of the reporting panel share: the one template being
// edited with its chosen row and preview version, opening it from its folder, saving every
// change at once (nothing changes when the file cannot be written), and saving it under a
// new name.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "console/reporting_fields.h"
#include "foundation/log.h"

template <typename T>
class EditedTemplate {
 public:
  struct Kind {
    TemplateKind kind;
    const char* extension;    // ".tpl"
    const char* what;         // "report template"
    const char* placeholder;  // the file choice's entry for none
    bool (*load)(const std::string&, T&);
    bool (*save)(const std::string&, const T&);
  };
  // What the form is drawn from, taken whole under the lock.
  struct View {
    bool open = false;
    T t;
    int column = 0;  // the chosen row's column (labels)
    int row = -1;    // the chosen row, -1 none
    std::string version;
  };

  explicit EditedTemplate(const Kind& kind) : kind_(kind) {}

  View Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return view_;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    view_ = {};
  }

  PanelField FileField(const std::string& key, const std::string& group, const std::string& tooltip) {
    const View v = Snapshot();
    return ChoiceField(key, "Template", group, TemplateFiles(kind_.kind), v.open ? v.t.name : "", kind_.placeholder,
                       tooltip);
  }
  // The file choice's "set": opens the chosen file (the entry for none does nothing).
  std::string ChooseFile(const std::string& value) {
    const View v = Snapshot();
    std::string file;
    if (!ChosenEntry(TemplateFiles(kind_.kind), v.open ? v.t.name : "", kind_.placeholder, value, file)) {
      return "No such template.";
    }
    return file.empty() ? std::string() : Open(file);
  }

  std::string Open(const std::string& file) {
    if (!PlainFileName(file)) return std::string("Choose a file of the ") + TemplateFolderName(kind_.kind) + " folder.";
    T loaded;
    if (!kind_.load(file, loaded)) return "The " + std::string(kind_.what) + " " + file + " could not be loaded.";
    if (loaded.name.empty()) loaded.name = file;
    std::lock_guard<std::mutex> lock(mutex_);
    view_ = {true, std::move(loaded), 0, -1, NextPictureVersion()};
    return {};
  }

  // Runs `change` on a copy of the open template and of the chosen row, then saves the copy
  // and keeps it. Nothing changes when `change` gives a reason or the file is not written.
  std::string Change(const std::function<std::string(T& t, int& column, int& row)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!view_.open) return "Open a " + std::string(kind_.what) + " first.";
    T changed = view_.t;
    int column = view_.column, row = view_.row;
    std::string error = change(changed, column, row);
    if (!error.empty()) return error;
    if (!kind_.save(changed.name, changed)) {
      WriteLog(std::string("Reporting panel: the ") + kind_.what + " " + changed.name + " could not be saved\n", 1);
      return "The " + std::string(kind_.what) + " " + changed.name + " could not be saved; nothing was changed.";
    }
    view_.t = std::move(changed);
    view_.column = column;
    view_.row = row;
    view_.version = NextPictureVersion();
    return {};
  }

  // Moves the chosen row (nothing is saved); `choose` gives a reason to refuse.
  std::string Choose(const std::function<std::string(const T& t, int& column, int& row)>& choose) {
    std::lock_guard<std::mutex> lock(mutex_);
    int column = view_.column, row = view_.row;
    std::string error = view_.open ? choose(view_.t, column, row) : "No such row.";
    if (!error.empty()) return error;
    view_.column = column;
    view_.row = row;
    return {};
  }

  std::string SaveAs(const std::string& name) {
    if (!PlainFileName(name) || name.size() > 64) return "A template name is a file name without a folder.";
    View v = Snapshot();
    if (!v.open) return "Open a " + std::string(kind_.what) + " first.";
    const std::string file = WithExtension(name, kind_.extension);
    v.t.name = file;
    if (!kind_.save(file, v.t)) return "The " + std::string(kind_.what) + " " + file + " could not be saved.";
    return Open(file);
  }

 private:
  const Kind kind_;
  std::mutex mutex_;
  View view_;
};

// The chosen row from a table's row key: "" none, else an index below `count`.
inline std::string ChooseRow(const std::string& key, size_t count, int& row) {
  int index = -1;
  if (!key.empty() && !ParseCount(key, static_cast<int>(count) - 1, index)) return "No such row.";
  row = index;
  return {};
}
