/*
 * Turns a copy of a slot's client entry into what the slot shows. ComputeSlotState picks the
 * state, the picture role and any model text to write back, using the slot's previous state to
 * move from starting WinPE to configuring WinPE. SlotTexts gathers the entry's texts and
 * FieldTexts chooses and cuts the two lines under the picture. Nothing here changes shared state;
 * the caller applies the outcome.
 */
#include "monitor/slot_state.h"

namespace {

// Any nonzero pxe_block_until counts as blocked; the time itself is not compared.
bool PxeBlocked(const DhcpClientEntry& e) { return e.pxe_block_until != 0; }

std::string MacText(const DhcpClientEntry& e) { return MacTextColons(e.mac, true); }

}  // namespace

SlotOutcome ComputeSlotState(const SlotInput& in) {
  const DhcpClientEntry& e = in.entry;
  SlotOutcome out;
  // The outcome starts from the previous state and image, so a branch that sets nothing (an idle
  // entry while configuring WinPE) keeps them.
  out.state = in.state;
  out.image = in.image;
  out.apple = e.architecture == 255;
  // An address outside every server table shows no connection, keeps its previous state and is
  // never marked apple.
  if (!in.linked) {
    out.image = kImageNoConnection;
    out.apple = false;
    return out;
  }
  auto set = [&out](int state, const char* image) {
    out.state = state;
    out.image = image;
  };
  // Checks run in priority order: a stopped server while DHCP is enabled wins over any entry
  // state, then switch, declined, download progress, the WinPE model text, and last the entry
  // state.
  if (in.dhcp_enabled && !in.server_running) {
    set(kSlotNoDhcp, kImageNoConnection);
  } else if (e.state == kEntrySwitch) {
    set(kSlotWaiting, kImageWaiting);
  } else if (e.declined != 0) {
    set(kSlotIdle, kImageDeclined);
    out.model = "Declined";
  } else if (!e.progress.empty()) {
    set(kSlotDownloading, kImageDownload);
  } else if (e.model.find("Starting WinPE") != std::string::npos) {
    set(kSlotStartingWinPe, kImageWinPe);
  } else if (e.state == kEntryIdle) {
    // An idle entry right after "Starting WinPE" means WinPE is configuring; while already
    // configuring, the slot keeps its state and picture.
    if (in.state == kSlotStartingWinPe) {
      set(kSlotConfiguringWinPe, kImageConfiguring);
      out.model = "Configuring WinPE";
    } else if (in.state != kSlotConfiguringWinPe) {
      set(kSlotIdle, kImageNoConnection);
      out.model = PxeBlocked(e) ? "Windows / NO PXE" : "";
      out.clear_progress = true;
    }
  } else if (e.state == kEntryLinkRunning || e.state == kEntryLinkReporting) {
    out.state = kSlotClientRunning;
    // With no stored picture the role is "", which draws none.
    out.image = e.thumbnail ? kImageThumbnail : "";
  } else if (e.state == kEntryLinkStarting || e.state == kEntryPxe) {
    if (in.state == kSlotWaiting && PxeBlocked(e)) {
      set(kSlotWaiting, kImageConfiguring);
      out.model = "Windows / NO PXE";
    } else if (in.state == kSlotStartingWinPe) {
      set(kSlotConfiguringWinPe, kImageConfiguring);
      out.model = "Configuring WinPE";
    } else if (in.state == kSlotConfiguringWinPe) {
      out.state = kSlotConfiguringWinPe;
    } else {
      set(kSlotWaiting, kImageWaiting);
    }
  }
  return out;
}

SlotLines SlotTexts(int line1, int line2, int state, const DhcpClientEntry& e, const std::string& ip,
                    const std::string& alias) {
  SlotFields fields;
  // An all-zero MAC leaves model, serial and asset empty, so only the MAC text and the IP fallback
  // can appear.
  if (!MacIsZero(e.mac)) {
    fields.model = e.model;
    fields.serial = e.serial_number;
    fields.asset = e.asset_tag;
  }
  fields.mac = MacText(e);
  return FieldTexts(line1, line2, state, fields, ip, alias);
}

SlotLines FieldTexts(int line1, int line2, int state, const SlotFields& f, const std::string& ip,
                     const std::string& alias) {
  SlotLines lines;
  std::string first;
  switch (line1) {
    case 10421: first = f.serial; break;
    case 10422: first = f.asset; break;
    case 10685: first = f.mac; break;
    case 10610: first = f.status_line1; break;
    default: first = f.model; break;
  }
  if (state == kSlotStartingWinPe) first = "Starting WinPE";
  if (state == kSlotConfiguringWinPe) first = "Configuring WinPE";
  if (first.size() > 20) first = first.substr(0, 17) + "...";
  if (first.size() > 3) lines.line1 = first;
  if (state == kSlotNoDhcp) lines.line1 = "no DHCP";
  switch (line2) {
    case 10423: lines.line2 = f.model; break;
    case 10424: lines.line2 = f.serial; break;
    case 10425: lines.line2 = f.asset; break;
    case 10684: lines.line2 = f.mac; break;
    case 10427: lines.line2 = alias; break;
    case 10609: lines.line2 = f.status_line2; break;
    default: lines.line2 = ip; break;
  }
  // An empty choice, such as an unset alias or status, falls back to the IP.
  if (lines.line2.empty()) lines.line2 = ip;
  return lines;
}
