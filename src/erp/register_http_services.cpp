#include "database/deferred_queue.h"
#include "erp/http_services.h"
#include "erp/register_erp.h"

void RegisterHttpServices() {
  // An eBay listing travels the same HTTP POST path as any other item.
  auto post = [](const DeferredEntry& entry) { return ERP_Process_HTTP_POST_Request(entry.data, entry.source); };
  GetDeferredWork().http_post = post;
  GetDeferredWork().ebay_upload = post;
}
