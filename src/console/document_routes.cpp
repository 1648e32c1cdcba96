#include "console/document_routes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "console/console_replies.h"
#include "console/shell.h"
#include "platform/fs.h"
#include "platform/main_loop.h"

namespace {

bool IsWebAddress(const std::string& target) {
  return target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0;
}

// A command handed to the main loop that its requester may still call off.
struct PostedCommand {
  // A command moves from Waiting to Running to Done, or from Waiting to CalledOff when the
  // requester gives up first; all changes happen under `mutex`.
  enum { kWaiting, kRunning, kDone, kCalledOff };
  std::mutex mutex;
  std::condition_variable changed;
  int state = kWaiting;
};

}  // namespace

HttpResponse DocumentReply(WebConsole& console, int64_t id) {
  std::string target = console.DocumentTarget(id);
  // An empty target means the console holds no document with that id.
  if (target.empty()) return HttpResponse::Text(404, "Unknown document\n");
  if (IsWebAddress(target)) {
    HttpResponse r;
    r.status = 302;
    r.headers.emplace_back("Location", target);
    return r;
  }
  HttpResponse r = FileReply(fs::Resolve(target));
  if (r.status == 404) return HttpResponse::Text(404, "The file " + target + " could not be opened.\n");
  return r;
}

HttpResponse OpenCommandReply(WebConsole& console, int command) {
  // Ids after `before` are the documents this command opened.
  int64_t before = console.LastDocumentId();
  // Shared so the posted task can still reach the state after this function has answered 503 and
  // returned.
  auto posted = std::make_shared<PostedCommand>();
  PostToMainLoop([command, posted] {
    {
      std::lock_guard<std::mutex> lock(posted->mutex);
      // A command called off before it started is dropped without running.
      if (posted->state == PostedCommand::kCalledOff) return;
      posted->state = PostedCommand::kRunning;
    }
    GetShell().Dispatch(command);
    std::lock_guard<std::mutex> lock(posted->mutex);
    posted->state = PostedCommand::kDone;
    posted->changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(posted->mutex);
    if (!posted->changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return posted->state == PostedCommand::kDone; })) {
      // Only a command that has not started can be called off; a running one is waited for without
      // a time limit.
      if (posted->state == PostedCommand::kWaiting) {
        posted->state = PostedCommand::kCalledOff;
        return HttpResponse::Text(503, "The server is busy: nothing was opened. Try again.\n");
      }
      // Already running: opening a document is quick, so its answer is worth the wait.
      posted->changed.wait(lock, [&] { return posted->state == PostedCommand::kDone; });
    }
  }
  int64_t document = console.NewestDocument(before);
  // 0 means the command added no document after `before`.
  if (document == 0) return HttpResponse::Text(200, "There is nothing to show.\n");
  return DocumentReply(console, document);
}
