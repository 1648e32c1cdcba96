/*
 * Builds a slot's image, text lines and progress line from an optional Chromebook session, falling
 * back to the no-connection image and idle texts when there is none.
 */
#include "monitor/chromebook_slot.h"

// An exact, case-sensitive comparison of the chassis type text.
std::string ChromebookImage(const std::string& chassis_type) {
  if (chassis_type == "Chromebook Tablet") return kImageChromebookTablet;
  if (chassis_type == "Chromebook Convertible") return kImageChromebookConvertible;
  return kImageChromebook;
}

ChromebookSlotShown ShowChromebookSlot(int line1, int line2, const std::optional<ChromebookSession>& session,
                                       const std::string& ip, const std::string& alias) {
  ChromebookSlotShown shown;
  SlotFields fields;
  if (session) {
    fields.model = session->model;
    fields.serial = session->serial;
    fields.asset = session->asset_id;
    fields.status_line1 = session->status;
    // Both status lines take the session's stage.
    fields.status_line2 = session->status;
    shown.image = ChromebookImage(session->chassis_type);
    shown.progress = session->status;
  } else {
    shown.image = kImageNoConnection;
  }
  shown.lines = FieldTexts(line1, line2, kSlotIdle, fields, ip, alias);
  return shown;
}
