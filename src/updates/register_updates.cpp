#include "updates/register_updates.h"

#include "foundation/parts.h"
#include "updates/notice_check.h"
#include "updates/updates_settings.h"
#include "updates/updates_window.h"

void RegisterUpdates(Parts& parts) {
  parts.load_updates_settings = [] { LoadUpdatesSettings(); };
  parts.check_notice_file = [] { return CheckNoticeFile(); };
  // A freshly checked window that recommends nothing is closed again at once; one whose
  // worker was busy (-1: the operator's own check or downloads) is left alone.
  parts.open_updates_window = [] {
    if (OpenUpdatesWindow() == 0) CloseUpdatesWindow();
  };
  parts.start_notice_thread = [] { StartNoticeThread(); };
  AddService(parts, NoticeThreadService());
  AddService(parts, UpdatesWindowService());
}
