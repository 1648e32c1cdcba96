// The earlier result of a serial number: the system XML a finished run left in the log folder.
#include <cstdlib>
#include <optional>

#include "chromebook/post_parser.h"
#include "chromebook/run_result.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "reports/system_xml.h"

// Compares the trimmed, lower-cased serial. Empty, listed or single-character serials such as
// "0000000" count as placeholders; s[0] is read only after the empty check.
bool IsPlaceholderSerial(const std::string& serial) {
  std::string s = LowerCase(TrimWhiteSpace(serial));
  if (s.empty()) return true;
  for (const char* placeholder : {"not specified", "to be filled by o.e.m.", "default string", "none", "n/a",
                                  "unknown", "system serial number", "serial", "0123456789", "123456789"}) {
    if (s == placeholder) return true;
  }
  return s.find_first_not_of(s[0]) == std::string::npos;
}

std::string SystemXmlPath(const std::string& serial, const RunContext& ctx) {
  return ctx.log_folder + "/sysinfo_" + SafeFileName(serial) + ".xml";
}

// Requires a non-empty Run_Result. Any value other than exactly "Passed!" counts as failed, and
// atoi gives reason 0 when Failure_Reason is missing.
std::optional<PreviousRun> FindPreviousRun(const std::string& serial, const RunContext& ctx) {
  if (IsPlaceholderSerial(serial)) return std::nullopt;
  std::string xml;
  if (!fs::ReadText(fs::Resolve(SystemXmlPath(serial, ctx)), xml)) return std::nullopt;
  std::string result = TagValue(xml, "<Run_Result>", 32);
  if (result.empty()) return std::nullopt;
  PreviousRun run;
  run.failed = result != "Passed!";
  run.failure_reason = std::atoi(TagValue(xml, "<Failure_Reason>", 16).c_str());
  run.failure_text = TagValue(xml, "<Failure_Text>", 64);
  run.duration = TagValue(xml, "<Run_Duration>", 16);
  return run;
}
