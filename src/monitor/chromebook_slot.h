// What a slot shows in Chromebook mode: the run of its address, pictured by the device type,
// with its texts and its stage as the progress line. A pure function of a copy.
#pragma once

#include <optional>
#include <string>

#include "foundation/chromebook_sessions.h"
#include "monitor/slot_state.h"

struct ChromebookSlotShown {
  std::string image;
  SlotLines lines;
  std::string progress;
};

// The picture role of a device type; Chromeboxes, Chromebases and unknown types are drawn as
// a Chromebook.
std::string ChromebookImage(const std::string& chassis_type);

// No run: NO_CONNECTION and the slot's own texts.
ChromebookSlotShown ShowChromebookSlot(int line1, int line2, const std::optional<ChromebookSession>& session,
                                       const std::string& ip, const std::string& alias);
