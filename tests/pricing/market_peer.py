#!/usr/bin/env python3
"""Stand-ins for the two marketplaces and the download server's connection test, on loopback.

GET /software/HTTP_TEST.txt answers the connection test's file. The eBay Finding path
/services/search/FindingService/v1 answers by its keywords: "Latitude E7450" a Success with
items of two categories and three listing types (its "@count" claims more than it holds),
"Latitude Failure" a Failure answer, "Latitude Broken" status 500, "11 G8 EE HP Chromebook"
(a Chromebook's model, maker and kind as its pricing asks) laptops at 150, 170 and 160 and
one auction at 120, anything else a Success without items. The NewEgg list /p/pl answers by its
keyword: "ThinkPad T480" reports 12 pages (pages 1 to 4 hold items), "Pixel 3a" 3 pages (pages
1 and 2 hold items), "Galaxy S9" one page whose first product lies on another host
(localhost), anything else "We have found 0 items". Product pages /p/<id> carry their
product details in "Breadcrumbs" data or in an "@context" block. Every request line is appended to the --log file. Prints "READY <port>"
once it listens."""
import argparse
import http.server
import json
import urllib.parse

FINDING_PATH = "/services/search/FindingService/v1"
LIST_PATH = "/p/pl"


def test_file():
    return b"\xff\xfe" + "ZPX Network test file".encode("utf-16-le")


def finding_items(offers, title):
    return [{"itemId": [str(1000 + i)], "title": ["%s {%d} [used]" % (title, i)],
             "primaryCategory": [{"categoryId": [category], "categoryName": ["Laptops"]}],
             "sellingStatus": [{"currentPrice": [{"@currencyId": "USD", "__value__": price}]}],
             "listingInfo": [{"bestOfferEnabled": ["false"], "listingType": [kind]}]}
            for i, (category, price, kind) in enumerate(offers)]


def finding_answer(keywords):
    if keywords == "11 G8 EE HP Chromebook":
        offers = [("177", "150.00", "FixedPrice"), ("177", "170.00", "FixedPrice"), ("177", "120.00", "Auction"),
                  ("177", "160.00", "StoreInventory")]
        return 200, {"findItemsByKeywordsResponse": [{"ack": ["Success"], "searchResult": [
            {"@count": "4", "item": finding_items(offers, "HP Chromebook 11 G8 EE")}]}]}
    if keywords == "Latitude Failure":
        return 200, {"findItemsByKeywordsResponse": [{"ack": ["Failure"], "errorMessage": [{"error": [
            {"message": ["Invalid application"]}]}]}]}
    if keywords != "Latitude E7450":
        return 200, {"findItemsByKeywordsResponse": [{"ack": ["Success"], "searchResult": [{"@count": "0"}]}]}
    offers = [("177", "100.00", "FixedPrice"), ("177", "140.00", "StoreInventory"), ("177", "55.50", "Auction"),
              ("111422", "120.00", "FixedPrice"), ("177", "90.00", "FixedPriceItem"), ("177", "44.50", "Auction"),
              ("177", "250.00", "FixedPrice"), ("177", "50.00", "FixedPrice"), ("111422", "30.00", "Auction")]
    items = finding_items(offers, "Dell Latitude E7450")
    return 200, {"findItemsByKeywordsResponse": [{"ack": ["Success"], "version": ["1.13.0"],
                                                  "searchResult": [{"@count": "50", "item": items}]}]}


def item_html(link, price):
    whole, _, cents = price.partition(".")
    sup = "<sup>.%s</sup>" % cents if cents else ""
    return ('<div class="item-container"><a href="%s" class="item-img"><img src="x.jpg"></a>'
            '<ul class="price"><li class="price-was">$<strong>999</strong></li>'
            '<li class="price-current"><span class="price-current-label"></span>$<strong>%s</strong>%s</li></ul>'
            '</div>\n' % (link, whole, sup))


