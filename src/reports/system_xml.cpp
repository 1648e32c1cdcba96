/*
 * Reads a system's XML document back into a report_system_struct and a TestingStatus using text
 * searches rather than an XML parser. Block finds the content range of a named element,
 * NextElement walks the child elements inside such a range, and TagValue reads the text that
 * follows one tag, so each reader works inside the range its enclosing block gave it.
 * ReadSystemXml fills the identity, display, pricing and component fields, and LoadTestingStatus
 * fills the grades, condition entries, pictures and per-test results. Copied values are trimmed
 * and cut to fixed widths, and lists are bounded by maximum counts.
 */
#include "reports/system_xml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/log.h"
#include "reports/component_types.h"
#include "reports/log_scan.h"

namespace {

// kCopyArea caps the raw text any single value copy looks at. TagValue takes at most kCopyArea - 1
// characters, and Content's width never exceeds kCopyArea.
constexpr size_t kCopyArea = 512;
// Only the first 16 one-line memory entries of a document are split into size, speed, maker, model
// and serial. Later ones keep just their description.
constexpr int kMaxSplitMemoryLines = 16;

bool Contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

// The content range of the first <name>...</name> starting in [from, to).
bool Block(const std::string& text, const std::string& name, size_t& begin, size_t& end,
           size_t from = 0, size_t to = std::string::npos) {
  // The open tag must start inside [from, to). The close tag is then searched after it and clipped
  // to to, and a missing close runs the range to the end. For example, "<A>x</A>" with name "A"
  // gives begin 3 and end 4.
  size_t open = FindIn(text, "<" + name + ">", from, to);
  if (open == std::string::npos) return false;
  begin = open + name.size() + 2;
  size_t close = text.find("</" + name + ">", begin);
  end = close == std::string::npos ? text.size() : close;
  if (to != std::string::npos) end = std::min(end, to);
  return true;
}

struct Element {
  std::string tag;
  size_t begin = 0, end = 0;  // content
};

// The next element starting at or after `pos` and before `to`; pos moves past it.
bool NextElement(const std::string& text, size_t& pos, size_t to, Element& e) {
  // Closing tags, "<?" declarations and "<!" comments are stepped over, and the first other tag
  // becomes the element.
  for (;;) {
    size_t open = text.find('<', pos);
    if (open == std::string::npos || open >= to) return false;
    size_t close = text.find('>', open);
    if (close == std::string::npos || close >= to) return false;
    if (open + 1 < text.size() && (text[open + 1] == '/' || text[open + 1] == '?' ||
                                   text[open + 1] == '!')) {
      pos = close + 1;
      continue;
    }
    // The tag is the whole text between < and >, attributes included, and the end tag is searched
    // for under that exact text.
    e.tag = text.substr(open + 1, close - open - 1);
    e.begin = close + 1;
    size_t end_tag = text.find("</" + e.tag + ">", e.begin);
    // Without an end tag inside the range, the content stops at the LineEnd of its start (or at
    // to), and the walk resumes from there.
    if (end_tag == std::string::npos || end_tag > to) {
      e.end = std::min(LineEnd(text, e.begin), to);
      pos = e.end;
    } else {
      e.end = end_tag;
      // pos skips "</", the tag and ">". For tag "CPU" with its end tag at 100, the walk resumes
      // at 106.
      pos = end_tag + e.tag.size() + 3;
    }
    return true;
  }
}

std::string Content(const std::string& text, const Element& e, size_t width) {
  return KeepWidth(TrimBlanks(text.substr(e.begin, e.end - e.begin)), std::min(width, kCopyArea));
}

std::string Sub(const std::string& text, const Element& e, const char* tag, size_t width) {
  return TagValue(text, tag, width, e.begin, e.end);
}

// Any laptop word in the chassis text, such as "Convertible", gives Laptop. Otherwise the result
// is Server if that word appears and Desktop if not, so an empty chassis is Desktop. The matches
// are case-sensitive.
std::string FallbackChassis(const std::string& chassis) {
  for (const char* laptop : {"Laptop", "Macbook", "iMac", "Lunch-Box", "All-In-One", "Tablet",
                             "Convertible", "Detachable", "Portable"}) {
    if (Contains(chassis, laptop)) return "Laptop";
  }
  return Contains(chassis, "Server") ? "Server" : "Desktop";
}

void ReadPrices(const std::string& xml, const char* block, double& high, double& low,
                double& average, double& auction) {
  size_t b, e;
  // A missing pricing block leaves the four prices untouched rather than zeroing them.
  if (!Block(xml, block, b, e)) return;
  high = ParseDouble(TagValue(xml, "<Price_High>", 32, b, e));
  low = ParseDouble(TagValue(xml, "<Price_Low>", 32, b, e));
  average = ParseDouble(TagValue(xml, "<Price_Average>", 32, b, e));
  auction = ParseDouble(TagValue(xml, "<Price_Auction>", 32, b, e));
}

void ReadImaging(const std::string& xml, report_system_struct& sys) {
  size_t b, e;
  if (!Block(xml, "Imaging", b, e)) return;
  Element el;
  size_t pos = b;
  // The first child of Imaging is taken as the image file and the second as the script, whatever
  // their tag names.
  if (NextElement(xml, pos, e, el)) sys.image_file = Content(xml, el, 128);
  if (NextElement(xml, pos, e, el)) sys.image_script = Content(xml, el, 128);
}

void ReadUserFields(const std::string& xml, report_system_struct& sys) {
  int count = ParseInt(TagValue(xml, "<UserFieldCount>", 16));
  // The count is clamped to 0..kMaxDeviceUserFields, and each index reads its Type, Name and value
  // tags.
  count = std::clamp(count, 0, kMaxDeviceUserFields);
  for (int i = 0; i < count; ++i) {
    UserField f;
    std::string type = TagValue(xml, FormatText("<UserField%d_Type>", i), 16);
    // Type is read as hexadecimal: "1F" gives 31 and "10" gives 16. An absent type keeps f.type's
    // default.
    if (!type.empty()) f.type = static_cast<uint32_t>(std::strtoul(type.c_str(), nullptr, 16));
    f.name = TagValue(xml, FormatText("<UserField%d_Name>", i), 104);
    f.value = TagValue(xml, FormatText("<UserField%d>", i), 160);
    sys.user_fields.push_back(f);
  }
  // user_field_count is the clamped count, even when some of those fields were absent and were
  // pushed empty.
  sys.user_field_count = count;
}

// "size (speed) manufacturer model [SN serial]"
void SplitMemoryLine(const std::string& line, Component& c) {
  size_t open = line.find('('), close = line.find(')');
  // A line without a "(" followed later by a ")" leaves the component unchanged. "8GB (2400)
  // Samsung M471A SN 12AB" gives size 8GB, speed 2400, serial 12AB and model M471A.
  if (open == std::string::npos || close == std::string::npos || close < open) return;
  c.size = KeepWidth(TrimBlanks(line.substr(0, open)), 64);
  c.speed = KeepWidth(TrimBlanks(line.substr(open + 1, close - open - 1)), 64);
  std::string rest = line.substr(close + 1);
  size_t sn = rest.find(" SN ");
  if (sn != std::string::npos) {
    c.serial = KeepWidth(TrimBlanks(rest.substr(sn + 4)), 64);
    rest.resize(sn);
  }
  c.manufacturer = KeepWidth(WordAt(rest, 0), 64);
  std::string model = TrimBlanks(rest);
  size_t blank = model.find(' ');
  // The model is everything after the first blank of the trimmed rest, so a one-word rest gives an
  // empty model.
  c.model = KeepWidth(blank == std::string::npos ? "" : TrimBlanks(model.substr(blank)), 128);
}

void ReadOneLine(const std::string& xml, const Element& e, Component& c,
                 report_system_struct& sys, int& memory_lines) {
  std::string text = Content(xml, e, kCopyArea);
  c.quantity = 1;
  // A quantity prefix counts only when '@' lies within the first five characters. "2 @ 8GB" takes
  // its quantity from the text before '@' and its description from after "@ ", while "Intel @
  // 2.4GHz" keeps quantity 1.
  size_t at = text.find('@');
  if (at != std::string::npos && at < 5) {
    // The parsed quantity is clamped to 0..255 before narrowing to uint8_t, so "300" becomes 255
    // instead of wrapping.
    c.quantity = static_cast<uint8_t>(std::clamp(ParseInt(text.substr(0, at)), 0, 255));
    size_t desc = text.find("@ ");
    text = desc == std::string::npos ? text.substr(at + 1) : text.substr(desc + 2);
  }
  c.description = KeepWidth(text, 128);
  // Type 29 lines also add a Battery: its model is word 0, and after the first ')' the health is
  // word 0 and the grade is word 3. Type 2 lines are split only while the memory_lines budget
  // lasts.
  if (c.type == 29) {
    Battery b;
    b.model = KeepWidth(WordAt(text, 0), 64);
    size_t close = text.find(')');
    if (close != std::string::npos) {
      std::string rest = text.substr(close + 1);
      b.health = ParseInt(WordAt(rest, 0));
      b.grade = KeepWidth(WordAt(rest, 3), 16);
    }
    sys.batteries.push_back(b);
  } else if (c.type == 2 && memory_lines < kMaxSplitMemoryLines) {
    ++memory_lines;
    SplitMemoryLine(text, c);
  }
}

void ReadStructured(const std::string& xml, const Element& e, Component& c,
                    report_system_struct& sys, const SystemXmlOptions& options,
                    int& memory_lines) {
  // Structured entries read their child tags by type. Types other than 1, 2, 29 and 40 go to the
  // generic <Component> form or to the one-line reader.
  switch (c.type) {
    case 1:
      c.manufacturer = Sub(xml, e, "<Manufacturer>", 64);
      c.model = Sub(xml, e, "<Model>", 128);
      c.serial = Sub(xml, e, "<SerialNumber>", 64);
      c.speed = Sub(xml, e, "<Speed>", 64);
      c.cores = Sub(xml, e, "<Cores>", 32);
      c.type_text = Sub(xml, e, "<Type>", 64);
      c.quantity = static_cast<uint8_t>(std::clamp(ParseInt(Sub(xml, e, "<Qty>", 8)), 0, 255));
      c.description = KeepWidth(c.model, 128);
      return;
    case 2:
      c.quantity = static_cast<uint8_t>(std::clamp(ParseInt(Sub(xml, e, "<Qty>", 8)), 0, 255));
      c.manufacturer = Sub(xml, e, "<Manufacturer>", 64);
      c.model = Sub(xml, e, "<Model>", 128);
      c.serial = Sub(xml, e, "<SerialNumber>", 64);
      c.speed = Sub(xml, e, "<Speed>", 64);
      c.size = Sub(xml, e, "<Size>", 64);
      c.type_text = Sub(xml, e, "<Type>", 64);
      c.form_factor = Sub(xml, e, "<FormFactor>", 64);
      // For memory, the ErrorCorrection text is stored in the cores field.
      c.cores = Sub(xml, e, "<ErrorCorrection>", 32);
      // The description is rebuilt in the one-line form SplitMemoryLine reads, for example "8GB
      // (2400 MHz) Samsung M471A". It ends in " SN <serial>" only when memory_serial_numbers is
      // set.
      c.description = FormatText("%s (%s MHz) %s %s", c.size.c_str(), c.speed.c_str(),
                                 c.manufacturer.c_str(), c.model.c_str());
      if (options.memory_serial_numbers) c.description += " SN " + c.serial;
      c.description = KeepWidth(c.description, 128);
      return;
    case 29: {
      Battery b;
      b.manufacturer = Sub(xml, e, "<Manufacturer>", 64);
      b.model = Sub(xml, e, "<Model>", 64);
      b.serial = Sub(xml, e, "<SerialNumber>", 64);
      b.chemistry = Sub(xml, e, "<Chemistry>", 12);
      b.build_date = Sub(xml, e, "<BuildDate>", 16);
      b.capacity = ParseInt(Sub(xml, e, "<Capacity>", 16));
      b.max_charge = ParseInt(Sub(xml, e, "<MaxCharge>", 16));
      b.health = ParseInt(Sub(xml, e, "<Health>", 16));
      b.grade = Sub(xml, e, "<Grade>", 16);
      b.discharge_result = Sub(xml, e, "<DischargeResult>", 16);
      b.discharge_percent = Sub(xml, e, "<DischargePercent>", 16);
      b.discharge_time = Sub(xml, e, "<DischargeTime>", 16);
      c.quantity = 1;
      c.manufacturer = b.manufacturer;
      c.model = b.model;
      c.serial = b.serial;
      // Capacity, max charge, health and grade go into the description, for example "<maker>
      // <model> ( 5000 / 4500) 90 pcnt A".
      c.description = KeepWidth(FormatText("%s %s ( %d / %d) %d pcnt %s", b.manufacturer.c_str(),
                                           b.model.c_str(), b.capacity, b.max_charge, b.health,
                                           b.grade.c_str()),
                                128);
      sys.batteries.push_back(b);
      return;
    }
    case 40:
      c.quantity = 1;
      c.manufacturer = Sub(xml, e, "<Manufacturer>", 64);
      c.model = Sub(xml, e, "<Model>", 128);
      c.description = Sub(xml, e, "<Description>", 128);
      // ReadSystemXml reads <Optical> before the components, so only the first type-40 entry fills
      // sys.optical, and only when that tag was empty.
      if (sys.optical.empty()) {
        sys.optical = KeepWidth(FormatText("%s %s (%s)", c.manufacturer.c_str(), c.model.c_str(),
                                           c.description.c_str()),
                                64);
      }
      return;
    default:
      break;
  }
  // A <Component> element states its own type in <Type>, which replaces the tag-based code
  // ReadComponents set.
  if (e.tag == "Component") {
    c.quantity = 1;
    c.type = static_cast<uint8_t>(ComponentCodeByElementName(Sub(xml, e, "<Type>", 64)));
    c.manufacturer = Sub(xml, e, "<Manufacturer>", 64);
    c.model = Sub(xml, e, "<Model>", 128);
    c.serial = Sub(xml, e, "<SerialNumber>", 64);
    c.description = KeepWidth(c.model, 128);
    return;
  }
  ReadOneLine(xml, e, c, sys, memory_lines);
}

void ReadComponents(const std::string& xml, report_system_struct& sys,
                    const SystemXmlOptions& options) {
  size_t b, e;
  // Other_Devices is preferred, and Devices is read only when Other_Devices is absent.
  if (!Block(xml, "Other_Devices", b, e) && !Block(xml, "Devices", b, e)) return;
  size_t pos = b;
  Element el;
  bool structured = false;
  bool first = true;
  int memory_lines = 0;
  // Reading stops at kMaxComponents, and components already held in sys count toward that limit.
  while (static_cast<int>(sys.components.size()) < kMaxComponents && NextElement(xml, pos, e, el)) {
    // The first element decides the layout for the whole block: a <Qty> inside it makes every
    // entry structured, and otherwise all entries are one-line.
    if (first) {
      structured = FindIn(xml, "<Qty>", el.begin, el.end) != std::string::npos;
      first = false;
    }
    Component c;
    c.type = static_cast<uint8_t>(ComponentCodeByTag(el.tag));
    if (structured) {
      ReadStructured(xml, el, c, sys, options, memory_lines);
    } else {
      ReadOneLine(xml, el, c, sys, memory_lines);
    }
    // The counts use the final type, so a <Component> whose <Type> maps to 1 or 2 is counted as
    // well.
    if (c.type == 1) ++sys.processor_count;
    if (c.type == 2) ++sys.memory_count;
    sys.components.push_back(c);
  }
  sys.component_count = static_cast<int>(sys.components.size());
  // When the document had no System_Memory_Details, the value is built from System_Memory and the
  // first type-2 component, for example "16GB 2400" or "16GB 2400 (2 units)".
  if (sys.memory_details.empty()) {
    for (const Component& c : sys.components) {
      if (c.type != 2) continue;
      sys.memory_details = FormatText("%s %s", sys.memory.c_str(), c.speed.c_str());
      if (c.quantity > 1) sys.memory_details += FormatText(" (%d units)", c.quantity);
      sys.memory_details = KeepWidth(sys.memory_details, 64);
      break;
    }
  }
}

TestingStatus::Result ReadTest(const std::string& xml, const char* name, bool* found = nullptr,
                               size_t* begin = nullptr, size_t* end = nullptr) {
  TestingStatus::Result r;
  size_t b, e;
  bool has = Block(xml, name, b, e);
  if (found != nullptr) *found = has;
  if (!has) return r;
  if (begin != nullptr) *begin = b;
  if (end != nullptr) *end = e;
  r.result = TagValue(xml, "<Result>", 64, b, e);
  r.details = TagValue(xml, "<Details>", 256, b, e);
  // A test counts as present only when its <Result> is non-empty. A block with just <Details> is
  // found but not present.
  r.present = !r.result.empty();
  return r;
}

// The match is case-sensitive: "PASSED" and "FAILED" match, but "Pass" does not.
bool PassOrFail(const std::string& value) {
  return Contains(value, "PASS") || Contains(value, "FAIL");
}

}  // namespace

