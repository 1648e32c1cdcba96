// The text scans of the marketplace answers: keyword encoding, the eBay Finding items, the
// NewEgg list items, page counts and product links, the product product details, and the
// addresses built from config/hosts.ini.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hosts.h"
#include "pricing/market_queries.h"
#include "support/temp_folder.h"

namespace {

// Bytes other than letters, digits and the marks - _ . ~ become % and two upper-case hex digits,
// each byte of a multi-byte UTF-8 letter on its own. A blank becomes %20 rather than +, so "AT&T
// Phone+Case 100%" gives AT%26T%20Phone%2BCase%20100%25, and an empty text stays empty.
TEST(MarketParse, KeywordsArePercentEncodedWithABlankAsPercent20) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Latitude E7450", "Latitude%20E7450"},
      {"AT&T Phone+Case 100%", "AT%26T%20Phone%2BCase%20100%25"},
      {"ProBook 640/650 G1 #2?", "ProBook%20640%2F650%20G1%20%232%3F"},
      {"a-b_c.d~e", "a-b_c.d~e"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"", ""},
  };
  // The input text is streamed after a failure, so the failing row is named in the output.
  for (const auto& [text, encoded] : cases) EXPECT_EQ(EncodeKeywords(text), encoded) << text;
}

// An answer shaped as the Finding service gives it, with `items` in its item array.
std::string FindingAnswer(const std::string& count, const std::string& items) {
  // The count is written as a quoted string and the items are pasted in unchanged, so callers join
  // several items with commas themselves.
  return R"({"findItemsByKeywordsResponse":[{"ack":["Success"],"searchResult":[{"@count":")" + count +
         R"(","item":[)" + items + "]}]}]}";
}
// The title holds braces, brackets and escaped quotes inside a string, which the scan has to step
// over to reach the category, price and listing type that follow it.
std::string FindingItem(const std::string& category, const std::string& price, const std::string& listing) {
  return R"({"itemId":["1"],"title":["Case {red} [new] \"x\""],"primaryCategory":[{"categoryId":[")" + category +
         R"("]}],"sellingStatus":[{"currentPrice":[{"@currencyId":"USD","__value__":")" + price +
         R"("}]}],"listingInfo":[{"listingType":[")" + listing + R"("]}]})";
}

// One table row: a trace label, the answer text, and the items ParseEbayItems should return, in
// order.
struct EbayCase {
  const char* name;
  std::string json;
  std::vector<EbayItem> items;
};

// Items are read only from an item list inside searchResult, and the "@count" member does not
// decide how many come back: a count of fifty with two items gives two, and a count of five with
// none gives none.
TEST(MarketParse, EbayItemsAreThoseThatArePresent) {
  const std::string a = FindingItem("177", "199.99", "FixedPrice");
  const std::string b = FindingItem("111422", "45", "Auction");
  const std::vector<EbayCase> cases = {
      {"two items, a count of fifty", FindingAnswer("50", a + "," + b),
       {{"177", 199.99, "FixedPrice"}, {"111422", 45, "Auction"}}},
      {"a count of five and no items", R"({"ack":["Success"],"searchResult":[{"@count":"5"}]})", {}},
      {"no search result", R"({"ack":["Success"],"item":[)" + a + "]}", {}},
      {"the second item cut off", FindingAnswer("2", a + "," + b).substr(0, 2 * a.size() - 10), {{"177", 199.99, "FixedPrice"}}},
      {"one item without an array", R"({"searchResult":{"item":)" + a + "}}", {{"177", 199.99, "FixedPrice"}}},
      {"blanks around the members", R"({ "searchResult" : [ { "item" : [ { "categoryId" : "9355" , "currentPrice" : )"
                                    R"({ "__value__" : 12.5 } , "listingInfo" : { "listingType" : "Auction" } } ] } ] })",
       {{"9355", 12.5, "Auction"}}},
      {"no price, an unreadable price", FindingAnswer("2", R"({"categoryId":["177"]})" "," +
                                                              FindingItem("177", "n/a", "FixedPrice")),
       {{"177", 0, ""}, {"177", 0, "FixedPrice"}}},
      {"long fields are cut", FindingAnswer("1", FindingItem(std::string(80, '7'), "1", std::string(80, 'A'))),
       {{std::string(32, '7'), 1, std::string(32, 'A')}}},
      {"escaped fields", FindingAnswer("1", FindingItem("1\\u0037\\u0037", "9", "\\u0041uction")), {{"177", 9, "Auction"}}},
      {"no field borrowed from the next item",
       FindingAnswer("2", R"({"itemId":["1"],"sellingStatus":[{}]},)" + FindingItem("177", "5", "Auction")),
       {{"", 0, ""}, {"177", 5, "Auction"}}},
      {"not JSON", "<html>Success</html>", {}},
  };
  for (const EbayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EbayItem> items = ParseEbayItems(c.json);
    // ASSERT ends the whole test on a count mismatch, so the loop below never indexes past either
    // vector, though the remaining cases are then not checked.
    ASSERT_EQ(items.size(), c.items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].category, c.items[i].category);
      // EXPECT_DOUBLE_EQ allows a few units of rounding, so 199.99 read from text matches the
      // literal.
      EXPECT_DOUBLE_EQ(items[i].price, c.items[i].price);
      EXPECT_EQ(items[i].listing_type, c.items[i].listing_type);
    }
  }
}

