// The ERP mode of the settings window as data: erp.ini as opened, the kind shown with its
// fields as typed, and what saving makes of them.
#pragma once

#include <array>
#include <string>

#include "erp/erp_settings.h"

constexpr int kNoErpKind = kErpKindCount - 1;  // "-- NO ERP --"

struct ErpForm {
  ErpFile file;     // as read at opening, with every save since
  int kind = kNoErpKind;
  ErpRecord shown;  // the kind's fields as typed, not yet saved
  bool is_default = false;
  int method_check = 0;
  std::array<int, kScriptStageCount> stages = {};  // the stage list's selection
};

// The record field a window key names ("url", "user", "password", "misc"); nullptr for any other key.
std::string* ErpRecordField(ErpRecord& record, const std::string& key);
const std::string* ErpRecordField(const ErpRecord& record, const std::string& key);

// The form of an opened file: the kind DEFAULT names (no ERP when it names none) is shown.
ErpForm OpenErpForm(const ErpFile& file);
// Shows `kind`: its record as saved, and the box ticked when it is DEFAULT.
void ShowErpKind(ErpForm& form, int kind);
// Saving: the shown fields into the kind's record (a Custom command line gets its
// " <DEVICE_XML>" placeholder once, shown too) and the method check into OVERRIDE. With the
// box ticked the kind becomes DEFAULT and, for Script API, takes the stage list's selection;
// with it clear DEFAULT and the stages stay. True when the box was ticked, that is when the
// working configuration must be derived anew.
bool SaveErpForm(ErpForm& form);
