// The address of a device's manual tests on the maker's test web server. Every value is
// percent-encoded, so the URL keeps its shape whatever a device or the web page reported, and
// stays inert inside the double quotes of the echo that shows it.
#include <string>

#include "chromebook/scripts.h"
#include "foundation/text_helpers.h"

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

int On(int setting) { return setting != 0 ? 1 : 0; }

std::string WithoutConditionExtension(const std::string& file) {
  const std::string ext = ".scnd";
  if (file.size() >= ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0) {
    return file.substr(0, file.size() - ext.size());
  }
  return file;
}

// The names of the user fields still without a value, comma-separated.
std::string EmptyUserFields(const Slot& slot, const RunContext& ctx) {
  std::string names;
  const auto& values = slot.record.user_field_values;
  for (size_t i = 0; i < ctx.profile.user_fields.size(); ++i) {
    if (i < values.size() && !values[i].empty()) continue;
    if (!names.empty()) names += ',';
    names += PercentEncode(ctx.profile.user_fields[i].name);
  }
  return names;
}

// The tests the page hides; "" when a Chromebook has too many to hide any.
std::string HiddenTests(const Slot& slot, const RunContext& ctx) {
  const ChromebookSettings& s = ctx.settings;
  const std::string& model = slot.record.model;
  std::string hide;
  if (ctx.mac_mode) {
    bool fixed = Has(model, "iMac") || Has(model, "Macmini");
    if (!s.test_keyboard || fixed) hide += "KB,";
    hide += "MIC,SPK,WEBCAM,";
    if (!(s.test_display && !Has(model, "Macmini"))) hide += "DISPLAY,";
  } else {
    bool box = slot.record.chassis_type == "Chromebox";
    bool base = slot.record.chassis_type == "Chromebase";
    int devices = On(s.test_speaker) + On(s.test_webcam) + On(s.test_mic) + On(s.test_display);
    int count = devices + On(s.test_keyboard) + On(s.test_cosmetics) +
                static_cast<int>(ctx.profile.user_fields.size());
    if (box) count -= devices + On(s.test_keyboard);
    if (base) count -= On(s.test_keyboard);
    if (count > 6) return "";
    if (!s.test_keyboard || box || base) hide += "KB,";
    if (!s.test_mic || box) hide += "MIC,";
    if (!s.test_speaker || box) hide += "SPK,";
    if (!s.test_webcam || box) hide += "WEBCAM,";
    if (!s.test_display || box) hide += "DISPLAY,";
  }
  if (!s.test_cosmetics) hide += "GRADE,";
  if (!s.test_sysinfo) hide += "SYSINFO,";
  if (ctx.profile.user_fields.empty()) hide += "USER,";
  if (!hide.empty()) hide.pop_back();
  return "&HIDE=" + hide;
}

}  // namespace

std::string ManualTestUrl(const Slot& slot, const RunContext& ctx) {
  const DeviceRecord& r = slot.record;
  std::string url = "https://" + ctx.test_web_server + "/software/cbtest";
  url += "?CID=" + PercentEncode(ctx.test_web_account);
  url += "&CHASSIS=" + PercentEncode(r.chassis_type);
  url += "&SN=" + PercentEncode(r.serial_number);
  url += "&MFG=" + PercentEncode(r.manufacturer);
  url += "&MODEL=" + PercentEncode(r.model);
  url += "&SKU=" + PercentEncode(r.sku);
  url += "&ASSETID=" + PercentEncode(r.asset_id);
  url += "&PROFILE=" + PercentEncode(WithoutConditionExtension(ctx.profile.system_condition_file)) +
         ".scnd";
  std::string empty_fields = EmptyUserFields(slot, ctx);
  if (!empty_fields.empty()) url += "&USER=" + empty_fields;
  return url + HiddenTests(slot, ctx);
}
