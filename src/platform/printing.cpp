/*
 * Talks to CUPS through a new connection for each call, which Connect opens to the server named by
 * the environment. ListPrinters reads the destinations, and PrinterDefaultMedia asks one queue for
 * its default media and resolution, converting CUPS hundredths of a millimetre to points.
 * PrintPdfJob creates a job, streams the file into it as a single PDF document, then finishes it.
 * The unique_ptr wrappers free each connection, destination and info block on every return path.
 */
#include "platform/printing.h"

#include <cups/cups.h>

#include <fstream>
#include <memory>

namespace {

constexpr int kConnectTimeoutMs = 30000;
// One inch is 2540 hundredths of a millimetre and 72 points, so an A4 width of 21000 gives about
// 595.3 points.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

// One connection per call: the server is read from the environment each time, and no call
// depends on a connection another thread left behind.
struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

Connection Connect() {
  // Clears any server set earlier in the process, so each connection sees the environment as it is
  // now.
  cupsSetServer(nullptr);  // back to CUPS_SERVER of the environment, else the system's
  return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kConnectTimeoutMs, nullptr));
}

struct DestCloser {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestCloser>;

struct InfoCloser {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, InfoCloser>;

std::string LastError() { return cupsLastErrorString() != nullptr ? cupsLastErrorString() : "unknown error"; }

}  // namespace

std::vector<PrinterInfo> ListPrinters() {
  std::vector<PrinterInfo> printers;
  Connection http = Connect();
  if (!http) return printers;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(http.get(), &dests);
  for (int i = 0; i < count; ++i) {
    // Named instances of a queue are skipped, so each queue is listed once.
    if (dests[i].instance != nullptr) continue;
    PrinterInfo info;
    info.name = dests[i].name;
    const char* text = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
    if (text != nullptr) info.description = text;
    info.is_default = dests[i].is_default != 0;
    printers.push_back(info);
  }
  cupsFreeDests(count, dests);
  return printers;
}

bool PrinterDefaultMedia(const std::string& printer, PrinterMedia& media) {
  Connection http = Connect();
  if (!http) return false;
  Dest dest(cupsGetNamedDest(http.get(), printer.c_str(), nullptr));
  if (!dest) return false;
  DestInfo info(cupsCopyDestInfo(http.get(), dest.get()));
  if (!info) return false;
  // A queue without a driver (raw) offers no media of its own.
  if (cupsFindDestSupported(http.get(), dest.get(), info.get(), "media") == nullptr) return false;
  cups_size_t size{};
  ipp_attribute_t* named = cupsFindDestDefault(http.get(), dest.get(), info.get(), "media");
  const char* name = named != nullptr ? ippGetString(named, 0, nullptr) : nullptr;
  // The queue's default media name is tried first; when it is missing or cannot be resolved, the
  // destination's own default media is used instead.
  if ((name == nullptr ||
       !cupsGetDestMediaByName(http.get(), dest.get(), info.get(), name, CUPS_MEDIA_FLAGS_DEFAULT, &size)) &&
      !cupsGetDestMediaDefault(http.get(), dest.get(), info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    return false;
  }
  // A size without width or length is treated as having no media.
  if (size.width <= 0 || size.length <= 0) return false;
  media.width_pt = size.width * kPointsPerHundredthMm;
  media.height_pt = size.length * kPointsPerHundredthMm;
  media.left_pt = size.left * kPointsPerHundredthMm;
  media.right_pt = size.right * kPointsPerHundredthMm;
  media.top_pt = size.top * kPointsPerHundredthMm;
  media.bottom_pt = size.bottom * kPointsPerHundredthMm;
  ipp_attribute_t* resolution = cupsFindDestDefault(http.get(), dest.get(), info.get(), "printer-resolution");
  if (resolution != nullptr) {
    ipp_res_t units;
    int y = 0;
    int x = ippGetResolution(resolution, 0, &y, &units);
    // A resolution given per centimetre is turned into dots per inch and rounded: 118 per cm
    // becomes 299.72, then 300.
    media.dpi = units == IPP_RES_PER_CM ? static_cast<int>(x * 2.54 + 0.5) : x;
  }
  return true;
}

int PrintPdfJob(const std::string& printer, const std::string& path, const std::string& title, std::string& error) {
  // The file is opened before any contact with the server, so a missing file never creates a job.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return 0;
  }
  Connection http = Connect();
  if (!http) {
    error = std::string("cannot reach the print server ") + cupsServer();
    return 0;
  }
  Dest dest(cupsGetNamedDest(http.get(), printer.c_str(), nullptr));
  if (!dest) {
    error = "no printer named '" + printer + "'";
    return 0;
  }
  DestInfo info(cupsCopyDestInfo(http.get(), dest.get()));
  int job_id = 0;
  if (cupsCreateDestJob(http.get(), dest.get(), info.get(), &job_id, title.c_str(), 0, nullptr) != IPP_STATUS_OK) {
    error = "cannot create the job: " + LastError();
    return 0;
  }
  // The final argument marks this as the job's last document.
  if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job_id, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                            1) != HTTP_STATUS_CONTINUE) {
    error = "cannot send the document: " + LastError();
    // The job is cancelled so that a job without a document is not left queued.
    cupsCancelDestJob(http.get(), dest.get(), job_id);
    return 0;
  }
  char buffer[65536];
  bool written = true;
  // Copies the file in 64 KiB blocks and stops at the first block the server refuses; the last,
  // partly filled read still gets sent.
  while (written && file) {
    file.read(buffer, sizeof buffer);
    if (file.gcount() > 0) {
      written = cupsWriteRequestData(http.get(), buffer, static_cast<size_t>(file.gcount())) == HTTP_STATUS_CONTINUE;
    }
  }
  // The document is finished even after a failed write, and either failure is reported.
  if (cupsFinishDestDocument(http.get(), dest.get(), info.get()) != IPP_STATUS_OK || !written) {
    error = "the print server did not take the document: " + LastError();
    return 0;
  }
  return job_id;
}
