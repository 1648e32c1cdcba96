/*
 * Turns script operands into text and writes script assignments. An operand with a single quote is
 * a literal. Otherwise its trimmed name is looked up in order: among the predefined names, which
 * read the device, its first drive or the working ERP settings; then among the run's variables;
 * then among the device's user fields. A name found nowhere stands for itself. SetScriptTarget
 * writes in the same order, a variable before a user field of the same name.
 */
#include "erp/script_values.h"

#include "chromebook/end_of_run.h"
#include "chromebook/run_context.h"
#include "erp/erp_settings.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "profiles/product_store.h"
#include "reports/report_generation.h"
#include "reports/report_records.h"

namespace {

// The enum order is the index into kPredefinedNames, so both must list the names in the same
// order.
enum Predefined {
  kSystemMfg,
  kSystemModel,
  kSystemSn,
  kSystemAssetId,
  kSystemXml,
  kDriveMfg,
  kDriveModel,
  kDriveSn,
  kDriveType,
  kDriveCapacity,
  kDriveErasureResults,
  kDriveErasureMethod,
  kDriveErasureDate,
  kDriveXml,
  kErpUrl,
  kErpUser,
  kErpPassword,
  kErpXml,
  kErpAssetId,
  kErpStage,
  kUserValue,
  kPredefinedCount,
};

// The trailing null ends the list for callers of ScriptPredefinedNames.
const char* const kPredefinedNames[kPredefinedCount + 1] = {"SYSTEM_MFG",
                                                            "SYSTEM_MODEL",
                                                            "SYSTEM_SN#",
                                                            "SYSTEM_ASSET_ID",
                                                            "SYSTEM_XML",
                                                            "DRIVE_MFG",
                                                            "DRIVE_MODEL",
                                                            "DRIVE_SN#",
                                                            "DRIVE_TYPE",
                                                            "DRIVE_CAPACITY",
                                                            "DRIVE_ERASURE_RESULTS",
                                                            "DRIVE_ERASURE_METHOD",
                                                            "DRIVE_ERASURE_DATE",
                                                            "DRIVE_XML",
                                                            "ERP_URL",
                                                            "ERP_USER",
                                                            "ERP_PASSWORD",
                                                            "ERP_XML",
                                                            "ERP_ASSET_ID",
                                                            "ERP_STAGE",
                                                            "USER_VALUE",
                                                            nullptr};

// The file the Chromebook run writes and queues for the ERP, so a script hands on that one.
std::string SystemXmlPath(const report_system_struct& sys) { return ChromebookMakorFilePath(sys, CurrentRunContext()); }

std::string DriveXmlPath(const report_device_struct& drive) {
  // Named after the drive serial, passed through fs::CleanNamePart, with ".xml", in the configured
  // report folder.
  return ReportFolder(GetProductSettings()->report_folder) + "/" + fs::CleanNamePart(drive.serial) + ".xml";
}

// The device's value of a predefined name; test runs (no system) give "".
std::string DeviceValue(const ScriptRun& run, int which) {
  const report_system_struct* sys = run.device.system;
  if (sys == nullptr) return {};
  // Only the system's first drive is read.
  const report_device_struct* drive = sys->devices.empty() ? nullptr : sys->devices.front();
  switch (which) {
    case kSystemMfg:
      return sys->manufacturer;
    case kSystemModel:
      return sys->product_name;
    case kSystemSn:
      return sys->serial_number;
    case kSystemAssetId:
      return sys->asset_id;
    case kSystemXml:
      return SystemXmlPath(*sys);
    case kDriveErasureMethod:
      // The same fixed text for every device with a system record, whether or not it has a drive.
      return "Chromebook Power Wash";
    default:
      break;
  }
  // A system without drives gives "" for every drive name.
  if (drive == nullptr) return {};
  switch (which) {
    case kDriveMfg:
      return drive->manufacturer;
    case kDriveModel:
      return drive->model;
    case kDriveSn:
      return drive->serial;
    case kDriveType:
      return drive->device_type;
    case kDriveCapacity:
      return drive->capacity;
    case kDriveErasureResults:
      return drive->result_text;
    case kDriveErasureDate:
      return drive->end_date;
    case kDriveXml:
      return DriveXmlPath(*drive);
    default:
      return {};
  }
}

std::string PredefinedValue(const ScriptRun& run, int which) {
  switch (which) {
    case kErpUrl:
      return GetErpWorking()->http_url;
    case kErpUser:
      return GetErpWorking()->http_user;
    case kErpPassword:
      return GetErpWorking()->http_password;
    case kErpXml:
      return run.device.erp_xml;
    case kErpAssetId:
      return run.device.erp_asset_id;
    case kErpStage:
      // The stage as a decimal number: 3 gives "3".
      return std::to_string(run.device.stage);
    case kUserValue:
      // USER_VALUE always reads as "", and since predefined names are looked up first, a variable
      // of that name cannot be read back.
      return {};
    default:
      return DeviceValue(run, which);
  }
}

UserField* FindUserField(ScriptRun& run, const std::string& name) {
  if (run.device.system == nullptr) return nullptr;
  for (UserField& f : run.device.system->user_fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace

const char* const* ScriptPredefinedNames() { return kPredefinedNames; }

std::string CutScriptText(std::string text, size_t length) {
  // Counts bytes: "abcdef" cut to 4 gives "abcd"; a shorter text is returned unchanged.
  if (text.size() > length) text.resize(length);
  return text;
}

// Any quote anywhere makes a literal, even without a closing one.
bool IsScriptLiteral(const std::string& operand) { return operand.find('\'') != std::string::npos; }

std::string ScriptOperandText(const std::string& operand) {
  size_t open = operand.find('\'');
  if (open == std::string::npos) return TrimmedText(operand);
  size_t close = operand.find('\'', open + 1);
  // "'abc" with no closing quote gives "abc"; "x 'a' y" gives "a", dropping the text around the
  // quotes.
  std::string literal = operand.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  if (literal.size() > kMaxScriptValue) literal.resize(kMaxScriptValue);
  return literal;
}

std::string ResolveScriptValue(ScriptRun& run, const std::string& operand) {
  std::string name = ScriptOperandText(operand);
  // A literal is never looked up, so "'SYSTEM_SN#'" gives that text itself.
  if (IsScriptLiteral(operand)) return name;
  for (int i = 0; i < kPredefinedCount; ++i) {
    if (name == kPredefinedNames[i]) return PredefinedValue(run, i);
  }
  // A variable shadows a user field of the same name, but a predefined name shadows both.
  if (const ScriptVariable* v = run.FindVariable(name)) return v->value;
  if (const UserField* f = FindUserField(run, name)) return f->value;
  return name;
}

bool SetScriptTarget(ScriptRun& run, const std::string& target, const std::string& value) {
  if (ScriptVariable* v = run.FindVariable(target)) {
    v->value = value;
    run.DebugF("  - Set %s to %s\n", target.c_str(), value.c_str());
    return true;
  }
  // A user field is reached only when no variable has the name, and only when there is a system
  // record.
  if (UserField* f = FindUserField(run, target)) {
    f->value = value;
    run.DebugF("  - Set Userfield %s to %s\n", target.c_str(), value.c_str());
    return true;
  }
  run.DebugF("  - Set %s to %s -> %s not found\n", target.c_str(), value.c_str(), target.c_str());
  return false;
}
