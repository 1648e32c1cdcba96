// The erasure-sequence editor ("Secure Filter" window) as a model free of any toolkit: one
// of the profile's three sequences chosen, its steps as rows, the chosen step's activation,
// moves up and down, and the update that writes the sequences into the profile. It edits a
// copy taken when it opens; the profile changes only on update.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "profiles/product_settings.h"

// The sequences by position: purge, clear, general.
const std::vector<std::string>& SequenceNames();

class SequenceEditor {
 public:
  // Opening state: the profile's sequences copied, the purge sequence shown, no step chosen.
  void Open();
  bool Closed() const;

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
  // Returns "" or why nothing was saved.
  std::string Update();

 private:
  EraseSequence& Shown();
  const EraseSequence& Shown() const;
  bool Movable(int from, int to) const;
  bool Swap(int to);

  mutable std::mutex mutex_;
  bool closed_ = true;
  EraseSequence sequences_[3];
  int sequence_ = 0;
  int step_ = -1;
};

SequenceEditor& GetSequenceEditor();
