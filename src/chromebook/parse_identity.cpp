// Who the device is: its shell, the vpd values, dmidecode's system block with the codename
// table, and the ChromeOS release from the environment.
#include <utility>

#include "chromebook/device_tables.h"
#include "chromebook/parse_rules.h"
#include "chromebook/parse_text.h"
#include "chromebook/scripts.h"
#include "foundation/log.h"

namespace {

// The routine flag prefix kept in the slot for any shell other than bash; a bash shell clears it
// instead.
constexpr const char* kRoutinePrefix = "--action=run_routine --routine=";

// Reads the vpd value under `key` and falls back to `other` only when the first comes back empty.
// For example, a dump with "Product_S/N" but no "serial_number" yields its Product_S/N.
std::string FirstOf(const std::string& text, const char* key, const char* other, size_t capacity) {
  std::string value = VpdValue(text, key, capacity);
  return value.empty() ? VpdValue(text, other, capacity) : value;
}

// Splits a vpd model name into manufacturer and model. An "HP " or "Dell " prefix sets the
// manufacturer and is cut off, everything from "_CHROME" on is dropped, and only the first
// remaining underscore becomes a blank. For example, "HP Chromebook_14_CHROME" gives manufacturer
// HP and model "Chromebook 14". Any other prefix leaves the manufacturer untouched.
void ModelFromVpd(DeviceRecord& r, std::string model) {
  if (model.rfind("HP ", 0) == 0) {
    r.manufacturer = "HP";
    model = model.substr(3);
  } else if (model.rfind("Dell ", 0) == 0) {
    r.manufacturer = "Dell";
    model = model.substr(5);
  }
  size_t chrome = model.find("_CHROME");
  if (chrome != std::string::npos) model.resize(chrome);
  size_t underscore = model.find('_');
  if (underscore != std::string::npos) model[underscore] = ' ';
  r.model = model.substr(0, 128);
}

}  // namespace

// Any text naming /bin/bash selects bash, which has no routine prefix. Every other text, including
// an empty one, selects "normal" with kRoutinePrefix. No continuation is returned.
std::string ParseShell(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  if (Has(text, "/bin/bash")) {
    slot.shell = "bash";
    slot.routine_prefix.clear();
  } else {
    slot.shell = "normal";
    slot.routine_prefix = kRoutinePrefix;
  }
  return std::string();
}

// vpd_posts counts the posts of this stage. Only a first post that holds the `"="` pairing is read
// as the key/value dump. From the second post on, or for a post without that pairing, the whole
// cleaned text (up to 64 characters) becomes both the sku and the hardware id.
std::string ParseVpd(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  ++slot.vpd_posts;
  if (slot.vpd_posts >= 2 || !Has(text, "\"=\"")) {
    r.sku = CleanValue(text, 64);
    r.hardware_id = r.sku;
    return std::string();
  }
  r.serial_number = FirstOf(text, "serial_number", "Product_S/N", 32);
  r.service_tag = VpdValue(text, "service_tag", 32);
  r.motherboard_serial = FirstOf(text, "mlb_serial_number", "PBA_SN", 32);
  r.region = FirstOf(text, "region", "shipping_country", 32);
  r.activation_date = VpdValue(text, "ActivateDate", 32);
  std::string model = VpdValue(text, "model_name", 128);
  if (!model.empty()) ModelFromVpd(r, model);
  // When the model name gave no manufacturer, the presence of the customization_id key decides
  // which source is read. If the key is there, only three spellings of Samsung or "CTL" set a
  // manufacturer. rlz_brand_code "SMA" is consulted only when that key is absent.
  if (r.manufacturer.empty()) {
    std::string customization = VpdValue(text, "customization_id", 64);
    if (Has(text, "\"customization_id\"")) {
      if (Has(customization, "SAMSUNG") || Has(customization, "samsung") ||
          Has(customization, "Samsung")) {
        r.manufacturer = "Samsung";
      } else if (Has(customization, "CTL")) {
        r.manufacturer = "CTL";
      }
    } else if (Has(VpdValue(text, "rlz_brand_code", 32), "SMA")) {
      r.manufacturer = "Samsung";
    }
  }
  return std::string();
}

