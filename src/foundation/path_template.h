// Path templates: folder and file names written with placeholders in angle brackets
// ("logs\<YEAR>\<MONTH_STR>", "<YEARMON>_<DOCID>"), expanded against the template date,
// the server's settings and the record being processed.
#pragma once

#include <cstddef>
#include <string>

// The record values a template can name. The caller that processes a system or report
// fills a context before it expands; without one these placeholders are empty.
enum class TemplateField {
  kDocId,          // DOCID
  kDocId1,         // DOCID1
  kDocId2,         // DOCID2
  kErasureResult,  // ERASURE_RESULT, ESTATUS (ESTATUS_SHORT is its first character)
  kOperator,       // OPERATOR: the logged-in operator
  kAssetId,        // ASSET_ID
  kSystemId,       // SYSID
  kChassis,        // CHASSIS
  kChassis2,       // CHASSIS2
  kDriveSerial,    // DRIVESN
  kSystemSerial,   // SYSSN
  kSystemModel,    // SYSMODEL
  kSystemMaker,    // SYSMFG
  kUserField,      // USERFIELD1 to USERFIELD8 (number 1 to 8)
  kPrompt,         // the client profile's prompts 5 to 8 (number 5 to 8)
};

class TemplateContext {
 public:
  virtual ~TemplateContext() = default;
  // The raw value of `field` (`number` only for kUserField and kPrompt); "" when unknown.
  virtual std::string Value(TemplateField field, int number) const = 0;
};

// Capacity of the place an expansion is written to, terminator included.
constexpr size_t kTemplateCapacity = 512;

// Expands `text`. Each value is cleaned for a path (file-name filter, at most 511
// characters); values from the record, the environment or a file can never leave their
// folder (".." components become "__", leading separators are dropped). Unless `text`
// contains "http", '/' becomes '\'. The result is cut to `capacity` - 1 characters.
std::string ExpandTemplate(const std::string& text, const TemplateContext* context = nullptr,
                           size_t capacity = kTemplateCapacity);

// The English name of `month` (1 to 12), as <MONTH_STR> writes it.
const char* MonthName(int month);

// Sets the template date from the local date now plus the offsets (calendar carrying).
// Date placeholders keep this date until the next call.
void SetTemplateDate(int month_offset, int day_offset);
