#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pricing/market_queries.h"
#include "pricing/market_text.h"

namespace {

// A value fit for a quoted pricing-file value: control characters become blanks, double
// quotes single ones.
std::string FileText(std::string value) {
  for (char& c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
    if (c == '"') c = '\'';
  }
  return value;
}

// The scalar of the "Value" member of the first object to close in page[from, end) (up to
// the end of the object or array `from` lies in) that holds a string beginning with `name`
// (the quoted name, or its opening part for a prefix) besides that value:
// {"Key":"WLAN","Value":"Intel AX201"}. Only an object's own members count, so a pair
// without a value never lends one from its neighbours. One pass over the text.
std::string PairValue(const std::string& page, const std::string& name, size_t from, size_t end) {
  struct Open {
    size_t at;
    size_t value_at = std::string::npos;  // where its own "Value" member's value starts
    bool named = false;
  };
  std::vector<Open> open;
  end = std::min(end, page.size());
  for (size_t i = from; i < end; ++i) {
    const char c = page[i];
    if (c == '"') {
      const size_t string_end = JsonStringEnd(page, i, end);
      if (string_end == std::string::npos) break;
      if (!open.empty() && page[open.back().at] == '{') {
        Open& object = open.back();
        if (object.value_at == std::string::npos) object.value_at = JsonMemberAt(page, "Value", i, end);
        if (i != object.value_at && page.compare(i, name.size(), name) == 0) object.named = true;
      }
      i = string_end - 1;
    } else if (c == '{' || c == '[') {
      open.push_back({i});
    } else if (c == '}' || c == ']') {
      if (open.empty()) break;
      const Open object = open.back();
      open.pop_back();
      if (c == '}' && page[object.at] == '{' && object.named && object.value_at != std::string::npos) {
        return JsonScalarAt(page, object.value_at, i + 1).value_or("");
      }
    }
  }
  return "";
}

// The detail `name` of the data that begins at `crumbs`.
std::string DetailValue(const std::string& page, const std::string& name, size_t crumbs) {
  return PairValue(page, "\"" + name + "\"", crumbs, page.size());
}

// Member `key` of the "@context" block (from that member to the block's end): its text, or
// the "value" of an object. "" when the block is not closed.
std::string ContextValue(const std::string& page, const std::string& key) {
  const size_t context = page.find("\"@context\"");
  if (context == std::string::npos) return "";
  const size_t block_end = JsonWalkStrings(page, context, page.size(), [](size_t, size_t) { return false; });
  if (block_end == std::string::npos) return "";
  size_t at = JsonMemberValue(page, key, context, block_end);
  if (at == std::string::npos) return "";
  if (page[at] == '{') {
    const size_t end = JsonValueEnd(page, at, block_end);
    if (end == std::string::npos) return "";
    at = JsonMemberValue(page, "value", at, end);
    if (at == std::string::npos) return "";
  }
  return JsonScalarAt(page, at, block_end).value_or("");
}

std::string Number(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%2.2lf", value);
  return text;
}

// "W x D x H" of the dimensions group written width, height, depth: the value of the
// group's first pair whose name begins with "Dimensions" ("Dimensions (W x D x H)").
std::string GroupDimensions(const std::string& page, size_t crumbs) {
  const std::string group_mark = "\"GroupName\":\"Dimensions";
  size_t group = std::string::npos;
  JsonWalkStrings(page, crumbs, page.size(), [&](size_t at, size_t object) {
    if (object == std::string::npos || page.compare(at, group_mark.size(), group_mark) != 0) return false;
    group = object;
    return true;
  });
  if (group == std::string::npos) return "";
  const size_t group_end = JsonValueEnd(page, group, page.size());
  if (group_end == std::string::npos) return "";
  // From inside the group its own "GroupName" is no pair of it.
  const std::string value = PairValue(page, "\"Dimensions", group + 1, group_end);
  std::optional<double> numbers[3];
  size_t start = 0;
  for (std::optional<double>& number : numbers) {
    if (start > value.size()) return "";
    const size_t cross = value.find_first_of("xX", start);
    number = LeadingNumber(value.substr(start, cross == std::string::npos ? std::string::npos : cross - start));
    if (!number) return "";
    start = cross == std::string::npos ? value.size() + 1 : cross + 1;
  }
  return Number(*numbers[0]) + " x " + Number(*numbers[2]) + " x " + Number(*numbers[1]);
}

std::string ContextDimensions(const std::string& page) {
  const std::optional<double> width = LeadingNumber(ContextValue(page, "width"));
  const std::optional<double> height = LeadingNumber(ContextValue(page, "height"));
  if (!width || !height) return "";
  std::string text = Number(*width) + " x " + Number(*height);
  const std::optional<double> depth = LeadingNumber(ContextValue(page, "depth"));
  if (depth && *depth != 0) text += " x " + Number(*depth);
  return text;
}

// "15.6&quot; FHD" is "15.6 inch".
std::string ScreenSize(std::string value) {
  const size_t quote = std::min(value.find("&quot;"), value.find('"'));
  if (quote != std::string::npos) value = value.substr(0, quote) + " inch";
  return value;
}

}  // namespace

std::optional<ModelDetails> ParseProductDetails(const std::string& page) {
  const size_t crumbs = page.find("\"Breadcrumbs\"");
  if (crumbs == std::string::npos) return std::nullopt;
  ModelDetails details;
  details.battery_life = CutField(FileText(DetailValue(page, "Battery Life", crumbs)), kBatteryLifeCapacity);
  std::string weight = DetailValue(page, "Weight", crumbs);
  if (weight.empty()) weight = ContextValue(page, "weight");
  details.weight = CutField(FileText(weight), kWeightCapacity);
  details.display_type = CutField(FileText(DetailValue(page, "Display Type", crumbs)), kDisplayTypeCapacity);
  std::string resolution = DetailValue(page, "Resolution", crumbs);
  if (resolution.empty()) resolution = DetailValue(page, "Recommended Resolution", crumbs);
  details.resolution = CutField(FileText(resolution), kResolutionCapacity);
  details.wlan = CutField(FileText(DetailValue(page, "WLAN", crumbs)), kWlanCapacity);
  details.connectors = CutField(FileText(DetailValue(page, "Connectors", crumbs)), kConnectorsCapacity);
  details.screen_size = CutField(FileText(ScreenSize(DetailValue(page, "Screen Size", crumbs))), kScreenSizeCapacity);
  std::string dimensions = GroupDimensions(page, crumbs);
  if (dimensions.empty()) dimensions = ContextDimensions(page);
  details.dimensions = CutField(dimensions, kDimensionsCapacity);
  const bool found = !(details.battery_life.empty() && details.weight.empty() && details.display_type.empty() &&
                       details.resolution.empty() && details.wlan.empty() && details.connectors.empty() &&
                       details.screen_size.empty() && details.dimensions.empty());
  return found ? std::optional<ModelDetails>(details) : std::nullopt;
}