def list_page(port, keyword, page):
    # keyword: (pages reported, {page: [(link, price)]})
    lists = {
        "ThinkPad T480": (12, {1: [("/p/N82E16834-T480?Item=1&amp;Tpk=t480", "499.50"), ("/p/t480-2", "520"),
                                   ("/p/t480-3", "480")],
                               2: [("/p/t480-4", "510"), ("/p/t480-5", "1,250")],
                               3: [("/p/t480-6", "490")],
                               4: [("/p/t480-7", "505")]}),
        "Pixel 3a": (3, {1: [("http://127.0.0.1:%d/p/pixel-3a" % port, "300"), ("/p/pixel-2", "310")],
                         2: [("/p/pixel-3", "305")]}),
        "Galaxy S9": (0, {1: [("http://localhost:%d/p/elsewhere" % port, "200"), ("/p/galaxy-2", "210")]}),
    }
    if keyword not in lists:
        return "<html><body><p>We have found 0 items that match \"%s\".</p></body></html>" % keyword
    pages, items = lists[keyword]
    count = ('<div class="list-tool-pagination"><span class="pagesNum" data-first="%s?Page=1">1/%d</span></div>'
             % (LIST_PATH, pages)) if pages else ""
    return "<html><body>%s%s</body></html>" % (count, "".join(item_html(l, p) for l, p in items.get(page, [])))


def product_page(name):
    if name == "N82E16834-T480":
        state = {"Breadcrumbs": [{"Description": "Laptops / Notebooks"}],
                 "Properties": [
                     {"GroupName": "Display", "PropertyList": [
                         {"Key": "Screen Size", "Value": "14&quot; Full HD"},
                         {"Key": "Display Type", "Value": "IPS"},
                         {"Key": "Recommended Resolution", "Value": "1920 x 1080"}]},
                     {"GroupName": "Communications", "PropertyList": [
                         {"Key": "WLAN", "Value": "Intel Dual Band Wireless-AC 8265"}]},
                     {"GroupName": "Power", "PropertyList": [
                         {"Key": "Battery Life", "Value": "Up to 10 hours"}]},
                     {"GroupName": "Dimensions & Weight", "PropertyList": [
                         {"Key": "Dimensions (W x D x H)", "Value": "13.3\" x 9.1\" x 0.78\""},
                         {"Key": "Weight", "Value": "3.47 lbs"}]}]}
        return "<html><script>window.__initialState__ = %s;</script></html>" % json.dumps(state, separators=(",", ":"))
    if name == "pixel-3a":
        context = {"@context": "http://schema.org", "@type": "Product", "name": "Pixel 3a",
                   "weight": {"@type": "QuantitativeValue", "value": "0.33 lbs"},
                   "width": "2.76", "height": "6.0", "depth": "0"}
        state = {"Breadcrumbs": [{"Description": "Cell Phones"}],
                 "Properties": [{"GroupName": "Display", "PropertyList": [
                     {"Key": "Screen Size", "Value": "5.6&quot;"}, {"Key": "Resolution", "Value": "2220 x 1080"}]}]}
        return ('<html><script type="application/ld+json">%s</script><script>window.__initialState__ = %s;</script>'
                '</html>' % (json.dumps(context, separators=(",", ":")), json.dumps(state, separators=(",", ":"))))
    if name == "elsewhere":
        return '<html>{"Breadcrumbs":[],"Weight","Value":"9 lbs"}</html>'
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self, status, body, kind="text/html"):
            if isinstance(body, str):
                body = body.encode()
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            with open(args.log, "a") as log:
                log.write(self.requestline + "\n")
            path, _, query = self.path.partition("?")
            fields = {k: v[0] for k, v in urllib.parse.parse_qs(query, keep_blank_values=True).items()}
            if path == "/software/HTTP_TEST.txt":
                return self.answer(200, test_file(), "text/plain")
            if path == FINDING_PATH:
                if fields.get("keywords") == "Latitude Broken":
                    return self.answer(500, "Internal Server Error")
                status, body = finding_answer(fields.get("keywords", ""))
                return self.answer(status, json.dumps(body), "application/json")
            if path == LIST_PATH:
                return self.answer(200, list_page(port, fields.get("keyword", ""), int(fields.get("Page", "1"))))
            if path.startswith("/p/"):
                page = product_page(path[3:])
                if page is not None:
                    return self.answer(200, page)
            self.answer(404, "")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    print("READY %d" % port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
