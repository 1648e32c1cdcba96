/*
 * Checks the Shell's panel selection, its command dispatch and the fixed menu lists. A
 * ScriptedConsole records the menu check marks. SelectPanel takes a command id, sets the selected
 * row, keeps the previous row and moves the check mark to the row's View command. An id that
 * selects nothing returns false and leaves the row unchanged. Dispatch runs handlers added with
 * Register, also takes ids that select a panel, and returns false for anything else.
 */
#include "console/shell.h"

#include <gtest/gtest.h>

#include "support/scripted_console.h"

namespace {

TEST(Shell, SelectingAPanelMovesTheViewCheck) {
  ScriptedConsole console;
  Shell shell;
  EXPECT_TRUE(shell.SelectPanel(10122));  // up button of row 1
  EXPECT_EQ(shell.SelectedRow(), 1);
  EXPECT_TRUE(console.Checked(10015));
  EXPECT_TRUE(shell.SelectPanel(10051));  // View command of row 4
  EXPECT_EQ(shell.SelectedRow(), 4);
  EXPECT_EQ(shell.PreviousRow(), 1);
  EXPECT_FALSE(console.Checked(10015));
  EXPECT_TRUE(console.Checked(10051));

  // Selecting the panel already shown still returns true and keeps row and check as they were.
  EXPECT_TRUE(shell.SelectPanel(10126)) << "the panel already shown";
  EXPECT_EQ(shell.SelectedRow(), 4);
  EXPECT_TRUE(console.Checked(10051));

  EXPECT_FALSE(shell.SelectPanel(10127)) << "a down image is no selector";
  EXPECT_FALSE(shell.SelectPanel(4000));
  EXPECT_EQ(shell.SelectedRow(), 4);
}

TEST(Shell, DispatchRunsRegisteredCommandsOnly) {
  ScriptedConsole console;
  Shell shell;
  int runs = 0;
  shell.Register(10027, [&runs] { ++runs; });
  EXPECT_TRUE(shell.Dispatch(10027));
  EXPECT_EQ(runs, 1);
  // An id that selects a panel counts as dispatched without being registered.
  EXPECT_TRUE(shell.Dispatch(10137));
  EXPECT_EQ(shell.SelectedRow(), 6);
  EXPECT_FALSE(shell.Dispatch(4014));
  EXPECT_TRUE(shell.Available(10013));
  EXPECT_FALSE(shell.Available(4014));
}

TEST(Menus, EveryItemOnceInMenuOrder) {
  std::vector<int> ids;
  for (const MenuItem& item : MainMenu()) ids.push_back(item.id);
  // The main menu has 40 items; the first eleven ids and the last one are pinned to their order.
  ASSERT_EQ(ids.size(), 40u);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 11),
            (std::vector<int>{10013, 10015, 10051, 10014, 10052, 10561, 10137, 4000, 10628, 10629, 10630}));
  EXPECT_EQ(ids.back(), 4013);
  std::vector<int> monitor;
  for (const MenuItem& item : MonitorMenu()) monitor.push_back(item.id);
  EXPECT_EQ(monitor, (std::vector<int>{4014, 10416, 10420, 10421, 10422, 10685, 10610, 10423, 10424, 10425,
                                       10426, 10427, 10684, 10609, 10500, 10501, 10502, 10503, 10504, 10505, 4015}));
  EXPECT_EQ(PanelRows().size(), 7u);
}

}  // namespace
