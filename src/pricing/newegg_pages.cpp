/*
 * Pulls search-result items and the page count out of NewEgg list-page HTML, and turns product
 * links into addresses on the configured host. ParseNewEggItems cuts the page into one span per
 * "item-container" mark and reads each span's link and price with the helpers here.
 * NewEggPageCount reads the total from the pager text, and NewEggProductAddress checks an item's
 * link before it is fetched.
 */
#include <cmath>

#include "foundation/text_helpers.h"
#include "pricing/market_queries.h"
#include "pricing/market_text.h"

namespace {

constexpr size_t kLinkCapacity = 2048;
constexpr const char* kItemMark = "item-container";
constexpr const char* kLinkMark = "<a href=\"";
constexpr const char* kPriceMark = "$<strong>";

// The current price inside page[from, end): the number after "$<strong>" following
// "price-current", with the cents of a "<sup>" right after its "</strong>".
std::optional<double> ItemPrice(const std::string& page, size_t from, size_t end) {
  const size_t current = FindBetween(page, "price-current", from, end);
  if (current == std::string::npos) return std::nullopt;
  const size_t mark = FindBetween(page, kPriceMark, current, end);
  if (mark == std::string::npos) return std::nullopt;
  const size_t start = mark + std::string(kPriceMark).size();
  const size_t close = FindBetween(page, "</strong>", start, end);
  const size_t stop = close == std::string::npos ? end : close;
  // Only up to 32 characters from the mark to "</strong>" (or to the span's end) are handed to
  // LeadingNumber.
  std::optional<double> price = LeadingNumber(page.substr(start, std::min<size_t>(stop - start, 32)));
  if (!price || close == std::string::npos) return price;
  const std::string cents_mark = "</strong><sup>.";
  // Cents are added only to a whole number, so a price already read with decimals is not raised
  // again; "129</strong><sup>.99" adds the value of "0.99" to 129.
  if (end - close >= cents_mark.size() && page.compare(close, cents_mark.size(), cents_mark) == 0 &&
      std::floor(*price) == *price) {
    const size_t digits = close + cents_mark.size();
    std::optional<double> cents = LeadingNumber("0." + page.substr(digits, std::min<size_t>(end - digits, 2)));
    if (cents) *price += *cents;
  }
  return price;
}

std::string ItemLink(const std::string& page, size_t from, size_t end) {
  const size_t mark = FindBetween(page, kLinkMark, from, end);
  if (mark == std::string::npos) return "";
  const size_t start = mark + std::string(kLinkMark).size();
  const size_t quote = FindBetween(page, "\"", start, end);
  if (quote == std::string::npos) return "";
  return CutField(page.substr(start, quote - start), kLinkCapacity);
}

bool PlainAddressText(const std::string& link) {
  for (char c : link) {
    const auto u = static_cast<unsigned char>(c);
    // Any blank, control or non-ASCII byte, or any of " < > \, refuses the whole link.
    if (u <= ' ' || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  }
  return true;
}

std::string Unescaped(std::string link) {
  for (size_t at = link.find("&amp;"); at != std::string::npos; at = link.find("&amp;", at + 1)) {
    // Keeps the "&" and drops "amp;"; the next search starts just after it, so "&amp;amp;" becomes
    // "&amp;", not "&".
    link.erase(at + 1, 4);
  }
  return link;
}

}  // namespace

int NewEggPageCount(const std::string& page) {
  size_t at = page.find("pagesNum");
  if (at != std::string::npos) at = page.find("Page=1", at);
  if (at != std::string::npos) at = page.find('/', at);
  if (at == std::string::npos) return 0;
  int count = 0;
  size_t i = at + 1;
  for (; i < page.size() && page[i] >= '0' && page[i] <= '9'; ++i) {
    count = std::min(count * 10 + (page[i] - '0'), 100000);
  }
  // The digits must be non-empty and followed by '<': "1/12<" gives 12, while "1/<" or digits
  // running to the page end give 0.
  return i > at + 1 && i < page.size() && page[i] == '<' ? count : 0;
}

std::vector<NewEggItem> ParseNewEggItems(const std::string& page) {
  std::vector<NewEggItem> items;
  const std::string mark = kItemMark;
  for (size_t at = page.find(mark); at != std::string::npos;) {
    // Each span runs to the next mark or the page end, so an item never reads another's link or
    // price; a span with neither still yields an item with an empty link and no price.
    const size_t next = page.find(mark, at + mark.size());
    const size_t end = next == std::string::npos ? page.size() : next;
    items.push_back({ItemLink(page, at, end), ItemPrice(page, at, end)});
    at = next;
  }
  return items;
}

std::string NewEggProductAddress(const std::string& raw_link, const std::string& newegg_host) {
  const std::string link = Unescaped(raw_link);
  if (newegg_host.empty() || link.empty() || !PlainAddressText(link)) return "";
  std::string rest;
  const size_t scheme = link.find("://");
  // Three forms are taken: "//host/path", an http or https address (scheme compared ignoring
  // case), and a root path "/path" joined to the host unchecked; anything else gives "".
  if (link.rfind("//", 0) == 0) {
    rest = link.substr(2);
  } else if (scheme != std::string::npos) {
    const std::string name = LowerCase(link.substr(0, scheme));
    if (name != "http" && name != "https") return "";
    rest = link.substr(scheme + 3);
  } else if (link[0] == '/') {
    return newegg_host + link;
  } else {
    return "";
  }
  const size_t host_end = rest.find_first_of("/?#");
  const std::string host = rest.substr(0, host_end);
  if (LowerCase(host) != LowerCase(newegg_host)) return "";
  const std::string path = host_end == std::string::npos ? "" : rest.substr(host_end);
  // A path starting with '?' or '#' gets a '/' first: "//shop?x" with host "shop" gives
  // newegg_host + "/?x", and a bare "//shop" gives newegg_host + "/".
  return newegg_host + (path.empty() || path[0] != '/' ? "/" + path : path);
}
