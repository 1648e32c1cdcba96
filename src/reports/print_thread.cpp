/*
 * Runs the single printing thread as a Service: the worker loads the templates in force, then
 * takes requests from the shared queue and prints them, numbered from 1, until Take returns
 * nothing.
 */
#include "reports/print_thread.h"

#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "reports/label_job.h"
#include "reports/label_templates_in_force.h"
#include "reports/print_queue.h"

namespace {

void PrintAddRemoveThread(const std::atomic<bool>& stop) {
  LoadLabelTemplatesInForce();
  WriteLogF(1, "print_AddRemove_thread - LabelPrinter : %s\n", GetServerSettings().label_printer.c_str());
  int number = 0;
  while (std::optional<PrintRequest> request = LabelPrintQueue().Take(stop)) {
    PrintQueuedRequest(*request, ++number);
  }
  WriteLog("print_AddRemove_thread - cleanup\n", 1);
}

class PrintThread : public Service {
 public:
  bool Start() override {
    // The queue is reopened on each start, since a stop closes it.
    LabelPrintQueue().Open();
    return worker_.Start();
  }
  void RequestStop() override {
    worker_.RequestStop();
    // Closing the queue wakes a thread blocked in Take so it can return and the thread can end.
    LabelPrintQueue().Close();
  }
  bool Join(std::chrono::milliseconds timeout) override { return worker_.Join(timeout); }

 private:
  WorkerThread worker_{PrintAddRemoveThread};
};

}  // namespace

Service& LabelPrintThread() {
  static PrintThread* thread = new PrintThread;  // outlives a thread that ends late at exit
  return *thread;
}
