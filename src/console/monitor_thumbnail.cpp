#include "console/monitor_thumbnail.h"

#include "console/console_replies.h"
#include "monitor/monitor_view.h"
#include "netboot/net_text.h"

HttpResponse MonitorThumbnailReply(const std::string& ip) {
  // Only the plain dotted form names a slot: "010.0.0.1" would be a second name for one.
  auto octets = ParseIpv4(ip);
  if (!octets || Ipv4Text(*octets) != ip) return JsonError(400, "bad IP address");
  std::string type;
  std::shared_ptr<const std::string> picture = MonitorThumbnail(ip, type);
  if (!picture) return JsonError(404, "no picture");
  HttpResponse r;
  r.content_type = type;
  r.shared_body = std::move(picture);
  // The page asks again with a new version in the address when the picture changed.
  r.headers.emplace_back("Cache-Control", "private, max-age=3600");
  return r;
}