std::string ParseSystem(Slot& slot, int, const std::string& text, const RunContext&,
                        std::string& log) {
  DeviceRecord& r = slot.record;
  // A manufacturer of two or more characters, already taken from vpd, is kept over dmidecode's.
  if (r.manufacturer.size() < 2) {
    r.manufacturer = ColonValue(text, "Manufacturer", 32);
    if (Has(r.manufacturer, "Hewlett")) r.manufacturer = "HP";
    if (Has(r.manufacturer, "Dell") || Has(r.manufacturer, "DELL")) r.manufacturer = "Dell";
  }
  std::string product = ColonValue(text, "Product Name", 64);
  if (!product.empty()) r.product_name = product;
  // The model falls back to the product name before the Lenovo word check, so that check can match
  // the product name as well.
  if (r.model.size() < 2) r.model = r.product_name;
  if (Has(r.model, "Idea") || Has(r.model, "Think") || Has(r.model, "YOGA") || Has(r.model, "Yoga")) {
    r.manufacturer = "Lenovo";
  }
  // The table lookup uses the whole product name, while the logged codename is only the part
  // before the first '-'. For example, "Foo-Bar" logs "Foo". A matching row then overrides both
  // manufacturer and model, whatever vpd or dmidecode set.
  int row = LookupCodename(r.product_name);
  int count = 0;
  // In this function, count is read only by the no-match log line.
  const CodenameRow* rows = CodenameRows(count);
  std::string codename = r.product_name.substr(0, r.product_name.find('-'));
  if (row >= 0) {
    r.manufacturer = rows[row].manufacturer;
    r.model = rows[row].model;
    log += FormatText("%d) Codename %s ->  Manufacturer = %s, Model = %s\n", row, codename.c_str(),
                      r.manufacturer.c_str(), r.model.c_str());
  } else {
    log += FormatText("No match found for Codename %s in %d entries.  Retaining  Manufacturer = %s, Model = %s\n",
                      codename.c_str(), count, r.manufacturer.c_str(), r.model.c_str());
  }
  return std::string();
}

// Each take cuts its value at the next stop word or tab, then at "DEVICETYPE=", and assigns the
// field only when something is left. A post lacking a key therefore keeps the earlier value.
std::string ParseOs(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  auto take = [&](const char* key, const char* stop, std::string& field) {
    std::string value = EqualsValue(text, key, stop, 64);
    // The environment's order is not fixed: a release value also ends where the device type starts.
    value = CleanValue(value.substr(0, value.find("DEVICETYPE=")), 64);
    if (!value.empty()) field = value;
  };
  take("CHROMEOS_RELEASE_NAME=", "CHROMEOS", r.os_release_name);
  take("CHROMEOS_RELEASE_BUILD_NUMBER=", "CHROMEOS", r.os_build_number);
  take("CHROMEOS_RELEASE_BUILD_TYPE=", "CHROMEOS", r.os_build_type);
  take("DEVICETYPE=", "GOOGLE", r.os_device_type);
  // Posted lines arrive glued together, so the type is the known word the value starts with.
  static const std::pair<const char*, const char*> kTypes[] = {
      {"CHROMEBOOK", "Chromebook"}, {"CHROMEBOX", "Chromebox"}, {"CHROMEBASE", "Chromebase"}};
  // A device type that begins with one of the three words is reduced to that word, and the chassis
  // type is set from it. For example, "CHROMEBOOKxyz" becomes "CHROMEBOOK" with chassis
  // "Chromebook". Other values leave chassis_type as it was.
  for (const auto& [word, chassis] : kTypes) {
    if (r.os_device_type.rfind(word, 0) == 0) {
      r.os_device_type = word;
      r.chassis_type = chassis;
    }
  }
  return std::string();
}

// Back from the developer console: the OS data again, then the manual-test wait, whose
// rounds post "Process Complete" so that each round comes back to the completion.
std::string ParseRetryOs(Slot& slot, int index, const std::string& text, const RunContext& ctx,
                         std::string& log) {
  ParseOs(slot, index, text, ctx, log);
  slot.awaiting_web_results = 1;
  // Unlike the other identity rules, this one returns a continuation piece, ending in
  // kContinuationMarker.
  return ManualTestWaitPiece(slot, "ZPX_STATUS: Process Complete", ctx) + kContinuationMarker;
}
