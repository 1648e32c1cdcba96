// System XML files come from clients: the tag reader must stay inside the document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/system_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string xml(reinterpret_cast<const char*>(data), size);
  report_system_struct sys;
  SystemXmlOptions options;
  options.memory_serial_numbers = size % 2 == 0;
  ReadSystemXml(xml, sys, options);
  // Without a live serial: a mismatch only compares two texts and writes the server log.
  TestingStatus status;
  LoadTestingStatus(xml, status);
  return 0;
}
