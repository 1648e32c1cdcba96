// The erasure-sequence editor: rows, moves and their limits around "Opal Revert", and the
// update that writes the edited copy into the profile.
#include <gtest/gtest.h>

#include "foundation/ini.h"
#include "profiles/erase_sequences.h"
#include "profiles/profile_hooks.h"
#include "profiles/sequence_editor.h"
#include "profile_fixture.h"
#include "support/scripted_console.h"

namespace {

// Purge: Opal Revert, NVMe Format, NVMe Crypto, Sanitize BlockErase, Sanitize Crypto,
// Sanitize Overwrite, SecureErase Enhanced (the default order).
class SequenceEditorTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // A function-local static is set up only once, so NoteProfileLoaded is added a single time
    // although SetUp runs for every test. The comma expression runs the add and yields true.
    static const bool noted = (AddProfileLoadedStep(NoteProfileLoaded), true);
    (void)noted;
    // NVMe format is allowed in this profile. The editor is opened only after the profile is
    // loaded, so its copy of the sequences comes from Bench.
    WriteFile("MERVO_override/PXE/Bench.pxe", "[NIST_ERASURE]\r\nNVME_FORMAT_ALLOWED = 1\r\n");
    UseProfile("Bench.pxe");
    LoadProductINI(1);
    editor.Open();
  }

  // Rows pad the method to a fixed column before the activation, so the first 24 characters hold
  // the padded method alone. at() throws on a row that does not exist.
  std::string Method(int row) { return editor.Rows().at(static_cast<size_t>(row)).substr(0, 24); }

  ScriptedConsole console;
  SequenceEditor editor;
};

TEST_F(SequenceEditorTest, RowsShowOperationAndActivation) {
  EXPECT_FALSE(editor.Closed());
  // A fresh editor shows sequence 0 with no step chosen, and so no activation (-1).
  EXPECT_EQ(editor.Sequence(), 0);
  EXPECT_EQ(editor.Step(), -1);
  EXPECT_EQ(editor.Activation(), -1);
  std::vector<std::string> rows = editor.Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "Opal Revert              ON");
  EXPECT_EQ(rows[6], "SecureErase Enhanced     OFF");
  ASSERT_TRUE(editor.ChooseSequence(1));
  EXPECT_EQ(editor.Rows(), (std::vector<std::string>{"SecureErase              SSD Only", "SCSI Format              SSD Only"}));
  // Index 3 is refused while index 2 is accepted later on, so there are three sequences. The
  // two-row sequence 1 has no step 2.
  EXPECT_FALSE(editor.ChooseSequence(3));
  EXPECT_FALSE(editor.ChooseStep(2));
}

// When a move is refused, step_after equals step. method_at_step_after is the prefix the moved row
// must start with.
struct MoveCase {
  const char* name;
  int step;
  bool up_enabled;
  bool down_enabled;
  bool up;  // the move tried
  int step_after;
  const char* method_at_step_after;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class SequenceMoves : public SequenceEditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SequenceMoves, FollowTheRules) {
  const MoveCase& c = GetParam();
  ASSERT_TRUE(editor.ChooseStep(c.step));
  EXPECT_EQ(editor.CanMoveUp(), c.up_enabled);
  EXPECT_EQ(editor.CanMoveDown(), c.down_enabled);
  std::string moved = Method(c.step);
  // A move reports success exactly when the cursor changes row, and the moved method goes with the
  // cursor.
  EXPECT_EQ(c.up ? editor.MoveUp() : editor.MoveDown(), c.step_after != c.step);
  EXPECT_EQ(editor.Step(), c.step_after);
  EXPECT_EQ(Method(c.step_after), moved);
  EXPECT_EQ(Method(c.step_after).find(c.method_at_step_after), 0u);
}

// Opal Revert is fixed at row 0: it cannot move, and row 1 cannot pass it. Row 3 swaps with row 2,
// and the last row cannot go down.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceMoves,
    ::testing::Values(MoveCase{"OpalRevertStays", 0, false, false, false, 0, "Opal Revert"},
                      MoveCase{"NothingPassesOpalRevert", 1, false, true, true, 1, "NVMe Format"},
                      MoveCase{"MovesDown", 1, false, true, false, 2, "NVMe Format"},
                      MoveCase{"MovesUp", 3, true, true, true, 2, "Sanitize BlockErase"},
                      MoveCase{"LastStaysDown", 6, true, false, false, 6, "SecureErase Enhanced"}));

TEST_F(SequenceEditorTest, UpdateWritesTheEditedSequencesAndCloses) {
  ASSERT_TRUE(editor.ChooseSequence(2));
  ASSERT_TRUE(editor.ChooseStep(8));
  // Activation 3 is written below as "HDD Only".
  ASSERT_TRUE(editor.SetActivation(3));
  EXPECT_EQ(editor.Step(), 8) << "the step stays chosen";
  ASSERT_TRUE(editor.MoveUp());
  // Activation 4 is out of range and leaves the chosen value in place.
  EXPECT_FALSE(editor.SetActivation(4));
  // The product record still shows the unedited value at step 7 until Update runs.
  EXPECT_EQ(EraseActiveName(GetProductSettings()->general.steps[7].active), "SSD Only") << "a copy until update";
  // An empty string from Update means success, after which the window closes.
  EXPECT_EQ(editor.Update(), "");
  EXPECT_TRUE(editor.Closed());
  std::string text = ReadFile("MERVO_override/PXE/Bench.pxe");
  std::string method;
  std::string active;
  GetIniValue(text, "[FILTER_GENERAL]", "Filter_07_method", method);
  GetIniValue(text, "[FILTER_GENERAL]", "Filter_07_active", active);
  EXPECT_EQ(method, "SCSI Format");
  EXPECT_EQ(active, "HDD Only");
  int count = 0;
  // Purge keeps its seven steps, so only the edited sequence changed.
  GetIniValue(text, "[FILTER_PURGE]", "NumSequence", count);
  EXPECT_EQ(count, 7);
}

