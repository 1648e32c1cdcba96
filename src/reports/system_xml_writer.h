// Writing the system-information document ("sysinfo_%s.xml") of one system record in the XML
// style that ReadSystemXml and LoadTestingStatus read back: inventory, devices, test blocks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reports/report_records.h"

// A section of the writer's caller after the test blocks: its name and its fields.
struct XmlSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
};

// An element name made from a field name: blanks and control characters become "_" (leading
// ones dropped), and so does anything else an XML name cannot hold; never empty.
std::string XmlTagName(const std::string& name);
// A value as XML text: "<", ">", "&" and control characters become "_" (leading ones dropped).
std::string XmlTextValue(const std::string& value);

// The whole document (LF line ends). `testing_hash` fills the HASHES section; `extra`
// sections follow the test blocks.
std::string FormatSystemXml(const report_system_struct& sys, const std::string& testing_hash,
                            const std::vector<XmlSection>& extra = {});
