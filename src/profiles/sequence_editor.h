// The erasure-sequence editor ("Secure Filter" window) as a model free of any toolkit: one
// of the profile's three sequences chosen, its steps as rows, the chosen step's activation,
// moves up and down, and the update that writes the sequences into the profile. It edits a
// copy taken when it opens; the profile changes only on update, and only when the profile
// it was opened on is still the one in force (same file, no load since).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "profiles/product_settings.h"

// The sequences by position: purge, clear, general.
const std::vector<std::string>& SequenceNames();

// A profile-loaded step: every load of the active profile makes the copies taken before it
// stale.
void NoteProfileLoaded();

// The editor's state at one moment, as a window draws it.
struct SequenceEditorSnapshot {
  bool closed = true;
  int sequence = 0;
  int step = -1;
  std::vector<std::string> rows;
  int activation = -1;
  bool can_move_up = false;
  bool can_move_down = false;
};

class SequenceEditor {
 public:
  // Opening state: the profile's sequences copied, the purge sequence shown, no step chosen.
  void Open();
  bool Closed() const;
  SequenceEditorSnapshot Snapshot() const;

  int Sequence() const;
  // The chosen step's row, -1 for none.
  int Step() const;
  // One row per step: "%-24s %s" with the operation and the activation.
  std::vector<std::string> Rows() const;
  // The chosen step's activation code, -1 when no step is chosen.
  int Activation() const;
  bool CanMoveUp() const;
  bool CanMoveDown() const;

  // False for a position out of range (nothing changes).
  bool ChooseSequence(int sequence);
  bool ChooseStep(int step);
  // Stores the activation in the chosen step; the step stays chosen.
  bool SetActivation(int active);
  // Swap the chosen step with its neighbour; the moved step stays chosen. Nothing moves at
  // the ends, on an "Opal Revert" step or past one.
  bool MoveUp();
  bool MoveDown();
  // Writes the edited sequences into the profile and saves it; the window then closes.
  // Returns "" or why nothing was saved (the profile then keeps its sequences). When the
  // profile changed since the opening, a box says so and the editor opens again on the
  // profile in force.
  std::string Update();

 private:
  EraseSequence& Shown();
  const EraseSequence& Shown() const;
  std::vector<std::string> RowsLocked() const;
  bool Movable(int from, int to) const;
  bool Swap(int to);

  mutable std::mutex mutex_;
  bool closed_ = true;
  EraseSequence sequences_[3];
  int sequence_ = 0;
  int step_ = -1;
  std::string opened_path_;
  unsigned long opened_loads_ = 0;
};

SequenceEditor& GetSequenceEditor();
