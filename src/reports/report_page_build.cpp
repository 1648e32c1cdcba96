/*
 * Turns a template and a collection's records into PageDocuments, the display lists the page
 * drawer draws. BuildDocuments picks systems by index and gathers their devices into one subject.
 * kReportDeviceOnePage makes one document per device; every other type makes one document for the
 * whole choice. Build fills the header and then adds items. User-defined templates follow their
 * row order. Other types use a fixed order: titles, file, picture and statistics, then user
 * captions under "Report Information", then system sections and field rows. The certificate
 * (one-page devices only) and the foot box come last.
 */
#include "reports/report_page_build.h"

#include <algorithm>

#include "foundation/text_helpers.h"
#include "platform/fs.h"

namespace {

// Row names with a meaning of their own; every other row is a user-defined caption.
const char* const kRowKinds[] = {
    "<TITLE>", "<TITLE2>", "<TITLE3>", "<IMAGE_TOP_RIGHT>", "<CHASSIS_IMAGE>", "<FILE>", "<ERASURE_STATISTICS>",
    "<SYSTEM_OTHERDEVICES>", "<SYSTEM_PROCESSING_INFO>", "<VERIFY_TYPE>", "<SYSTEM_FIELD>", "<SYSTEST_FIELD>",
    "<DEVICE_FIELD>",
};

// Exact, case-sensitive match against the known row kinds.
bool IsRowKind(const std::string& name) {
  for (const char* k : kRowKinds) {
    if (name == k) return true;
  }
  return false;
}

// A row named "<BLANK>" is not a known kind, so it still counts as a user row when its value is
// not "<BLANK>".
bool IsUserRow(const TemplateRow& row) { return !IsRowKind(row.name) && row.value != "<BLANK>"; }

// The first row with that name wins; later duplicates are never seen. Returns nullptr when there
// is none.
const TemplateRow* FindRow(const ReportTemplate& t, const std::string& name) {
  for (const TemplateRow& row : t.rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

bool IsSystemType(int type) { return type == kReportSystemTable || type == kReportSystemList; }
bool IsTableType(int type) { return type == kReportDeviceTable || type == kReportSystemTable; }

PageItem Item(PageItem::Kind kind, const std::string& text = {}) {
  PageItem item;
  item.kind = kind;
  item.text = text;
  return item;
}

// An unreadable file gives an empty string, so the description paragraph is just empty.
std::string FileText(const std::string& path) {
  std::string text;
  if (!fs::ReadText(fs::Resolve(path), text)) return {};
  return text;
}

// Real reports use the first system's first testing picture. The preview, or a system with no
// pictures, falls back to the bundled laptop picture.
std::string ChassisPicture(const PageSubject& s, const PageContext& ctx) {
  if (!ctx.preview && !s.systems.empty() && !s.systems[0]->testing.pictures.empty()) {
    return fs::Resolve(s.systems[0]->testing.pictures[0]);
  }
  return fs::Resolve("images\\laptop.jpg");
}

PageItem InfoRow(const TemplateRow& row, const PageSubject& s, const PageContext& ctx) {
  // A row named "<BLANK>" gets an empty caption, so only its value shows.
  PageItem item = Item(PageItem::kInfoRow, row.name == "<BLANK>" ? std::string() : row.name);
  // "<UNDERLINE>" always draws a line to write on. "<PROMPT>" does so only in real reports; the
  // preview shows its sample instead.
  if (row.value == "<UNDERLINE>" || (!ctx.preview && row.value == "<PROMPT>")) {
    item.underline = true;
  } else if (ctx.preview) {
    item.value = PlaceholderSample(row.value);
  } else {
    // The placeholder is filled from the subject's first device, or from null when the subject has
    // no devices.
    FillHeaderPlaceholder(row.value, item.value, s.devices.empty() ? nullptr : s.devices[0], ctx.moment, kStyleText,
                          1);
  }
  return item;
}

// The items one template row stands for on its own (title, description, picture,
// statistics, user row); nothing for the rows drawn in sections.
void AddRowItems(const TemplateRow& row, const PageSubject& s, const ReportCollection& c, const PageContext& ctx,
                 std::vector<PageItem>& out) {
  // Title sizes step down by index: <TITLE> 10, <TITLE2> 9, <TITLE3> 8. The return keeps a title
  // from also matching the later branches.
  static const char* const kTitles[] = {"<TITLE>", "<TITLE2>", "<TITLE3>"};
  for (int i = 0; i < 3; ++i) {
    if (row.name != kTitles[i]) continue;
    PageItem title = Item(PageItem::kTitle, row.value);
    title.size = 10 - i;
    out.push_back(title);
    return;
  }
  if (row.name == "<FILE>") {
    out.push_back(Item(PageItem::kHeading, "Erasure Description"));
    out.push_back(Item(PageItem::kParagraph, FileText(row.value)));
  } else if (row.name == "<CHASSIS_IMAGE>") {
    PageItem picture = Item(PageItem::kPicture, ChassisPicture(s, ctx));
    picture.scale = 0.45;
    out.push_back(picture);
  } else if (row.name == "<ERASURE_STATISTICS>") {
    std::vector<const report_device_struct*> all;
    for (const auto& d : c.devices) all.push_back(d.get());
    // Variants containing "_ALL" count every device of the collection; others count only this
    // document's devices.
    bool every = row.value.find("_ALL") != std::string::npos;
    out.push_back(Item(PageItem::kHeading, "Erasure Results Summary"));
    PageItem table = Item(PageItem::kTable);
    table.table = ErasureStatistics(row.value, every ? all : s.devices);
    out.push_back(table);
  } else if (IsUserRow(row)) {
    out.push_back(InfoRow(row, s, ctx));
  }
}

// System testing is added only for system layouts. Processing info and other devices need their
// marker rows in the template. System information is always added.
void AddSystemSections(const ReportTemplate& t, const report_system_struct& sys, std::vector<PageItem>& out) {
  if (IsSystemType(t.type)) AddSystemTesting(sys, out);
  if (FindRow(t, "<SYSTEM_PROCESSING_INFO>") != nullptr) AddProcessingInfo(sys, out);
  AddSystemInformation(sys, out);
  if (FindRow(t, "<SYSTEM_OTHERDEVICES>") != nullptr) AddOtherDevices(sys, out);
}

PageSubject OneSystem(const report_system_struct* sys, const std::vector<const report_device_struct*>& devices) {
  PageSubject one;
  one.systems.push_back(sys);
  one.devices = devices;
  return one;
}

// Systems, then their field rows: list layouts take each system in turn; tables show the
// system sections only when the document has one system.
void AddBody(const ReportTemplate& t, const PageSubject& s, const PageContext& ctx, std::vector<PageItem>& out) {
  if (IsTableType(t.type)) {
    // Tables list many entries, so the system sections appear only when the document holds exactly
    // one system.
    if (s.systems.size() == 1) AddSystemSections(t, *s.systems[0], out);
    AddFieldRows(t, s, ctx, out);
    return;
  }
  for (const report_system_struct* sys : s.systems) {
    std::vector<const report_device_struct*> devices;
    // Each system keeps only the subject's devices that belong to it, in subject order.
    for (const report_device_struct* d : s.devices) {
      if (std::find(sys->devices.begin(), sys->devices.end(), d) != sys->devices.end()) devices.push_back(d);
    }
    AddSystemSections(t, *sys, out);
    AddFieldRows(t, OneSystem(sys, devices), ctx, out);
  }
}

// Nothing is added without a first device that has a non-blank stored hash. The QR text joins
// serial, trimmed hash and result text.
void AddCertificate(const PageSubject& s, std::vector<PageItem>& out) {
  if (s.devices.empty()) return;
  const report_device_struct& dev = *s.devices[0];
  std::string hash = TrimWhiteSpace(dev.stored_hash);
  if (hash.empty()) return;
  PageItem cert = Item(PageItem::kCertificate, "Certification Hash: " + hash);
  cert.qr = "CERT;SN=" + dev.serial + ";HASH=" + hash + ";RESULT=" + dev.result_text;
  out.push_back(cert);
}

PageDocument Build(const ReportTemplate& t, const PageSubject& s, const ReportCollection& c, const PageContext& ctx) {
  PageDocument doc;
  doc.header.logo_path = fs::Resolve("images\\zpx_logo_rotated.jpg");
  // The top-right picture appears only when the template has that row; the row's value is the
  // picture path.
  if (const TemplateRow* right = FindRow(t, "<IMAGE_TOP_RIGHT>")) doc.header.top_right_path = fs::Resolve(right->value);
  doc.header.doc_id = ctx.doc_id;
  doc.header.date = ctx.moment.date;
  doc.header.time = ctx.moment.time;
  std::vector<PageItem>& out = doc.items;
  if (t.type == kReportUserDefined) {
    for (const TemplateRow& row : t.rows) AddRowItems(row, s, c, ctx, out);
    AddBody(t, s, ctx, out);
  } else {
    // Only the first entry of each pair is read. This fixed order holds whatever order the
    // template's rows are in.
    static const char* const kOrder[][2] = {
        {"<TITLE>", nullptr}, {"<TITLE2>", nullptr}, {"<TITLE3>", nullptr}, {"<FILE>", nullptr},
        {"<CHASSIS_IMAGE>", nullptr}, {"<ERASURE_STATISTICS>", nullptr},
    };
    for (const auto& kind : kOrder) {
      if (const TemplateRow* row = FindRow(t, kind[0])) AddRowItems(*row, s, c, ctx, out);
      // The rule after the titles is pushed even when the template has no <TITLE3> row.
      if (kind[0] == std::string("<TITLE3>")) out.push_back(Item(PageItem::kRule));
    }
    bool info = false;
    for (const TemplateRow& row : t.rows) info = info || IsUserRow(row);
    if (info) out.push_back(Item(PageItem::kHeading, "Report Information"));
    for (const TemplateRow& row : t.rows) {
      if (IsUserRow(row)) out.push_back(InfoRow(row, s, ctx));
    }
    AddBody(t, s, ctx, out);
  }
  if (t.type == kReportDeviceOnePage) AddCertificate(s, out);
  // The foot box is always the last item of every document.
  out.push_back(FootBox(c, s.devices));
  return doc;
}

}  // namespace

std::vector<PageDocument> BuildDocuments(const ReportTemplate& t, const ReportCollection& c,
                                         const std::vector<int>& systems, const PageContext& ctx) {
  PageSubject all;
  // Index 0 is never taken, so a requested 0 is ignored. An empty `systems` takes indexes 1 to
  // size-1. For example, {2} takes only c.systems[2].
  for (size_t i = 1; i < c.systems.size(); ++i) {
    bool wanted = systems.empty();
    for (int s : systems) wanted = wanted || s == static_cast<int>(i);
    if (!wanted) continue;
    all.systems.push_back(c.systems[i].get());
    for (const report_device_struct* d : c.systems[i]->devices) all.devices.push_back(d);
  }
  std::vector<PageDocument> docs;
  // For the one-page device type, two systems with 3 and 2 devices give 5 documents, in system
  // then device order.
  if (t.type != kReportDeviceOnePage) {
    docs.push_back(Build(t, all, c, ctx));
    return docs;
  }
  for (const report_system_struct* sys : all.systems) {
    for (const report_device_struct* d : sys->devices) docs.push_back(Build(t, OneSystem(sys, {d}), c, ctx));
  }
  return docs;
}
