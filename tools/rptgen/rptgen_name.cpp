/*
 * Builds the PDF file name and the document identifier. ActiveProfile reads the file-name
 * templates from the default client profile, and ReportNameContext answers their fields from the
 * first shown system and its first device. ReportPdfName then cleans the expansion and appends
 * serials, while NewDocId makes the identifier that both the context and the caller use.
 */
#include "rptgen_name.h"

#include <random>

#include "foundation/ini.h"
#include "foundation/path_template.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "profiles/profile_format.h"

namespace {

// Checked only when a serial is appended; the expanded template itself is never cut.
constexpr size_t kMaxNameBytes = 240;

// The record values a file-name template can name, from the report's first system.
class ReportNameContext : public TemplateContext {
 public:
  ReportNameContext(const report_system_struct* sys, std::string doc_id) : sys_(sys), doc_id_(std::move(doc_id)) {}
  // With no system every field is empty, and device fields come from the system's first device.
  std::string Value(TemplateField field, int number) const override {
    const report_device_struct* dev = sys_ != nullptr && !sys_->devices.empty() ? sys_->devices[0] : nullptr;
    switch (field) {
      case TemplateField::kDocId: return doc_id_;
      // An identifier such as "ABCDEFGH-IJKLMN-OPQRST-UVWXYZ" gives kDocId1 "ABCDEFGH" and,
      // starting at 9 just past the hyphen, kDocId2 "IJKLMN".
      case TemplateField::kDocId1: return doc_id_.substr(0, 8);
      case TemplateField::kDocId2: return doc_id_.substr(9, 6);
      case TemplateField::kErasureResult: return sys_ != nullptr ? sys_->result_text : "";
      case TemplateField::kOperator: return dev != nullptr ? dev->operator_name : "";
      case TemplateField::kAssetId: return sys_ != nullptr ? sys_->asset_id : "";
      case TemplateField::kSystemId: return sys_ != nullptr ? sys_->system_name : "";
      case TemplateField::kChassis: return sys_ != nullptr ? sys_->chassis_type : "";
      case TemplateField::kChassis2: return sys_ != nullptr ? sys_->fallback_chassis_type : "";
      case TemplateField::kDriveSerial: return dev != nullptr ? dev->serial : "";
      case TemplateField::kSystemSerial: return sys_ != nullptr ? sys_->serial : "";
      case TemplateField::kSystemModel: return sys_ != nullptr ? sys_->product_name : "";
      case TemplateField::kSystemMaker: return sys_ != nullptr ? sys_->manufacturer : "";
      case TemplateField::kUserField:
        // Numbers count from 1, and one outside the device's fields gives an empty text.
        return dev != nullptr && number >= 1 && number <= static_cast<int>(dev->user_fields.size())
                   ? dev->user_fields[number - 1].value
                   : "";
      case TemplateField::kPrompt: return "";
    }
    return "";
  }

 private:
  const report_system_struct* sys_;
  std::string doc_id_;
};

// The client profile in force, read without the server's side effects (no work folders).
ProductSettings ActiveProfile() {
  // A missing file comes back empty and is passed on as null. Without a readable pxe_default
  // profile, the returned settings keep their defaults.
  std::optional<std::string> main_text = LoadSettingsText(kServerIniPath);
  std::optional<std::string> local_text = LoadSettingsText(kServerLocalIniPath);
  ServerSettings server;
  ParseServerSettings(main_text ? &*main_text : nullptr, local_text ? &*local_text : nullptr, server);
  ProductSettings product;
  std::optional<std::string> profile = LoadSettingsText(fs::Resolve(server.pxe_default));
  if (profile) {
    ProfileReadOptions options;
    // Only the file-name settings are used here, so the printer part of the profile is skipped.
    options.read_printer = false;
    ParseProductINI(*profile, product, options);
  }
  return product;
}

void AddSerial(std::string& name, const std::string& serial) {
  if (serial.empty()) return;
  std::string part = "_" + fs::CleanNamePart(serial);
  // Each serial is checked on its own, so a long one is skipped while a later, shorter one may
  // still fit.
  if (name.size() + part.size() <= kMaxNameBytes) name += part;
}

}  // namespace

std::string NewDocId() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 gen(seed());
  // The range 0 to 35 covers the 36 characters of kChars, not its closing NUL.
  std::uniform_int_distribution<int> pick(0, 35);
  std::string id;
  // 8+6+6+6 characters plus three hyphens make 27 in all.
  for (int group : {8, 6, 6, 6}) {
    if (!id.empty()) id += '-';
    for (int i = 0; i < group; ++i) id += kChars[pick(gen)];
  }
  return id;
}

std::string ReportPdfName(const ReportTemplate& t, const ReportCollection& c, const std::vector<int>& systems,
                          const std::string& doc_id) {
  ProductSettings profile = ActiveProfile();
  bool one_page = t.type == kReportDeviceOnePage;
  // Only the first shown system feeds the template fields, but every shown system adds serials
  // below.
  const report_system_struct* first = systems.empty() ? nullptr : c.systems[systems[0]].get();
  ReportNameContext context(first, doc_id);
  SetTemplateDate(0, 0);
  std::string name = ExpandTemplate(one_page ? profile.report_filename_onepage : profile.report_filename, &context);
  // Expansion turns '/' into '\'; the name is one file in the report folder.
  name = fs::CleanNamePart(name);
  // The suffix comes after cleaning and before any serials.
  if (one_page) name += "_ONEPAGE";
  for (int s : systems) {
    const report_system_struct& sys = *c.systems[s];
    AddSerial(name, sys.serial);
    // The system's own serial comes first, then each device's in order; a serial repeated across
    // systems is appended again.
    for (const report_device_struct* d : sys.devices) AddSerial(name, d->serial);
  }
  return name + ".pdf";
}
