/*
 * Keeps the panel's client rows in one mutex-guarded vector, in insertion order and capped at
 * kMaxClientRows. AddIPEntry also copies each status into the pool entry of the same address as
 * model and progress texts. Readers take copies with ClientRows and filter them with
 * VisibleClientRows. rows_changed is a flag that TakeClientRowsChanged consumes. full_logged
 * limits the full-list message to once until ClearClientRows.
 */
#include "netboot/client_list.h"

#include <atomic>
#include <mutex>

#include "foundation/log.h"
#include "netboot/dhcp_server.h"

namespace {

std::mutex rows_mutex;
std::vector<ClientRow> rows;
std::atomic<bool> rows_changed{false};
std::atomic<bool> full_logged{false};

// The model and progress texts a status gives (both empty when it names no activity).
void SplitStatus(const std::string& status, std::string& model, std::string& progress) {
  model.clear();
  progress.clear();
  // A path makes the text after its last separator the model, and a space after that separator
  // splits off the last word as progress: "TFTP\x64\bootx64.efi 45%" gives model "bootx64.efi" and
  // progress "45%".
  size_t slash = status.find_last_of("\\/");
  if (slash != std::string::npos) {
    size_t space = status.rfind(' ');
    if (space != std::string::npos && space > slash) {
      progress = status.substr(space + 1);
      model = status.substr(slash + 1, space - slash - 1);
    } else {
      model = status.substr(slash + 1);
    }
  } else {
    // Without a separator, only the text before " after" becomes the model ("Timeout after 3
    // retries" gives "Timeout"); otherwise both texts stay empty.
    size_t after = status.find(" after");
    if (after != std::string::npos) model = status.substr(0, after);
  }
  model = CutText(model, 63);
}

}  // namespace

int AddIPEntry(int server, int entry_index, int row, uint32_t address, const std::string& address_text,
               const std::string& mac_text, const std::string& expiry_text, const std::string& status_text) {
  int at = -1;
  {
    std::lock_guard<std::mutex> lock(rows_mutex);
    // A given row index in range wins. Otherwise the first row with the same address is used,
    // otherwise a new row at the end while the list is below the cap.
    if (row >= 0 && static_cast<size_t>(row) < rows.size()) at = row;
    for (size_t i = 0; at < 0 && i < rows.size(); ++i) {
      if (rows[i].address == address) at = static_cast<int>(i);
    }
    if (at < 0 && rows.size() < kMaxClientRows) {
      rows.emplace_back();
      at = static_cast<int>(rows.size() - 1);
    }
    if (at >= 0) {
      ClientRow& r = rows[static_cast<size_t>(at)];
      r.address = address;
      // An empty address text keeps the row's old text, while MAC, expiry and status are always
      // overwritten, even with empty strings.
      if (!address_text.empty()) r.address_text = CutText(address_text, 31);
      r.mac_text = CutText(mac_text, 31);
      r.expiry_text = CutText(expiry_text, 31);
      r.status_text = CutText(status_text, 259);
    }
  }
  if (at < 0) {
    // exchange lets only the first refusal log, until ClearClientRows resets the flag.
    if (!full_logged.exchange(true)) {
      WriteLogF(1, "Client list is full (%d rows); %s is not listed\n", static_cast<int>(kMaxClientRows),
                address_text.c_str());
    }
  } else {
    rows_changed.store(true);
  }

  // The pool is updated outside the rows mutex and even when the list was full; a server out of
  // range skips it.
  if (server >= 0 && server < DhcpServerCount()) {
    DhcpPool& pool = GetDhcpServer(server).Pool();
    int index = entry_index >= 0 ? entry_index : pool.IndexOfAddress(address);
    std::string model, progress;
    SplitStatus(status_text, model, progress);
    // A status that names no activity (a lease row) leaves what the client reported.
    if (model.empty() && progress.empty()) return at;
    // changed is raised unless the model is non-empty and equals the stored one, so progress steps
    // of the same file update silently.
    pool.UpdateEntry(index, [&](DhcpClientEntry& e) {
      const bool same_file = !model.empty() && e.model == model;
      e.model = model;
      e.progress = progress;
      if (!same_file) e.changed = 1;
    });
  }
  return at;
}

std::vector<ClientRow> ClientRows() {
  std::lock_guard<std::mutex> lock(rows_mutex);
  return rows;
}

void ClearClientRows() {
  std::lock_guard<std::mutex> lock(rows_mutex);
  rows.clear();
  full_logged.store(false);
  rows_changed.store(true);
}

bool TakeClientRowsChanged() { return rows_changed.exchange(false); }
void MarkClientRowsChanged() { rows_changed.store(true); }

std::vector<ClientRow> VisibleClientRows(const std::vector<ClientRow>& all, const std::string& server_address) {
  std::vector<ClientRow> out;
  size_t dot = server_address.rfind('.');
  if (dot == std::string::npos) return out;
  const std::string block = server_address.substr(0, dot + 1);
  for (const ClientRow& r : all) {
    if (r.address_text.find(block) == std::string::npos) continue;
    const std::string& s = r.status_text;
    // A '%' counts as a download except in pxeboot.n12 transfers.
    bool downloading = s.find('%') != std::string::npos && s.find("pxeboot.n12") == std::string::npos;
    if (downloading || s.find("Starting") != std::string::npos) out.push_back(r);
  }
  return out;
}

std::string ClientListCaption(size_t count) { return FormatText("DHCP/TFTP Systems (%d)", static_cast<int>(count)); }

std::string ClientListHeading() {
  return FormatText("%-20s %-14s %-22s %s", "MAC Address", "IP Address", "Expires At", "Status");
}

std::string ClientListLine(const ClientRow& r) {
  return FormatText("%-20s %-14s %-22s %s", r.mac_text.c_str(), r.address_text.c_str(), r.expiry_text.c_str(),
                    r.status_text.c_str());
}
