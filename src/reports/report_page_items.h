// The display list of a report document: the items a page shows, top to bottom, made from
// sample values for the preview or from a collection for the generator, and drawn by one
// drawer, so that the preview and the PDF files never disagree on order or look.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A table of monospaced columns; headings are repeated on every page the rows continue on.
struct PageTable {
  std::vector<std::string> headings;
  std::vector<bool> barcode;  // per column: values drawn as Code 39
  std::vector<std::vector<std::string>> rows;
  bool totals = false;  // the last row is a totals row, set off by a rule
};

// One numbered entry of a list layout: "%d)  %s" then a "%-20s %s" line per field.
struct PageEntry {
  std::string title;
  std::vector<std::pair<std::string, std::string>> lines;  // caption, value
  std::vector<bool> barcode;
};

struct PageItem {
  enum Kind {
    kTitle,        // text centred, bold, `size` points
    kRule,         // a line across the page
    kHeading,      // text centred, bold
    kParagraph,    // text wrapped within the margins
    kPicture,      // picture file `text` at `scale` of its size, on the left
    kInfoRow,      // "name :" and value (an underline when `underline`)
    kMono,         // monospaced lines
    kTable,        // table
    kEntry,        // list entry
    kCertificate,  // "Certification Hash: VALUE" and, beside it, the QR code of `qr`
    kFoot,         // the foot box: drive notes, methods, rules
  };
  Kind kind = kTitle;
  std::string text, value, qr;
  double size = 10;
  double scale = 1;
  bool underline = false;
  std::vector<std::string> lines;
  PageTable table;
  PageEntry entry;
  std::vector<std::string> notes, methods, rules;  // kFoot
};

// The header drawn at the top of the document's first page.
struct PageHeader {
  std::string logo_path;       // resolved file path; empty or unreadable: no logo, no texts
  std::string top_right_path;  // picture of the "<IMAGE_TOP_RIGHT>" row, or empty
  std::string doc_id, date, time;
};

// One document: it starts on a new page.
struct PageDocument {
  PageHeader header;
  std::vector<PageItem> items;
};