// The count is the run of digits after "Page=1\">1/" once "pagesNum" has been seen, ended by '<'.
// It is 0 when pagesNum comes later, when the "1/" form is missing, when a blank stands before the
// digits, or when no '<' follows. A count too large to hold comes back as 100000.
TEST(MarketParse, NewEggPageCountFollowsPagesNumPage1AndTheNextSlash) {
  const std::vector<std::pair<std::string, int>> cases = {
      {R"(<span class="pagesNum" data-first="/p/pl?Page=1">1/12</span>)", 12},
      {R"(<span class="pagesNum" data-first="?Page=1">1/3</span>)", 3},
      {R"(Page=1">1/12</span> <span class="pagesNum">)", 0},
      {R"(<span class="pagesNum">Page=1 of 12</span>)", 0},
      {R"(<span class="pagesNum">Page=1">1/ 12</span>)", 0},
      {R"(<span class="pagesNum">Page=1">1/12)", 0},
      {R"(<span class="pagesNum">Page=1">1/99999999999999999999<)", 100000},
      {"", 0},
  };
  // The page text is streamed after a failure so the failing row is visible.
  for (const auto& [page, count] : cases) EXPECT_EQ(NewEggPageCount(page), count) << page;
}

// The page is split at each "item-container"; everything up to the next one belongs to that item.
// The link is the first href, kept as written, and the price is the "price-current" strong number
// with its commas dropped and the sup cents added. The earlier "price-was" number is not used.
TEST(MarketParse, NewEggItemsTakeTheirLinkAndCurrentPrice) {
  const std::string page =
      R"(<div class="item-container"><a href="/p/1?a=1&amp;b=2"><img></a><li class="price-was">$<strong>999</strong>)"
      R"(<li class="price-current"><span class="price-current-label"></span>$<strong>1,299</strong><sup>.99</sup></li></div>)"
      R"(<div class="item-container"><a href="https://www.newegg.com/p/2">x</a><li class="price-current">$<strong>349</strong></li></div>)"
      R"(<div class="item-container"><a href="/p/3">no price here</a></div><div>price-current $<strong>5</strong></div>)"
      R"(<div class="item-container"><li class="price-current">$<strong>12.5</strong><sup>.99</sup></li></div>)"
      R"(<div class="item-container"><a href="/p/5)";
  const std::vector<NewEggItem> items = ParseNewEggItems(page);
  // Five containers give five items, including the last one, whose href is cut off by the end of
  // the page.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].link, "/p/1?a=1&amp;b=2");
  // The 999 under "price-was" is passed over; "1,299" plus ".99" gives 1299.99, and the &amp;
  // stays undecoded in the link.
  EXPECT_DOUBLE_EQ(items[0].price.value_or(-1), 1299.99);
  EXPECT_EQ(items[1].link, "https://www.newegg.com/p/2");
  EXPECT_DOUBLE_EQ(items[1].price.value_or(-1), 349);
  // What follows an item up to the next belongs to it.
  EXPECT_EQ(items[2].link, "/p/3");
  // This price-current sits outside the third container's div, yet it is still taken because the
  // item runs up to the next container.
  EXPECT_DOUBLE_EQ(items[2].price.value_or(-1), 5);
  EXPECT_EQ(items[3].link, "");
  // A container without an href has an empty link. Because the strong number already has a
  // fraction, 12.5, the ".99" after it is not added.
  EXPECT_DOUBLE_EQ(items[3].price.value_or(-1), 12.5);
  EXPECT_EQ(items[4].link, "");
  // An unclosed href gives no link, and a container without a price-current gives an empty
  // optional instead of 0.
  EXPECT_FALSE(items[4].price);
  // Text with no item-container gives an empty list.
  EXPECT_TRUE(ParseNewEggItems("We have found 0 items").empty());
}

