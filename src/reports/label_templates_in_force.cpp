/*
 * Holds one optional LabelTemplate for each of the drive, system and component slots behind a
 * single mutex, filled from the names in the server settings. LoadSlot reads the file before
 * taking the lock, so the lock only covers replacing the slot. Readers copy a template out under
 * the lock rather than holding a reference. CopyLabelTemplateInForce sends every type other than
 * drive and system to the component slot, and reloads that slot when its template's type differs.
 * RefreshLabelTemplateInForce overwrites every slot whose configured name matches a saved
 * template.
 */
#include "reports/label_templates_in_force.h"

#include <mutex>
#include <optional>

#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"

namespace {

enum Slot { kDriveSlot, kSystemSlot, kComponentSlot, kSlots };

struct InForce {
  std::mutex mutex;
  std::optional<LabelTemplate> slots[kSlots];
};

InForce& Templates() {
  static InForce* in_force = new InForce;  // read by the printing thread until it ends
  return *in_force;
}

// Every type except drive and system shares one slot. For example, kLabelBattery (2) and kLabelCpu
// (3) both map to the component slot.
Slot SlotOf(int label_type) {
  if (label_type == kLabelDrive) return kDriveSlot;
  if (label_type == kLabelSystem) return kSystemSlot;
  return kComponentSlot;
}

std::string NameOf(Slot slot, const ServerSettings& s) {
  return slot == kDriveSlot ? s.label_drive : slot == kSystemSlot ? s.label_system : s.label_component;
}

// "Drive.LBL" becomes "Drive". A name that is exactly ".lbl" is kept whole.
std::string BaseName(std::string name) {
  if (name.size() > 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".lbl")) name.resize(name.size() - 4);
  return name;
}

// Reads the file outside the lock, then puts it in force.
void LoadSlot(Slot slot, const std::string& name) {
  // An empty name or a failed load stores an empty optional, so a stale template is not kept in
  // force.
  std::optional<LabelTemplate> loaded;
  LabelTemplate t;
  if (!name.empty() && LoadLabelTemplate(name, t)) loaded = std::move(t);
  std::lock_guard<std::mutex> lock(Templates().mutex);
  Templates().slots[slot] = std::move(loaded);
}

}  // namespace

void LoadLabelTemplatesInForce() {
  // A single settings snapshot supplies all three names.
  ServerSettings settings = GetServerSettings();
  WriteLogF(1, "print_AddRemove_thread - ComponentLabelTemplate = %s\n", settings.label_component.c_str());
  LoadSlot(kComponentSlot, settings.label_component);
  WriteLogF(1, "print_AddRemove_thread - SystemLabelTemplate = %s\n", settings.label_system.c_str());
  LoadSlot(kSystemSlot, settings.label_system);
  WriteLogF(1, "print_AddRemove_thread - DeviceLabelTemplate = %s\n", settings.label_drive.c_str());
  LoadSlot(kDriveSlot, settings.label_drive);
}

bool CopyLabelTemplateInForce(int label_type, LabelTemplate& out) {
  Slot slot = SlotOf(label_type);
  auto copy = [&] {
    std::lock_guard<std::mutex> lock(Templates().mutex);
    const std::optional<LabelTemplate>& t = Templates().slots[slot];
    // A type mismatch counts as absent. If the component slot holds a CPU (3) template and a
    // memory (4) label is asked for, this fails.
    if (!t || t->type != label_type) return false;
    out = *t;
    return true;
  };
  if (copy()) return true;
  // Drive and system slots are never reloaded here. Only the shared component slot can hold
  // another type.
  if (slot != kComponentSlot) return false;
  // The reload uses the current settings. If the reloaded file still has another type, the second
  // copy fails.
  LoadSlot(slot, NameOf(slot, GetServerSettings()));
  return copy();
}

void RefreshLabelTemplateInForce(const std::string& name, const LabelTemplate& saved) {
  ServerSettings settings = GetServerSettings();
  // The lock is held for the whole loop, so a reader sees either the old or the new template in
  // each slot.
  std::lock_guard<std::mutex> lock(Templates().mutex);
  for (int slot = 0; slot < kSlots; ++slot) {
    std::string in_force = NameOf(static_cast<Slot>(slot), settings);
    if (!in_force.empty() && fs::EqualsIgnoreCase(BaseName(in_force), BaseName(name))) {
      Templates().slots[slot] = saved;
      // The slot takes the configured name. For example, settings "Drive.lbl" and saved name
      // "drive" match, and the slot keeps "Drive.lbl".
      Templates().slots[slot]->name = in_force;
    }
  }
}
