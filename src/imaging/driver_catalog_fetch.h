// The Update Catalog search of the driver panel's search text (SEARCH_WEB): the page is opened
// for the operator and fetched, and a page with results is kept in "query.txt".
#pragma once

#include <optional>
#include <string>

constexpr const char* kCatalogQueryPath = "query.txt";
constexpr const char* kCatalogNoResults = "We did not find any results";

// The body of `address`, opened through the Internet session with the proxy credentials;
// nothing (logged "GetInternetFile : Failed to connect") when it cannot be opened, nothing
// when no data comes or the transfer breaks off. Bodies beyond 16 MiB are cut there.
std::optional<std::string> GetInternetFile(const std::string& address);

// Opens and fetches the catalogue page for `text`; without results and with a SUBSYS part,
// tries once more without it. Results: writes "query.txt" (the address, then the page) and
// opens it. Returns the text for the panel's status line. Blocks for the fetch: run it on a
// worker.
std::string SearchDriverCatalog(const std::string& text);
