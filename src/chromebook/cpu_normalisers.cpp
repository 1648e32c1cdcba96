// Processor names as reports show them: family, model, speed and, for Intel, the generation.
#include <cctype>
#include <cstdlib>

#include "chromebook/device_tables.h"
#include "chromebook/parse_text.h"
#include "foundation/log.h"
#include "reports/log_scan.h"

namespace {

// Erases every copy of `what`; the search resumes at the erase point, so a copy formed by the join
// there is also removed.
std::string RemoveAll(std::string text, const std::string& what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
  return text;
}

// The word after the last blank of the trimmed text, or the whole text when it has no blank.
std::string LastWord(const std::string& text) {
  std::string t = TrimBlanks(text);
  size_t blank = t.find_last_of(' ');
  return blank == std::string::npos ? t : t.substr(blank + 1);
}

std::string FirstWord(const std::string& text) { return WordAt(text, 0); }

// Endings for 11 to 13 of each hundred stay "th": 12 gives "12th Gen", 22 gives "22nd Gen", 3
// gives "3rd Gen".
std::string Ordinal(int n) {
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    switch (n % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return FormatText("%d%s Gen", n, suffix);
}

// Up to three trailing letters off, the last three digits off: what is left is the generation.
std::string IntelGeneration(const std::string& model) {
  std::string digits = model;
  for (int i = 0; i < 3 && !digits.empty() && std::isalpha(static_cast<unsigned char>(digits.back())); ++i) {
    digits.pop_back();
  }
  // When a non-digit is still left, only the digits after the last one count: "N4020" keeps
  // "4020", which gives "4th Gen".
  size_t first = digits.find_first_not_of("0123456789");
  if (digits.empty() || first != std::string::npos) {
    size_t start = digits.find_last_not_of("0123456789");
    digits = start == std::string::npos ? digits : digits.substr(start + 1);
  }
  // Traced: "8250U" loses "U" and "8250" leaves "8", giving "8th Gen"; "12700K" leaves "12"; three
  // digits such as "520" give "1st Gen"; fewer give "".
  if (digits.size() == 3) return Ordinal(1);
  if (digits.size() < 4) return std::string();
  return Ordinal(std::atoi(digits.substr(0, digits.size() - 3).c_str()));
}

// Traced: "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz" is cut after the first ")" and at "@" (speed
// "1.60GHz" through CleanValue), the marks drop to "Core i5-8250U CPU", the word before " CPU" is
// "i5-8250U", and its dash gives family "Core i5", model "8250U" and generation "8th Gen".
CpuDescription Intel(const std::string& name_in, const std::string& fallback_speed) {
  CpuDescription d;
  std::string name = name_in;
  size_t paren = name.find(')');
  if (paren != std::string::npos) name = name.substr(paren + 1);
  name = TrimBlanks(name);
  size_t at = name.find('@');
  d.speed = fallback_speed;
  if (at != std::string::npos) {
    d.speed = CleanValue(name.substr(at + 1), 16);
    name = TrimBlanks(name.substr(0, at));
  }
  std::string plain = RemoveAll(RemoveAll(RemoveAll(name, "(R)"), "(TM)"), "(tm)");
  std::string word;
  if (plain.size() > 4 && plain.compare(plain.size() - 4, 4, " CPU") == 0) {
    word = LastWord(plain.substr(0, plain.size() - 4));
  } else if (plain.find("CPU ") != std::string::npos) {
    word = FirstWord(plain.substr(plain.find("CPU ") + 4));
  } else {
    word = LastWord(plain);
  }
  std::string family_part;
  size_t dash = word.find('-');
  if (dash != std::string::npos) {
    family_part = word.substr(0, dash);
    word = word.substr(dash + 1);
  }
  if (!word.empty()) d.model = word;
  // A name that already says " Gen " gives its first word, so "12th Gen Intel(R) Core(TM)
  // i7-1255U" yields "12th Gen" without reading the model.
  d.generation = Has(name_in, " Gen ") ? FirstWord(name_in) + " Gen" : IntelGeneration(d.model);
  // Longer names precede the ones they contain ("Xeon Gold" before "Xeon", "Core 2 Duo" before
  // "Core 2") because the first match wins and returns without the dash-derived family.
  for (const char* family : {"Xeon Bronze", "Xeon Silver", "Xeon Gold", "Xeon Platinum", "Xeon",
                             "Ultra 9", "Ultra 7", "Ultra 5", "Core 2 Duo", "Core 2", "Pentium",
                             "Celeron", "Atom"}) {
    if (Has(plain, family)) {
      d.family = family;
      return d;
    }
  }
  if (!family_part.empty()) d.family = "Core " + family_part;
  return d;
}

// Traced: "AMD Ryzen 5 3500U with Radeon Vega Mobile Gfx" loses "AMD " and everything from "
// with", then splits at its last blank into family "Ryzen 5" and model "3500U".
CpuDescription Amd(const std::string& name_in, const std::string& speed) {
  CpuDescription d;
  d.speed = speed;
  std::string name = name_in;
  size_t at = name.find("AMD PRO ");
  if (at != std::string::npos) {
    name = name.substr(at + 8);
  } else if ((at = name.find("AMD ")) != std::string::npos) {
    name = name.substr(at + 4);
  }
  name = TrimBlanks(name);
  if (Has(name, "Opteron")) {
    d.family = "Opteron";
    size_t p = name.find("Processor");
    if (p != std::string::npos) d.model = TrimBlanks(name.substr(p + 9));
    return d;
  }
  if (Has(name, "EPYC")) {
    d.family = "EPYC";
    d.model = FirstWord(name.substr(name.find("EPYC") + 4));
    return d;
  }
  if (Has(name, "Ryzen") || Has(name, "Athlon")) {
    size_t with = name.find(" with");
    if (with == std::string::npos) with = name.find(" w/");
    if (with != std::string::npos) name = TrimBlanks(name.substr(0, with));
  }
  size_t blank = name.find_last_of(' ');
  // A one-word name becomes the model and the family stays "unknown".
  if (blank == std::string::npos) {
    d.model = name;
  } else {
    d.family = name.substr(0, blank);
    d.model = name.substr(blank + 1);
  }
  return d;
}

// The first word is the family; the rest, without "Processor" words and with runs of blanks folded
// to one, is the model.
CpuDescription Arm(const std::string& name, const std::string& speed) {
  CpuDescription d;
  d.speed = speed;
  std::string first = FirstWord(name);
  if (!first.empty()) d.family = first;
  std::string rest = TrimBlanks(name.substr(name.find(first) + first.size()));
  rest = TrimBlanks(RemoveAll(RemoveAll(rest, "Processor"), "processor"));
  while (rest.find("  ") != std::string::npos) rest.replace(rest.find("  "), 2, " ");
  if (!rest.empty()) d.model = rest;
  return d;
}

}  // namespace

CpuDescription NormaliseCpu(const std::string& vendor, const std::string& model_name,
                            const std::string& speed, std::string& log) {
  // The vendor is matched exactly; for any other vendor the name and speed are kept as given, and
  // an empty name leaves the default model "CPU".
  CpuDescription d;
  if (vendor == "Intel") {
    d = Intel(model_name, speed);
  } else if (vendor == "AMD") {
    d = Amd(model_name, speed);
  } else if (vendor == "ARM") {
    d = Arm(model_name, speed);
  } else {
    d.speed = speed;
    if (!model_name.empty()) d.model = model_name;
  }
  log += FormatText("%s / %s /%s\n", d.family.c_str(), d.model.c_str(), d.speed.c_str());
  return d;
}
