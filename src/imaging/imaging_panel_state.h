// What the Imaging panel's pieces share: its state under one mutex, the lists read from the
// override folder, and the boxes that refuse a command. Private to the panel's files.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "imaging/imaging_files.h"

enum class ImagingView { kModels, kUpdates };

struct ImagingPanelState {
  std::mutex mutex;  // guards everything below; never held across a box or a join
  bool filled = false;      // the lists have been read once (the panel's creation)
  std::string filled_for;  // the override folder they were read from
  ImagingView view = ImagingView::kModels;

  // The names of the override folder's files, without extension.
  std::vector<std::string> images, models, scripts, update_lists;

  // Model view: the chosen model and the values shown for it.
  int model = -1;
  std::string name;   // the "Model" field
  ModelFile values;   // image, OS, firmware, script as texts; the forced drivers
  int driver = -1;    // the chosen forced driver

  // Script editing: the chosen script's lines and the line fields.
  int script = -1;
  std::vector<std::string> lines;
  int line = -1;
  ScriptLine fields;  // command, source, dest (or name), location

  // Update view: the chosen list and its category lines, rewritten by the download job.
  int update_list = -1;
  std::vector<std::string> category_lines;
  std::string download_status;

};

// Never destroyed: a download still running at exit keeps writing into it.
ImagingPanelState& ImagingPanel();
// Tells the console that the panel must be drawn again.
void ImagingPanelChanged();

// The override folder as State() holds it, "" when there is none.
std::string ImagingOverrideFolder();
// Said on the panel and returned by commands that would list, load or save without it.
extern const char* const kNoImagingOverride;

// A file or folder chosen outside the override folder.
extern const ImagingBox kOutsideOfScope;

// Shows the box and returns its text: a refused command answers with it.
std::string RefuseWith(const std::string& title, const std::string& text);
std::string RefuseWith(const ImagingBox& box);

// The position of `name` in `names` (exact, else ignoring case), or -1.
int ImagingIndexOf(const std::vector<std::string>& names, const std::string& name);
// Whether `index` names an entry of `items`.
template <typename T>
bool ImagingValidIndex(const std::vector<T>& items, int index) {
  return index >= 0 && static_cast<size_t>(index) < items.size();
}

// Reads the lists again; the chosen model, script and list stay chosen by name. The first
// reading (or the first from another override folder) starts the panel afresh and chooses
// and loads the first model and script. Called with the mutex held.
void RefillImagingLists(ImagingPanelState& s);
// The first reading, when the panel has not been filled from the current override folder.
void FillImagingPanelOnce(ImagingPanelState& s);
// Loads the model at `index` into the fields (-1: none chosen). A model file that cannot be
// read leaves the panel as it was (false). Called with the mutex held.
bool LoadImagingModel(ImagingPanelState& s, int index);
// Loads the script at `index` (-1: none). Called with the mutex held.
bool LoadImagingScript(ImagingPanelState& s, int index);
// Reads the chosen update list's category lines. Called with the mutex held.
void LoadImagingUpdateList(ImagingPanelState& s, int index);

// The entries of a choice showing `value`: `names`, and `value` after them when it is not
// empty and not among them (a model naming an image that is gone still shows it).
std::vector<std::string> ChoicesShowing(std::vector<std::string> names, const std::string& value);
// The choices of the model's image, OS, firmware and script ("None" first, then the scripts).
std::vector<std::string> ImageChoices(const ImagingPanelState& s);
std::vector<std::string> OsChoicesOf(const ImagingPanelState& s);
std::vector<std::string> BiosChoicesOf(const ImagingPanelState& s);
std::vector<std::string> ModelScriptChoices(const ImagingPanelState& s);
