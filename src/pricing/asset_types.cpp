/*
 * Turns an asset type number into its pricing folder name and into its NewEgg category filter; a
 * type absent from a switch yields an empty text, which the folder's callers treat as not priced.
 */
#include <string>

#include "pricing/price_statistics.h"

std::string AssetTypeFolder(int type) {
  switch (type) {
    case 164: return "CPU";
    case 177: case 111422: case 179: case 111418: return "System";
    case 1244: return "Motherboard";
    case 170083: return "Memory";
    case 9355: return "Phone";
    case 51268: case 56083: case 80053: case 131553: case 175669: case 175670: return "Drive";
    case 178893: return "Watch";
    default: return "";
  }
}

std::string NewEggCategoryFilter(int type, const std::string& processor) {
  switch (type) {
    case 177: case 111422: return "&NValue=100006740";
    case 179: case 111418: return "&NValue=100019096";
    case 9355: return "&NValue=100161551";
    case 56083: return "&NValue=100167523";
    case 131553: return "&NValue=100167525";
    case 170083: return "&NValue=100007611";
    case 175669: return "&NValue=100011693";
    // For these two types the processor text picks the filter by a case-sensitive substring test:
    // "Intel" here, "Server" for processors.
    case 1244:
      return processor.find("Intel") != std::string::npos ? "+Motherboard&NValue=100007627"
                                                           : "+Motherboard&NValue=100007625";
    case 164:
      return processor.find("Server") != std::string::npos ? "+Processor&NValue=100008494"
                                                            : "+Processor&NValue=100007671";
    // Types with a folder but no case here get an empty filter, which adds nothing to the list
    // address.
    default: return "";
  }
}