// http and https are accepted in any letter case, along with scheme-relative "//" and root paths
// "/...". The host must match exactly, with no user part, no port and no longer name ending in it.
// The result drops the scheme, lowers the host, decodes &amp; and adds "/" before an empty path or
// a bare query. Other schemes, relative paths, blanks and CR/LF give "".
TEST(MarketParse, ProductLinksAreFetchedOnlyOnTheNewEggHost) {
  const std::string host = "www.newegg.com";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://www.newegg.com/p/N82E1", "www.newegg.com/p/N82E1"},
      {"HTTP://WWW.NewEgg.com/p/3?x=1", "www.newegg.com/p/3?x=1"},
      {"//www.newegg.com/p/1?a=1&amp;b=2", "www.newegg.com/p/1?a=1&b=2"},
      {"/p/2", "www.newegg.com/p/2"},
      {"https://www.newegg.com", "www.newegg.com/"},
      {"https://www.newegg.com?x", "www.newegg.com/?x"},
      {"https://www.newegg.com.example.org/p/4", ""},
      {"https://example.org/www.newegg.com/p", ""},
      {"https://user@www.newegg.com/p", ""},
      {"https://www.newegg.com:8443/p", ""},
      {"ftp://www.newegg.com/p", ""},
      {"javascript:alert(1)", ""},
      {"p/relative", ""},
      {"/p/with space", ""},
      {"/p/a\r\nHost: x", ""},
      {"", ""},
  };
  for (const auto& [link, address] : cases) EXPECT_EQ(NewEggProductAddress(link, host), address) << link;
  // With an empty host even a root path gives no address.
  EXPECT_EQ(NewEggProductAddress("/p/2", ""), "");
}

// A product page with its state: `details` (the "Properties" groups) after the crumbs.
std::string ProductPage(const std::string& details, const std::string& context = "") {
  // The context text goes in an ld+json script ahead of the state, and "Properties" comes after
  // "Breadcrumbs". The state is closed with "]};", so callers can pass details that close the
  // array early.
  return "<html><script type=\"application/ld+json\">" + context +
         "</script><script>window.__initialState__ = {\"Breadcrumbs\":[{\"Description\":\"Laptops\"}],"
         "\"Properties\":[" + details + "]};</script></html>";
}
// Key and value are pasted in without escaping, so callers write any JSON escapes themselves.
std::string Pair(const std::string& key, const std::string& value) {
  return R"({"Key":")" + key + R"(","Value":")" + value + R"("})";
}