std::string TagValue(const std::string& text, const std::string& tag, size_t width, size_t from,
                     size_t to) {
  // Only the tag's start is bounded by [from, to). The value runs from after its '>' to the next
  // '<', so "<Model> X1 </Model>" gives "X1".
  size_t at = FindIn(text, tag, from, to);
  if (at == std::string::npos) return std::string();
  size_t start = text.find('>', at);
  if (start == std::string::npos) return std::string();
  ++start;
  // One newline right after the tag is skipped, so a value written on the following line still
  // reads.
  if (start < text.size() && text[start] == '\n') ++start;
  size_t end = text.find('<', start);
  if (end == std::string::npos) end = text.size();
  // At most kCopyArea - 1 raw characters are taken before trimming, and the result is then cut to
  // width.
  std::string value = TrimBlanks(text.substr(start, std::min(end - start, kCopyArea - 1)));
  return KeepWidth(value, width);
}

void ReadSystemXml(const std::string& xml, report_system_struct& sys,
                   const SystemXmlOptions& options) {
  ReadImaging(xml, sys);
  sys.product = TagValue(xml, "<Product>", 32);
  sys.version = TagValue(xml, "<Version>", 16);
  sys.date = TagValue(xml, "<Date>", 16);
  sys.time = TagValue(xml, "<Time>", 16);
  sys.system_name = TagValue(xml, "<SystemName>", 64);
  sys.location1 = TagValue(xml, "<Location1>", 64);
  sys.location2 = TagValue(xml, "<Location2>", 64);
  sys.operator_name = TagValue(xml, "<Operator>", 64);
  ReadUserFields(xml, sys);
  sys.asset_id = TagValue(xml, "<Asset_Identifier>", 48);
  sys.chassis_type = TagValue(xml, "<System_Chassis_Type>", 32);
  sys.fallback_chassis_type = TagValue(xml, "<System_FallbackChassis_Type>", 32);
  // An absent fallback chassis is derived from the chassis text, so "Convertible" gives Laptop.
  if (sys.fallback_chassis_type.empty()) sys.fallback_chassis_type = FallbackChassis(sys.chassis_type);
  sys.manufacturer = TagValue(xml, "<System_Manufacturer>", 64);
  sys.product_name = TagValue(xml, "<System_ProductName>", 64);
  sys.description = TagValue(xml, "<System_Description>", 64);
  sys.sku = TagValue(xml, "<System_SKU>", 64);
  sys.uuid = TagValue(xml, "<System_UUID>", 64);
  sys.version_text = TagValue(xml, "<System_Version>", 64);
  sys.serial_number = TagValue(xml, "<System_Serial_Number>", 48);
  sys.mac_address = TagValue(xml, "<MAC_Address>", 64);
  sys.memory = TagValue(xml, "<System_Memory>", 48);
  sys.memory_details = TagValue(xml, "<System_Memory_Details>", 64);
  sys.processor = TagValue(xml, "<Processor>", 64);
  sys.computrace = TagValue(xml, "<Computrace>", 16);
  sys.mdm_autopilot = TagValue(xml, "<MdmAutopilot>", 16);
  sys.image = TagValue(xml, "<Image>", 64);
  std::string image_script = TagValue(xml, "<Image_Script>", 128);
  // Image_Script replaces the script from the Imaging block only when it is present and non-empty.
  // The image file taken from Imaging is kept.
  if (!image_script.empty()) sys.image_script = image_script;
  sys.optical = TagValue(xml, "<Optical>", 64);
  sys.keyboard = TagValue(xml, "<Keyboard>", 48);
  sys.video = TagValue(xml, "<Video>", 64);
  sys.webcam = TagValue(xml, "<Webcam>", 64);
  sys.mobile_data = TagValue(xml, "<Mobile_Data>", 64);
  sys.wifi = TagValue(xml, "<WiFi>", 64);
  sys.display_resolution = TagValue(xml, "<Display_Resolution>", 16);
  sys.display_size = TagValue(xml, "<Display_Size>", 16);
  sys.display_aspect = TagValue(xml, "<Display_Aspect>", 16);
  sys.display_aspect_name = TagValue(xml, "<Display_Aspect_Name>", 16);
  sys.display_color = TagValue(xml, "<Display_Color>", 32);
  sys.display_refresh = TagValue(xml, "<Display_Refresh>", 8);
  std::string estimated = TagValue(xml, "<Display_Size_Est>", 16);
  // A non-empty estimated display size replaces the Display_Size value.
  if (!estimated.empty()) sys.display_size = estimated;
  // These flags are true when the text contains "Yes" anywhere, so "Yes (2)" counts and "yes" does
  // not.
  sys.bluetooth = Contains(TagValue(xml, "<Bluetooth>", 64), "Yes");
  sys.fingerprint = Contains(TagValue(xml, "<Fingerprint>", 64), "Yes");
  sys.touchscreen = Contains(TagValue(xml, "<Touchscreen>", 64), "Yes");
  sys.gps = Contains(TagValue(xml, "<GPS_Navigation>", 64), "Yes");
  sys.original_os = TagValue(xml, "<Original_Operating_System>", 64);
  sys.original_product_id = TagValue(xml, "<Original_Product_ID>", 64);
  sys.original_product_key = TagValue(xml, "<Original_Product_Key>", 32);
  sys.original_organization = TagValue(xml, "<Original_Organization>", 64);
  sys.original_user = TagValue(xml, "<Original_User>", 64);
  ReadPrices(xml, "System_Pricing", sys.price_high, sys.price_low, sys.price_average,
             sys.price_auction);
  ReadPrices(xml, "Motherboard_Pricing", sys.mb_price_high, sys.mb_price_low,
             sys.mb_price_average, sys.mb_price_auction);
  // Components are read last so the memory_details and optical values taken from the tags above
  // can be kept or filled in.
  ReadComponents(xml, sys, options);
}

