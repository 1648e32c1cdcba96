#include "updates/register_updates.h"

#include <algorithm>

#include "foundation/parts.h"
#include "updates/notice_check.h"
#include "updates/updates_settings.h"
#include "updates/updates_window.h"

void RegisterUpdates(Parts& parts) {
  parts.load_updates_settings = [] { LoadUpdatesSettings(); };
  parts.check_notice_file = [] { return CheckNoticeFile(); };
  // A window that recommends nothing is closed again at once.
  parts.open_updates_window = [] {
    if (OpenUpdatesWindow() == 0) CloseUpdatesWindow();
  };
  parts.start_notice_thread = [] { StartNoticeThread(); };
  Service* notice = &NoticeThreadService();
  if (std::find(parts.services.begin(), parts.services.end(), notice) == parts.services.end()) {
    parts.services.push_back(notice);
  }
}