// The properties give the screen size, a Resolution pair that wins over "Recommended Resolution",
// and a weight and dimensions that win over the context block's weight, width and height.
TEST(MarketParse, ProductDetailsFromTheBreadcrumbsData) {
  const std::string page = ProductPage(
      R"({"GroupName":"Display","PropertyList":[)" + Pair("Screen Size", "15.6&quot; FHD") + "," +
      Pair("Display Type", "IPS") + "," + Pair("Resolution", "1920 x 1080") + "," +
      Pair("Recommended Resolution", "1366 x 768") + "]},{\"GroupName\":\"Other\",\"PropertyList\":[" +
      Pair("WLAN", "Intel AX201") + "," + Pair("Battery Life", "Up to 9 hours") + "," +
      Pair("Connectors", "2 x USB 3.1") + "]},{\"GroupName\":\"Dimensions & Weight\",\"PropertyList\":[" +
      Pair("Dimensions (W x D x H)", R"(14.11\" x 9.27\" x 0.7\")") + "," + Pair("Weight", "3.9 lbs") + "]}",
      R"({"@context":"http://schema.org","weight":"1 lbs","width":"1","height":"2"})");
  const std::optional<ModelDetails> details = ParseProductDetails(page);
  ASSERT_TRUE(details);
  // "&quot;" after the number becomes " inch", and the " FHD" after it is dropped.
  EXPECT_EQ(details->screen_size, "15.6 inch");
  EXPECT_EQ(details->display_type, "IPS");
  EXPECT_EQ(details->resolution, "1920 x 1080");
  EXPECT_EQ(details->wlan, "Intel AX201");
  EXPECT_EQ(details->battery_life, "Up to 9 hours");
  EXPECT_EQ(details->connectors, "2 x USB 3.1");
  // The property's "3.9 lbs" is used rather than the context block's "1 lbs".
  EXPECT_EQ(details->weight, "3.9 lbs");
  // Written width, height, depth from "W x D x H".
  EXPECT_EQ(details->dimensions, "14.11 x 0.70 x 9.27");
}

TEST(MarketParse, ProductDetailEscapesAreResolved) {
  const std::optional<ModelDetails> details = ParseProductDetails(ProductPage(
      Pair("Screen Size", R"(14\u0022 FHD)") + "," + Pair("Display Type", R"(IPS \u002F LED)") + "," +
      Pair("Resolution", R"(2560 \u00d7 1600)") + "," + Pair("WLAN", R"(Wi-Fi 6 \ud83d)") + "," +
      Pair("Connectors", R"(USB\u00a0Type-C \ud83d\udd0c)") + "," + Pair("Weight", R"(3.9\u201d)") + "," +
      Pair("Battery Life", R"(9 h\u0000\n\u12)")));
  ASSERT_TRUE(details);
  EXPECT_EQ(details->screen_size, "14 inch");
  EXPECT_EQ(details->display_type, "IPS / LED");
  EXPECT_EQ(details->resolution, "2560 \xC3\x97 1600");
  EXPECT_EQ(details->wlan, "Wi-Fi 6 \xEF\xBF\xBD");
  EXPECT_EQ(details->connectors, "USB\xC2\xA0Type-C \xF0\x9F\x94\x8C");
  EXPECT_EQ(details->weight, "3.9\xE2\x80\x9D");
  EXPECT_EQ(details->battery_life, R"(9 h  \u12)");
}

TEST(MarketParse, ProductDetailsComeOnlyFromTheirOwnPair) {
  struct Case {
    const char* name;
    std::string details;
    std::string wlan, connectors, dimensions;
  };
  const std::string group = R"({"GroupName":"Other","PropertyList":[)";
  // A field is filled only from the "Value" of a pair whose "Key" names it, in either member
  // order. A value that equals a field name, a group named like a field, and a "Value" nested
  // deeper in the pair all fill nothing. When a name repeats, the later pair with a value is used.
  const std::vector<Case> cases = {
      {"a pair without a value lends none", group + R"({"Key":"WLAN"},)" + Pair("Connectors", "2 x USB") + "]}", "",
       "2 x USB", ""},
      {"the value before the name", group + R"({"Value":"Intel AX201","Key":"WLAN"}]})", "Intel AX201", "", ""},
      {"a value that reads as the name", group + Pair("Wireless", "WLAN") + "," + Pair("Ports", "Connectors") + "]}",
       "", "", ""},
      {"the later pair of that name", group + R"({"Key":"WLAN"},)" + Pair("WLAN", "Intel AX211") + "]}",
       "Intel AX211", "", ""},
      {"a group of that name", R"({"GroupName":"Connectors","PropertyList":[)" + Pair("Ports", "2 x USB") +
                                   "," + Pair("WLAN", "AX") + "]}",
       "AX", "", ""},
      {"a value nested in the pair", group + R"({"Key":"WLAN","More":{"Value":"x"}},)" + Pair("Ports", "1") + "]}",
       "", "", ""},
      {"a dimensions group without dimensions",
       R"({"GroupName":"Dimensions & Weight","PropertyList":[)" + Pair("Weight", "3 lbs") + "]}," + group +
           Pair("Dimensions", "1 x 2 x 3") + "]}",
       "", "", ""},
      {"the dimensions pair of its group",
       R"({"GroupName":"Dimensions","PropertyList":[{"Key":"Dimensions"},)" +
           Pair("Dimensions (W x D x H)", "1 x 2 x 3") + "]}",
       "", "", "1.00 x 3.00 x 2.00"},
      {"past the end of the data", R"({"GroupName":"Other"}]}, "Tail":[)" + Pair("WLAN", "AX") + "," +
                                       Pair("Weight", "1 lb") + R"(]}; x = {"Properties":[)" +
                                       Pair("Connectors", "USB") + "]",
       "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with a Display Type pair, so the page always has one field and gives
    // details even when the case itself fills none.
    const std::optional<ModelDetails> details = ParseProductDetails(ProductPage(Pair("Display Type", "IPS") + "," + c.details));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->wlan, c.wlan);
    EXPECT_EQ(details->connectors, c.connectors);
    EXPECT_EQ(details->dimensions, c.dimensions);
  }
}

TEST(MarketParse, ProductDetailsFallBackOnTheContextBlock) {
  struct Case {
    const char* name;
    std::string context;
    std::string weight, dimensions;
  };
  // The context block is used when the properties give no weight or dimensions. weight may be a
  // string or an object with "value". width, height and depth may be strings, numbers or objects
  // with "value", and are written with two decimals. Depth is added only when it is not 0, and
  // width without height gives no dimensions. Members after the block's closing brace and a block
  // that never closes give nothing. A weight nested in "@graph" is found.
  const std::vector<Case> cases = {
      {"depth 0 is left out", R"({"@context":"http://schema.org","weight":{"@type":"QuantitativeValue","value":"0.33 lbs"},)"
                              R"("width":"2.76","height":6,"depth":"0"})",
       "0.33 lbs", "2.76 x 6.00"},
      {"with a depth", R"({"@context":"x","weight":"2 kg","width":{"value":10.5},"height":"7.25 in","depth":"0.5"})", "2 kg",
       "10.50 x 7.25 x 0.50"},
      {"no height", R"({"@context":"x","width":"3"})", "", ""},
      {"members after the block are not its own", R"({"@context":"x","width":"3"}, {"height":"4","weight":"9 lbs"})",
       "", ""},
      {"a nested weight", R"({"@context":"x","@graph":[{"weight":"5 lbs","width":1,"height":2}]})", "5 lbs",
       "1.00 x 2.00"},
      {"an unclosed block", R"({"@context":"x","weight":"2 kg","width":"1","height":"2")", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ModelDetails> details =
        ParseProductDetails(ProductPage(R"({"GroupName":"Display","PropertyList":[)" +
                                          Pair("Recommended Resolution", "1366 x 768") + "]}",
                                      c.context));
    ASSERT_TRUE(details);
    // The page has only "Recommended Resolution", and it fills resolution because no plain
    // Resolution pair is present.
    EXPECT_EQ(details->resolution, "1366 x 768");
    EXPECT_EQ(details->weight, c.weight);
    EXPECT_EQ(details->dimensions, c.dimensions);
  }
}

// Field limits: battery life 64 characters, WLAN 63, weight 32, connectors 64, screen size 32. CR
// and LF become blanks and a double quote becomes a single quote, so each value stays on one line.
// The dimensions' "1e999" width comes out as 1.00 rather than as an out-of-range number.
TEST(MarketParse, ProductDetailFieldsAreCutAndKeptOnOneLine) {
  const std::optional<ModelDetails> details = ParseProductDetails(ProductPage(
      Pair("Battery Life", std::string(100, 'b')) + "," + Pair("WLAN", std::string(100, 'w')) + "," +
      Pair("Weight", std::string(100, 'g')) + "," + Pair("Display Type", R"(IPS\r\n[SPECS] \"x\")") + "," +
      Pair("Screen Size", std::string(40, '1') + "&quot; and more") + "," + Pair("Connectors", std::string(100, 'c')) +
      "," + R"({"GroupName":"Dimensions","PropertyList":[)" + Pair("Dimensions", "1e999 x 2 x 3") + "]}"));
  ASSERT_TRUE(details);
  EXPECT_EQ(details->battery_life, std::string(64, 'b'));
  EXPECT_EQ(details->wlan, std::string(63, 'w'));
  EXPECT_EQ(details->weight, std::string(32, 'g'));
  EXPECT_EQ(details->connectors, std::string(64, 'c'));
  EXPECT_EQ(details->display_type, "IPS  [SPECS] 'x'");
  // The 40 digits plus " inch" are cut to 32 characters, which leaves only the digits.
  EXPECT_EQ(details->screen_size, std::string(32, '1'));
  EXPECT_EQ(details->dimensions, "1.00 x 3.00 x 2.00");
}

// No details come from a page without the state script, from an empty Properties array, from a
// page cut off before its state, or from empty text.
TEST(MarketParse, PagesWithoutDetailsGiveNone) {
  EXPECT_FALSE(ParseProductDetails("<html>\"Weight\",\"Value\":\"3 lbs\"</html>"));
  EXPECT_FALSE(ParseProductDetails(ProductPage("")));
  EXPECT_FALSE(ParseProductDetails(ProductPage(Pair("Weight", "3 lbs")).substr(0, 60)));
  EXPECT_FALSE(ParseProductDetails(""));
}

class MarketAddressTest : public TempFolderTest {
 protected:
  // The hosts are read again after each write, so the address functions see the new file
  // immediately.
  void Hosts(const std::string& text) {
    WriteFile("config/hosts.ini", text);
    LoadHosts();
  }
  void TearDown() override {
    // Loading an empty hosts file keeps these hosts from reaching later tests.
    Hosts("");
    TempFolderTest::TearDown();
  }
};

// The address needs both the EBAY host and EBAY_APPID; if either is missing it is "". The keywords
// are percent-encoded and the count becomes entriesPerPage.
TEST_F(MarketAddressTest, EbayAddressCarriesTheApplicationAndTheEncodedKeywords) {
  Hosts("[HOSTS]\r\nEBAY = \"svcs.example:81\"\r\n[MARKET]\r\nEBAY_APPID = \"Site-App-PRD-1\"\r\n");
  EXPECT_EQ(EbayQueryAddress("AT&T 5G", 250),
            "svcs.example:81/services/search/FindingService/v1?SECURITY-APPNAME=Site-App-PRD-1"
            "&OPERATION-NAME=findItemsByKeywords&SERVICE-VERSION=1.0.0&RESPONSE-DATA-FORMAT=JSON&REST-PAYLOAD"
            "&keywords=AT%26T%205G&paginationInput.entriesPerPage=250&GLOBAL-ID=EBAY-US&siteid=0&fieldgroups=COMPACT");
  Hosts("[HOSTS]\r\nEBAY = \"svcs.example\"\r\n");
  EXPECT_EQ(EbayQueryAddress("x", 50), "");
  Hosts("[MARKET]\r\nEBAY_APPID = \"Site-App-PRD-1\"\r\n");
  EXPECT_EQ(EbayQueryAddress("x", 50), "");
}

// The filter is added after the encoded keywords without being encoded itself. Page 1 adds no Page
// member and later pages add &Page=N. Without a NEWEGG host the address is "".
TEST_F(MarketAddressTest, NewEggAddressAppendsTheFilterAfterEncodingAndPagesFromTwo) {
  Hosts("[HOSTS]\r\nNEWEGG = \"shop.example\"\r\n");
  EXPECT_EQ(NewEggListAddress("Core i7 8700", "+Processor&NValue=100007671", 1),
            "shop.example/p/pl?keyword=Core%20i7%208700+Processor&NValue=100007671");
  EXPECT_EQ(NewEggListAddress("A&B", "", 2), "shop.example/p/pl?keyword=A%26B&Page=2");
  Hosts("[HOSTS]\r\nNEWEGG = \"shop.example\"\r\n[MARKET]\r\nNEWEGG_LIST_PATH = \"/search?cat=7\"\r\n");
  // NEWEGG_LIST_PATH takes the place of /p/pl?. Because it already holds a '?', the keyword is
  // joined with '&'.
  EXPECT_EQ(NewEggListAddress("x y", "&NValue=1", 3), "shop.example/search?cat=7&keyword=x%20y&NValue=1&Page=3");
  Hosts("");
  EXPECT_EQ(NewEggListAddress("x", "", 1), "");
}

}  // namespace
