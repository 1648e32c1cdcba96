#include "pricing/market_queries.h"
#include "pricing/market_text.h"

namespace {

constexpr size_t kCategoryCapacity = 32;
constexpr size_t kListingTypeCapacity = 32;

// The scalar of member `key` inside text[from, end), "" when there is none.
std::string MemberText(const std::string& text, const std::string& key, size_t from, size_t end) {
  const size_t at = JsonMemberValue(text, key, from, end);
  if (at == std::string::npos) return "";
  return JsonScalarAt(text, at, end).value_or("");
}

// The span of member `key`'s value inside text[from, end); false when there is none. With
// `open_ended`, a value cut off by the end of the span runs to that end.
bool MemberSpan(const std::string& text, const std::string& key, size_t& from, size_t& end, bool open_ended = false) {
  const size_t at = JsonMemberValue(text, key, from, end);
  if (at == std::string::npos) return false;
  const size_t value_end = JsonValueEnd(text, at, end);
  if (value_end == std::string::npos && !open_ended) return false;
  from = at;
  if (value_end != std::string::npos) end = value_end;
  return true;
}

EbayItem ReadItem(const std::string& text, size_t from, size_t end) {
  EbayItem item;
  item.category = CutField(MemberText(text, "categoryId", from, end), kCategoryCapacity);
  size_t price_from = from, price_end = end;
  if (MemberSpan(text, "currentPrice", price_from, price_end)) {
    item.price = LeadingNumber(MemberText(text, "__value__", price_from, price_end)).value_or(0);
  }
  size_t listing_from = from, listing_end = end;
  if (MemberSpan(text, "listingInfo", listing_from, listing_end)) {
    item.listing_type = CutField(MemberText(text, "listingType", listing_from, listing_end), kListingTypeCapacity);
  }
  return item;
}

}  // namespace

std::vector<EbayItem> ParseEbayItems(const std::string& json) {
  std::vector<EbayItem> items;
  size_t from = 0, end = json.size();
  if (!MemberSpan(json, "searchResult", from, end, true) || !MemberSpan(json, "item", from, end, true)) return items;
  if (json[from] != '[' && json[from] != '{') return items;
  // The items one after the other, whatever "@count" says; one cut off by the end is left out.
  for (size_t pos = json[from] == '[' ? from + 1 : from; pos < end;) {
    const char c = json[pos];
    if (c == '{' || c == '"') {
      const size_t value_end = JsonValueEnd(json, pos, end);
      if (value_end == std::string::npos) break;
      if (c == '{') items.push_back(ReadItem(json, pos, value_end));
      pos = value_end;
    } else if (c == ']') {
      break;
    } else {
      ++pos;
    }
  }
  return items;
}