TEST_F(SequenceEditorTest, NoUpdateBeforeAProfileIsLoaded) {
  const EraseSequence purge = GetProductSettings()->purge;
  // The store is reset and then given back only the purge sequence, so the editor has sequences to
  // edit but no profile is loaded.
  ResetProductStore();
  UpdateProductSettings([&](ProductSettings& s) { s.purge = purge; });
  editor.Open();
  const int before = GetProductSettings()->purge.steps[0].active;
  ASSERT_TRUE(editor.ChooseStep(0));
  // An activation different from the current one is chosen, so a write would show in the record.
  ASSERT_TRUE(editor.SetActivation(before == 3 ? 2 : 3));
  EXPECT_NE(editor.Update(), "");
  EXPECT_FALSE(editor.Closed());
  EXPECT_EQ(GetProductSettings()->purge.steps[0].active, before) << "the record keeps its sequences";
}

// The window stays open while the operator chooses another profile (or the panel reloads):
// its copy belongs to the profile it was opened on.
struct StaleCase {
  const char* name;
  const char* profile_then;  // the profile made active before the update
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleUpdate : public SequenceEditorTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleUpdate, IsRefusedAndTheWindowShowsTheProfileInForce) {
  WriteFile("MERVO_override/PXE/Other.pxe", "[NIST_ERASURE]\r\nNVME_FORMAT_ALLOWED = 0\r\n");
  ASSERT_TRUE(editor.ChooseSequence(2));
  ASSERT_TRUE(editor.ChooseStep(8));
  ASSERT_TRUE(editor.SetActivation(3));
  // Switching to another profile, or loading the same one again, makes the editor's copy stale.
  UseProfile(GetParam().profile_then);
  LoadProductINI(1);
  const std::string bench = ReadFile("MERVO_override/PXE/Bench.pxe");
  const std::string other = ReadFile("MERVO_override/PXE/Other.pxe");
  const int active = GetProductSettings()->general.steps[8].active;

  // The refused update raises a single box and leaves both files and the loaded settings as they
  // were.
  EXPECT_NE(editor.Update(), "");
  ASSERT_EQ(console.Boxes().size(), 1u);
  EXPECT_EQ(console.Boxes()[0].title, "Secure Filter");
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Bench.pxe"), bench);
  EXPECT_EQ(ReadFile("MERVO_override/PXE/Other.pxe"), other);
  EXPECT_EQ(GetProductSettings()->general.steps[8].active, active);
  SequenceEditorSnapshot reopened = editor.Snapshot();
  EXPECT_FALSE(reopened.closed);
  // The editor reloads itself on the profile in force, back at sequence 0 with no step chosen.
  EXPECT_EQ(reopened.sequence, 0);
  EXPECT_EQ(reopened.step, -1);

  // Opened again on the profile in force, the update goes through.
  ASSERT_TRUE(editor.ChooseSequence(2));
  ASSERT_TRUE(editor.ChooseStep(8));
  ASSERT_TRUE(editor.SetActivation(3));
  EXPECT_EQ(editor.Update(), "");
  EXPECT_TRUE(editor.Closed());
  std::string text = ReadFile(std::string("MERVO_override/PXE/") + GetParam().profile_then);
  std::string written;
  GetIniValue(text, "[FILTER_GENERAL]", "Filter_08_active", written);
  // The second, accepted update lands in the profile now active, not in the one first opened.
  EXPECT_EQ(written, EraseActiveName(3));
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleUpdate,
                         ::testing::Values(StaleCase{"AnotherProfileChosen", "Other.pxe"},
                                           StaleCase{"SameProfileLoadedAgain", "Bench.pxe"}));

TEST_F(SequenceEditorTest, SnapshotHoldsOneMomentOfTheEditor) {
  ASSERT_TRUE(editor.ChooseStep(3));
  SequenceEditorSnapshot snapshot = editor.Snapshot();
  EXPECT_FALSE(snapshot.closed);
  EXPECT_EQ(snapshot.sequence, 0);
  EXPECT_EQ(snapshot.step, 3);
  // A snapshot holds the same rows and activation that the getters return at that moment.
  EXPECT_EQ(snapshot.rows, editor.Rows());
  EXPECT_EQ(snapshot.activation, editor.Activation());
  EXPECT_TRUE(snapshot.can_move_up);
  EXPECT_TRUE(snapshot.can_move_down);
  ASSERT_TRUE(editor.ChooseSequence(1));
  snapshot = editor.Snapshot();
  // Choosing a sequence clears the chosen step and activation, and with no step nothing can be
  // moved.
  EXPECT_EQ(snapshot.step, -1);
  EXPECT_EQ(snapshot.rows.size(), 2u);
  EXPECT_EQ(snapshot.activation, -1);
  EXPECT_FALSE(snapshot.can_move_up);
}

}  // namespace
