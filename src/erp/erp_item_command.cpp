// hbserver erp-item: ERP queue items given on the command line, sent in order through the
// deferred queue's own work and retries, a final failure recorded as the queue records it.
#include "erp/erp_item_command.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "database/active_database.h"
#include "database/deferred_processor.h"
#include "database/deferred_queue.h"
#include "erp/erp_settings.h"
#include "erp/register_erp.h"
#include "foundation/command_folder.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "profiles/product_store.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "usage: hbserver erp-item [--folder DIR] KIND KEY DATA [KIND KEY DATA]...\n"
    "  KIND: MAKOR_XML, MAKOR_STATUS, HTTP_POST or EBAY_UPLOAD; DATA: a text or @FILE\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "erp-item: %s\n%s", why.c_str(), kUsage);
  return kExitUsage;
}

std::optional<int> KindOf(const std::string& name) {
  for (int kind : {kDeferredMakorXml, kDeferredMakorStatus, kDeferredHttpPost, kDeferredEbayUpload}) {
    if (name == DeferredErrorName(kind)) return kind;
  }
  return std::nullopt;
}

struct Item {
  std::string name;
  DeferredEntry entry;
};

// Empty when the arguments are good, else what is wrong with them. "@FILE" is read from the
// folder the command was given in.
std::string ParseArguments(int argc, char** argv, std::string& folder, std::vector<Item>& items) {
  std::vector<std::string> words;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--folder") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--folder needs a value";
      folder = argv[++i];
    } else {
      words.push_back(a);
    }
  }
  if (words.empty() || words.size() % 3 != 0) return "items come as KIND KEY DATA";
  const std::string caller = CurrentFolder();
  for (size_t i = 0; i < words.size(); i += 3) {
    std::optional<int> kind = KindOf(words[i]);
    if (!kind) return "unknown kind " + words[i];
    Item item{words[i], {*kind, words[i + 1], "", words[i + 2]}};
    if (!item.entry.data.empty() && item.entry.data[0] == '@') {
      std::string file = item.entry.data.substr(1);
      if (file.empty() || !fs::ReadFile(FromCaller(caller, file), item.entry.data)) {
        return "cannot read " + file;
      }
    }
    items.push_back(item);
  }
  return {};
}

// The settings a server reads at start before its queue runs ERP work. HTTP POST items may
// go to the sheet service that the database profile in force names.
void LoadSettings(const std::vector<Item>& items) {
  LoadHBServerINI();
  if (!ActiveProfilePath().empty()) LoadProductINI(1);
  const std::string database = GetServerSettings().database_default;
  for (const Item& item : items) {
    if (item.entry.kind != kDeferredHttpPost && item.entry.kind != kDeferredEbayUpload) continue;
    if (!database.empty()) LoadActiveDatabase(database);
    break;
  }
  LoadERPSettings();
  RegisterErpDispatch();
  RegisterHttpServices();
}

}  // namespace

int RunErpItemCommand(int argc, char** argv) {
  std::string folder;
  std::vector<Item> items;
  std::string error = ParseArguments(argc, argv, folder, items);
  if (!error.empty()) return Usage(error);
  if (!EnterCommandFolder(folder, error)) {
    std::fprintf(stderr, "erp-item: %s\n", error.c_str());
    return kExitUsage;
  }
  HoldLog();
  LoadSettings(items);
  AppendHeldLog();
  HoldLog();

  const std::atomic<bool> never_stopped{false};
  bool all_sent = true;
  for (const Item& item : items) {
    WriteLogF(1, "erp-item %s for %s\n", item.name.c_str(), item.entry.source.c_str());
    std::optional<int> last =
        AttemptWithRetries([&item] { return RunDeferredWork(item.entry); }, true, never_stopped);
    const int result = last.value_or(kDeferredGeneralError);
    if (result != kDeferredSuccess) {
      RecordUnprocessed(item.entry, result);
      all_sent = false;
    }
    // Each item's lines reach the log as soon as it is done.
    AppendHeldLog();
    HoldLog();
    std::printf("%s %s: result %d\n", item.name.c_str(), item.entry.source.c_str(), result);
    std::fflush(stdout);
  }
  ReleaseLog();
  return all_sent ? 0 : 1;
}
