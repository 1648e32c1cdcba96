// A private CUPS server for a test (scripts/peers.d/cups) with the listener its raw queue
// sends to; CUPS_SERVER points at it while it runs.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/peer_process.h"

class CupsPeer {
 public:
  CupsPeer() = default;
  CupsPeer(const CupsPeer&) = delete;
  ~CupsPeer();

  // Starts cupsd with its files below `folder` ("pdf" and "raw" queues); false when it did
  // not come up.
  bool Start(const std::string& folder);
  // Where the "pdf" queue writes its documents.
  std::string PdfFolder() const { return folder_ + "/cups/pdf"; }
  // The documents the "raw" queue sent so far, each whole, in arrival order.
  std::vector<std::string> Captured();

 private:
  void Listen();

  std::string folder_;
  Peer cupsd_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread capture_;
  std::mutex mutex_;
  std::vector<std::string> captured_;
};

struct JobRecord {
  int id = 0;
  std::string title, format, user;
  int state = 0;
};
// Every job (pending and completed) of `printer` on the server in force.
std::vector<JobRecord> JobRecords(const std::string& printer);
// The size of each page of a PDF file in points, as pdfinfo reads it ("612 x 792").
std::vector<std::string> PdfPageSizes(const std::string& path);
// The text of a PDF file (pdftotext).
std::string PdfText(const std::string& path);
// Runs `command` and returns its standard output.
std::string CommandOutput(const std::string& command);
