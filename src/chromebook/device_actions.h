// What the Chromebook panel does with the device of one slot: select it, show its log or
// newest report, print its label, delete its logs, stop its slot, and the help document.
// An action that cannot be done returns the text of the box that says why (the panel shows
// it); "" otherwise. An action on no slot (index -1) is refused with "No Device Selected".
#pragma once

#include <string>

// The slot the list has selected, -1 for none.
int SelectedChromebookSlot();
// Selects `index`, or unselects it when it is the selected one.
void SelectChromebookSlot(int index);

std::string ViewDeviceLog(int index);
std::string ViewNewestReport(int index);
std::string PrintDeviceLabel(int index);
std::string DeleteDeviceLogs(int index);
// Ends the slot's wait for manual-test results; its end of run starts once.
void StopChromebookSlot(int index);
void OpenChromebookHelp();

// Deletes the newest report of `serial` in `folder` (FindNewestReport); false when there was none or it could not be deleted.
bool DeleteNewestReport(const std::string& folder, const std::string& serial);

// The "No Device Selected" text, or "" when `index` names a slot.
std::string NoDeviceSelected(int index);
// The "Device Log Not Found" text.
extern const char* const kDeviceLogNotFound;