int LoadTestingStatus(const std::string& xml, TestingStatus& t, const std::string* live_serial) {
  // When a live serial is given, the document's System_Serial_Number must equal it exactly. A
  // mismatch returns 0 before t is changed.
  if (live_serial != nullptr && TagValue(xml, "<System_Serial_Number>", 48) != *live_serial) {
    WriteLog("Serial number mismatch.  Aborting testing status load!\n", 0);
    return 0;
  }
  // Both grades are set before System_Condition is read, so a <Grade> inside that block replaces
  // Cosmetic_Grade.
  t.functional_grade = TagValue(xml, "<Functional_Grade>", 32);
  t.cosmetic_grade = TagValue(xml, "<Cosmetic_Grade>", 32);
  size_t b, e;
  if (Block(xml, "System_Condition", b, e)) {
    size_t pos = b;
    Element el;
    while (static_cast<int>(t.condition.size()) < kMaxConditionEntries &&
           NextElement(xml, pos, e, el)) {
      // A <Grade> child is not a condition entry and does not count toward kMaxConditionEntries.
      if (el.tag == "Grade") {
        t.cosmetic_grade = Content(xml, el, 32);
        continue;
      }
      ConditionEntry entry;
      // Condition names come from tags with underscores turned into spaces, so <Screen_Scratches>
      // becomes "Screen Scratches".
      entry.name = KeepWidth(el.tag, 256);
      std::replace(entry.name.begin(), entry.name.end(), '_', ' ');
      entry.value = Content(xml, el, 256);
      t.condition.push_back(entry);
    }
  }
  if (Block(xml, "Pictures", b, e)) {
    // Pictures are numbered from 1 and read until the first missing or empty one, up to
    // kMaxPictures.
    for (int i = 1; i <= kMaxPictures; ++i) {
      std::string picture = TagValue(xml, FormatText("<Picture_%d>", i), 260, b, e);
      if (picture.empty()) break;
      t.pictures.push_back(picture);
    }
  }

  size_t tb = 0, te = 0;
  bool found = false;
  t.keyboard = ReadTest(xml, "KeyboardTest", &found, &tb, &te);
  if (found) {
    // Bad_Keys and Undetected_Keys are looked for only inside the KeyboardTest range.
    if (Block(xml, "Bad_Keys", b, e, tb, te)) t.keyboard_bad_keys = ParseInt(TagValue(xml, "<Count>", 16, b, e));
    if (Block(xml, "Undetected_Keys", b, e, tb, te)) {
      t.keyboard_undetected_keys = ParseInt(TagValue(xml, "<Count>", 16, b, e));
    }
  }
  if (Block(xml, "DisplayTest", b, e)) {
    t.display_color = TagValue(xml, "<DisplayColor>", 64, b, e);
    t.touch_screen = TagValue(xml, "<TouchScreen>", 64, b, e);
    t.display.result = t.display_color;
    // DisplayTest has no <Result>, so the color text stands in as the result. The test is present
    // when either value contains PASS or FAIL.
    t.display.present = PassOrFail(t.display_color) || PassOrFail(t.touch_screen);
  }
  t.wifi = ReadTest(xml, "WifiTest", &found, &tb, &te);
  if (found) {
    // WiFi presence needs PASS or FAIL in its result, which is stricter than ReadTest's non-empty
    // rule.
    t.wifi.present = PassOrFail(t.wifi.result);
    t.wifi_interface_count = ParseInt(TagValue(xml, "<Interface_count>", 16, tb, te));
    // Interfaces are numbered from 0 or from 1 depending on the client's version.
    int base = Block(xml, "Wifi_0", b, e, tb, te) ? 0 : 1;
    // At most 16 interfaces are read, stopping at the first missing index. With base 1 and a count
    // of 3, Wifi_1 through Wifi_3 are read.
    for (int i = base; i < base + std::clamp(t.wifi_interface_count, 0, 16); ++i) {
      if (!Block(xml, FormatText("Wifi_%d", i), b, e, tb, te)) break;
      t.wifi_interfaces.push_back(
          {TagValue(xml, "<Interface>", 64, b, e), TagValue(xml, "<Status>", 64, b, e)});
    }
  }
  t.usb = ReadTest(xml, "USBTest", &found, &tb, &te);
  if (found) {
    t.usb_failed = ParseInt(TagValue(xml, "<Num_Failed>", 16, tb, te));
    t.usb_tested = ParseInt(TagValue(xml, "<Num_Tested>", 16, tb, te));
    t.usb_failed_ports = TagValue(xml, "<Failed_Ports>", 128, tb, te);
    // Passed is tested minus failed: 8 tested with 2 failed gives "6 passed / 2 failed".
    t.usb_summary = FormatText("%d passed / %d failed", t.usb_tested - t.usb_failed, t.usb_failed);
  }
  t.battery_drain = ReadTest(xml, "BatteryDrainTest");
  t.price_check = ReadTest(xml, "PriceCheck");
  t.storage = ReadTest(xml, "StorageTest");
  t.microphone = ReadTest(xml, "MicrophoneTest");
  t.speaker = ReadTest(xml, "SpeakerTest");
  t.webcam = ReadTest(xml, "WebcamTest");
  t.bluetooth = ReadTest(xml, "BluetoothTest");
  t.sensor = ReadTest(xml, "SensorTest");
  // External tests are read from External_Test1 up to External_Test16, stopping at the first
  // missing number.
  for (int i = 1; i <= 16; ++i) {
    std::string name = FormatText("External_Test%d", i);
    TestingStatus::Result r = ReadTest(xml, name.c_str(), &found, &tb, &te);
    if (!found) break;
    t.external_tests.push_back({r.present, TagValue(xml, "<Name>", 64, tb, te), r.result, r.details});
  }
  t.cpu = ReadTest(xml, "CPUTest");
  t.memory = ReadTest(xml, "MemoryTest", &found, &tb, &te);
  if (found) t.memory_tested = TagValue(xml, "<Tested>", 64, tb, te);
  t.burn_in = ReadTest(xml, "BurnInTest", &found, &tb, &te);
  if (found) {
    // The server numbers its rows from 00, other writers from 01: take every row there is.
    for (int i = 0; i <= 99; ++i) {
      // Each Test_NN row is looked for only inside the BurnInTest range.
      if (!Block(xml, FormatText("Test_%02d", i), b, e, tb, te)) continue;
      t.burn_in_rows.push_back({TagValue(xml, "<Test_Name>", 64, b, e),
                                TagValue(xml, "<Duty_Cycle>", 16, b, e),
                                TagValue(xml, "<Result>", 64, b, e),
                                TagValue(xml, "<Operations>", 32, b, e),
                                TagValue(xml, "<Errors>", 32, b, e),
                                TagValue(xml, "<Last_Error>", 128, b, e)});
    }
  }
  // TESTING_HASH is read from anywhere in the document, not from inside a test block.
  t.testing_hash = TagValue(xml, "<TESTING_HASH>", 32);
  // Returns 1 whenever the serial check passed, however little of the document was present.
  return 1;
}
