/*
 * Keeps one process-wide editor (GetSequenceEditor) holding a private copy of the profile's three
 * erase sequences, plus the chosen sequence and step, all behind one mutex. Open takes that copy
 * together with the active profile path and the load counter that NoteProfileLoaded raises;
 * choosing, activation changes and moves touch only the copy. Update copies the edits out under
 * the lock, writes them into the product settings only while path and counter still match, then
 * saves, restoring the previous sequences when the save fails. The private helpers Shown,
 * RowsLocked, Movable and Swap take no lock; their callers hold it.
 */
#include "profiles/sequence_editor.h"

#include <atomic>
#include <utility>

#include "foundation/log.h"
#include "platform/console.h"
#include "profiles/erase_sequences.h"
#include "profiles/product_store.h"

namespace {

// Method code of the step that Movable neither moves nor lets another step swap with.
constexpr int kOpalRevert = 4;
// SetActivation accepts only codes 0 to 3.
constexpr int kActivations = 4;

// Open records this counter and Update compares it. It is atomic so that it can be read and raised
// without the editor's mutex.
std::atomic<unsigned long> profile_loads{0};

// Copies in SequenceNames order (0 purge, 1 clear, 2 general). Update uses it both to apply the
// edits and to put back the previous sequences.
void SetSequences(ProductSettings& s, const EraseSequence (&sequences)[3]) {
  s.purge = sequences[0];
  s.clear = sequences[1];
  s.general = sequences[2];
}

}  // namespace

const std::vector<std::string>& SequenceNames() {
  static const std::vector<std::string> names = {"NIST 800-88 rev1 Purge", "NIST 800-88 rev1 Clear", "General"};
  return names;
}

void NoteProfileLoaded() { ++profile_loads; }

SequenceEditor& GetSequenceEditor() {
  static SequenceEditor editor;
  return editor;
}

void SequenceEditor::Open() {
  // The count first: a load finishing meanwhile then makes this copy stale, never the reverse.
  unsigned long loads = profile_loads;
  // The path and settings are read before the editor's mutex is taken, so the lock covers only the
  // copy into the editor.
  std::string path = ActiveProfilePath();
  auto s = GetProductSettings();
  std::lock_guard<std::mutex> lock(mutex_);
  opened_path_ = path;
  opened_loads_ = loads;
  sequences_[0] = s->purge;
  sequences_[1] = s->clear;
  sequences_[2] = s->general;
  sequence_ = 0;
  step_ = -1;
  closed_ = false;
}

bool SequenceEditor::Closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

// Indexes by sequence_ without locking; every caller holds mutex_. Open and ChooseSequence only
// ever store 0 to 2, so the index stays inside sequences_.
EraseSequence& SequenceEditor::Shown() { return sequences_[sequence_]; }
const EraseSequence& SequenceEditor::Shown() const { return sequences_[sequence_]; }

int SequenceEditor::Sequence() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sequence_;
}

int SequenceEditor::Step() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return step_;
}

// Everything is read under one lock so the window draws a consistent state. It calls the unlocked
// helpers because the public getters would lock the non-recursive mutex a second time.
SequenceEditorSnapshot SequenceEditor::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  SequenceEditorSnapshot snapshot;
  snapshot.closed = closed_;
  snapshot.sequence = sequence_;
  snapshot.step = step_;
  snapshot.rows = RowsLocked();
  snapshot.activation = step_ < 0 ? -1 : Shown().steps[step_].active;
  snapshot.can_move_up = Movable(step_, step_ - 1);
  snapshot.can_move_down = Movable(step_, step_ + 1);
  return snapshot;
}

std::vector<std::string> SequenceEditor::Rows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return RowsLocked();
}

std::vector<std::string> SequenceEditor::RowsLocked() const {
  std::vector<std::string> rows;
  // Covers only the first EraseSequenceLength steps, not the whole steps array.
  for (int n = 0; n < EraseSequenceLength(Shown()); ++n) {
    const EraseStep& step = Shown().steps[n];
    rows.push_back(FormatText("%-24s %s", EraseMethodName(step.method).c_str(), EraseActiveName(step.active).c_str()));
  }
  return rows;
}

int SequenceEditor::Activation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return step_ < 0 ? -1 : Shown().steps[step_].active;
}

// Both positions must lie inside the sequence, so a step_ of -1 never moves. Example: length 3 and
// step 2: down asks for 3 and fails; up asks for 1 and succeeds unless either step has method 4.
bool SequenceEditor::Movable(int from, int to) const {
  int length = EraseSequenceLength(Shown());
  if (from < 0 || from >= length || to < 0 || to >= length) return false;
  return Shown().steps[from].method != kOpalRevert && Shown().steps[to].method != kOpalRevert;
}

bool SequenceEditor::CanMoveUp() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Movable(step_, step_ - 1);
}

bool SequenceEditor::CanMoveDown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Movable(step_, step_ + 1);
}

bool SequenceEditor::ChooseSequence(int sequence) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sequence < 0 || sequence >= 3) return false;
  sequence_ = sequence;
  step_ = -1;
  return true;
}

bool SequenceEditor::ChooseStep(int step) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bounded by the length of the sequence shown now, which ChooseSequence may have changed.
  if (step < 0 || step >= EraseSequenceLength(Shown())) return false;
  step_ = step;
  return true;
}

bool SequenceEditor::SetActivation(int active) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Needs a chosen step, so a call made before ChooseStep changes nothing.
  if (step_ < 0 || active < 0 || active >= kActivations) return false;
  Shown().steps[step_].active = active;
  return true;
}

// The caller holds mutex_. step_ follows the moved entry, so repeated moves carry the same step
// along.
bool SequenceEditor::Swap(int to) {
  if (!Movable(step_, to)) return false;
  std::swap(Shown().steps[step_], Shown().steps[to]);
  step_ = to;
  return true;
}

bool SequenceEditor::MoveUp() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Swap(step_ - 1);
}

bool SequenceEditor::MoveDown() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Swap(step_ + 1);
}

std::string SequenceEditor::Update() {
  EraseSequence edited[3];
  std::string path;
  unsigned long loads = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return "The window is closed.";
    for (int i = 0; i < 3; ++i) edited[i] = sequences_[i];
    path = opened_path_;
    loads = opened_loads_;
  }
  bool stale = false;
  EraseSequence previous[3];
  UpdateProductSettings([&](ProductSettings& s) {
    // The staleness test runs inside the same settings update that writes the sequences, so a load
    // between the test and the write cannot slip through.
    stale = ActiveProfilePath() != path || profile_loads != loads;
    if (stale) return;
    previous[0] = s.purge;
    previous[1] = s.clear;
    previous[2] = s.general;
    SetSequences(s, edited);
  });
  if (stale) {
    const std::string why = "The PXE profile changed since this window opened; nothing was saved. The window "
                            "now shows the sequences of the current profile.";
    GetConsole().Notify("Secure Filter", why);
    // Open takes mutex_ itself, which is why no lock is held here.
    Open();
    return why;
  }
  if (!SaveProductINI()) {
    // The second update writes back the sequences captured before the edit, so an unsaved profile
    // keeps its old sequences.
    UpdateProductSettings([&](ProductSettings& s) { SetSequences(s, previous); });
    return "No PXE profile is loaded: choose a profile to keep the sequences.";
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The editor closes only after a successful save; every refusal above leaves it open.
  closed_ = true;
  return {};
}
