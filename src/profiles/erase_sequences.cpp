/*
 * Translates erase steps between the numeric codes stored in an EraseSequence and the names
 * written in profile text, and builds the purge, clear and general lists of ProductSettings.
 * ReadEraseSequence and WriteEraseSequence map a section's NumSequence and Filter_NN keys to and
 * from steps through the name tables. An unknown name reads as method 0, which EraseSequenceLength
 * treats as the end of the list. SetupPurgeSequences reads the three sections when [FILTER_PURGE]
 * has a count, and otherwise derives the lists from the profile's individual allow flags.
 */
#include "profiles/erase_sequences.h"

#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

struct NamedCode {
  int code;
  const char* name;
};

// Name lookups here are exact and case-sensitive.
const NamedCode kMethods[] = {
    {1, "Sanitize Crypto"}, {2, "Sanitize BlockErase"}, {3, "Sanitize Overwrite"},
    {4, "Opal Revert"},     {6, "NVMe Crypto"},         {7, "NVMe Format"},
    {8, "SecureErase Enhanced"}, {9, "SecureErase"},    {10, "SCSI Format"},
};

const char* const kActive[] = {"OFF", "ON", "SSD Only", "HDD Only"};

// Resets to a default-constructed sequence before it is filled.
void Clear(EraseSequence& sequence) { sequence = EraseSequence(); }

void Append(EraseSequence& sequence, int& count, const char* method, const char* active) {
  // Steps past kMaxSequenceSteps are dropped without notice.
  if (count >= kMaxSequenceSteps) return;
  sequence.steps[count++] = {EraseMethodCode(method), EraseActiveCode(active)};
}

}  // namespace

std::string EraseMethodName(int code) {
  for (const NamedCode& m : kMethods) {
    if (m.code == code) return m.name;
  }
  // An unknown code yields an empty name, written as "".
  return {};
}

int EraseMethodCode(const std::string& name) {
  for (const NamedCode& m : kMethods) {
    if (name == m.name) return m.code;
  }
  return 0;
}

std::string EraseActiveName(int code) {
  // Any code outside 0 to 3 is reported as "OFF".
  return code >= 0 && code < 4 ? kActive[code] : kActive[0];
}

int EraseActiveCode(const std::string& name) {
  for (int i = 0; i < 4; ++i) {
    if (name == kActive[i]) return i;
  }
  return 0;
}

int EraseSequenceLength(const EraseSequence& sequence) {
  int n = 0;
  while (n < kMaxSequenceSteps && sequence.steps[n].method != 0) ++n;
  return n;
}

void ReadEraseSequence(const std::string& text, const std::string& section, EraseSequence& sequence) {
  Clear(sequence);
  int count = 0;
  GetIniValue(text, section, "NumSequence", count);
  // Slots past the count keep the state Clear gave them.
  if (count > kMaxSequenceSteps) count = kMaxSequenceSteps;
  for (int n = 0; n < count; ++n) {
    std::string method;
    std::string active;
    GetIniValue(text, section, FormatText("Filter_%02d_method", n), method);
    GetIniValue(text, section, FormatText("Filter_%02d_active", n), active);
    // An unknown method name stores 0 here, which cuts the list at this step for
    // EraseSequenceLength and WriteEraseSequence.
    sequence.steps[n] = {EraseMethodCode(method), EraseActiveCode(active)};
  }
}

std::string WriteEraseSequence(const std::string& section, const EraseSequence& sequence) {
  int count = EraseSequenceLength(sequence);
  // The section is written as passed, so callers include its brackets.
  std::string out = "\n\n" + section + "\n";
  out += FormatText("NumSequence = %d\n", count);
  for (int n = 0; n < count; ++n) {
    // %02d gives two-digit keys such as Filter_03_method, matching the reader.
    out += FormatText("Filter_%02d_method = \"%s\"\n", n, EraseMethodName(sequence.steps[n].method).c_str());
    out += FormatText("Filter_%02d_active = \"%s\"\n", n, EraseActiveName(sequence.steps[n].active).c_str());
  }
  return out;
}

void SetupPurgeSequences(const std::string& text, ProductSettings& s) {
  int num = 0;
  GetIniValue(text, "[FILTER_PURGE]", "NumSequence", num);
  WriteLogF(0, "SetupPurgeSequences num %d\n", num);
  Clear(s.purge);
  Clear(s.clear);
  Clear(s.general);
  // A nonzero purge count reads all three sections; a missing section reads as count 0 and leaves
  // that list empty.
  if (num != 0) {
    ReadEraseSequence(text, "[FILTER_PURGE]", s.purge);
    ReadEraseSequence(text, "[FILTER_CLEAR]", s.clear);
    ReadEraseSequence(text, "[FILTER_GENERAL]", s.general);
    return;
  }
  const char* nvme = s.nvme_format_allowed != 0 ? "ON" : "OFF";
  const char* enhanced = s.purge_secure_erase_enh_allowed != 0 ? "HDD Only" : "OFF";
  // 0 gives "OFF", 1 gives "SSD Only", and any other value gives "ON".
  const char* scsi = s.clear_scsi_format_allowed == 0 ? "OFF" : s.clear_scsi_format_allowed == 1 ? "SSD Only" : "ON";
  const char* overwrite = s.purge_overwrite_allowed != 0 ? "ON" : "OFF";

  // The purge list; the general list is the same with its own overwrite activation and the
  // two clear operations after it.
  auto purge_order = [&](EraseSequence& seq, int& count, const char* overwrite_active) {
    Append(seq, count, "Opal Revert", "ON");
    // Priority 1 puts the crypto erases before the format and block erase; any other value puts
    // them after.
    if (s.purge_crypto_priority == 1) {
      Append(seq, count, "NVMe Crypto", nvme);
      Append(seq, count, "NVMe Format", nvme);
      Append(seq, count, "Sanitize Crypto", "ON");
      Append(seq, count, "Sanitize BlockErase", "ON");
    } else {
      Append(seq, count, "NVMe Format", nvme);
      Append(seq, count, "NVMe Crypto", nvme);
      Append(seq, count, "Sanitize BlockErase", "ON");
      Append(seq, count, "Sanitize Crypto", "ON");
    }
    Append(seq, count, "Sanitize Overwrite", overwrite_active);
    Append(seq, count, "SecureErase Enhanced", enhanced);
  };
  int count = 0;
  // With priority 0 and every flag 0, purge holds Opal Revert ON, then NVMe Format and NVMe Crypto
  // OFF, Sanitize BlockErase and Crypto ON, Overwrite ON and SecureErase Enhanced OFF; OFF steps
  // still occupy slots.
  purge_order(s.purge, count, "ON");
  // Append writes at count, so it restarts at 0 for each list.
  count = 0;
  Append(s.clear, count, "SecureErase", scsi);
  Append(s.clear, count, "SCSI Format", scsi);
  count = 0;
  purge_order(s.general, count, overwrite);
  Append(s.general, count, "SecureErase", scsi);
  Append(s.general, count, "SCSI Format", scsi);
}
