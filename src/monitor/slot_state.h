// What one slot shows, computed from its client entry: the slot state, the role of its
// picture and the texts drawn under it. Pure functions of copies; the monitor applies them.
#pragma once

#include <optional>
#include <string>

#include "netboot/dhcp_client_entry.h"

// Slot states.
enum : int {
  kSlotIdle = 0, kSlotWaiting = 1, kSlotDownloading = 2, kSlotStartingWinPe = 3, kSlotConfiguringWinPe = 4,
  kSlotClientRunning = 5, kSlotNoDhcp = 6,
};

// Picture roles of PXE mode. A running client's own screen is "THUMBNAIL"; "" draws none.
inline constexpr const char* kImageNoConnection = "NO_CONNECTION";
inline constexpr const char* kImageWaiting = "WAITING";
inline constexpr const char* kImageDeclined = "IP_DECLINED";
inline constexpr const char* kImageDownload = "DOWNLOAD";
inline constexpr const char* kImageWinPe = "WINPE";
inline constexpr const char* kImageConfiguring = "CONFIGURING";
inline constexpr const char* kImageThumbnail = "THUMBNAIL";
// Picture roles of Chromebook mode, by the device type.
inline constexpr const char* kImageChromebook = "CHROMEBOOK_DARK";
inline constexpr const char* kImageChromebookTablet = "CHROMEBOOK_TABLET_DARK";
inline constexpr const char* kImageChromebookConvertible = "CHROMEBOOK_CONVERTIBLE_DARK";

struct SlotInput {
  bool linked = false;          // the address is in a server's table
  bool dhcp_enabled = false;    // the global mode serves DHCP
  bool server_running = false;  // the slot's server serves
  DhcpClientEntry entry;        // a copy
  int state = kSlotIdle;        // the slot's state and image before this computation
  std::string image;
};

struct SlotOutcome {
  int state = kSlotIdle;
  std::string image;
  std::optional<std::string> model;  // the entry's model text is set to this
  bool clear_progress = false;       // the entry's progress text is cleared
  bool apple = false;
};

SlotOutcome ComputeSlotState(const SlotInput& in);

// The first and second text lines under a slot for the display choices `line1`/`line2`
// (menu identifiers), as drawn: line 1 shown only when longer than 3 characters and cut
// to 17 + "..." past 20; line 2 falls back to the IP.
struct SlotLines {
  std::string line1, line2;
};
SlotLines SlotTexts(int line1, int line2, int state, const DhcpClientEntry& entry, const std::string& ip,
                    const std::string& alias);

// The same lines from the texts of whatever the slot shows. The "Status" choices read
// "TBD" (line 1) and the IP (line 2) where there is no status to show.
struct SlotFields {
  std::string model, serial, asset, mac;
  std::string status_line1 = "TBD", status_line2;
};
SlotLines FieldTexts(int line1, int line2, int state, const SlotFields& fields, const std::string& ip,
                     const std::string& alias);
