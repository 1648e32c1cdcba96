// hbserver: the bench server. Parses its options, moves into the server folder and runs
// start-up; the console thread then serves posted work until the process ends.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chromebook/endpoint.h"
#include "clientlink/clientlink.h"
#include "console/chromebook_panel.h"
#include "console/database_panel.h"
#include "console/driver_config_panel.h"
#include "console/erp_settings_window.h"
#include "console/imaging_config_panel.h"
#include "console/console_server.h"
#include "console/reporting_panel.h"
#include "console/script_editor_window.h"
#include "console/shell_commands.h"
#include "console/updates_window_panel.h"
#include "console/web_console.h"
#include "database/db_export_command.h"
#include "database/register_database.h"
#include "erp/erp_item_command.h"
#include "erp/register_erp.h"
#include "erp/script_command.h"
#include "foundation/headless_console.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "foundation/metrics.h"
#include "foundation/parts.h"
#include "foundation/shutdown.h"
#include "foundation/startup.h"
#include "imaging/drivers_command.h"
#include "imaging/register_imaging.h"
#include "monitor/register.h"
#include "netboot/register.h"
#include "operators/operators.h"
#include "pricing/register_pricing.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/main_loop.h"
#include "platform/signals.h"
#include "platform/state.h"
#include "profiles/register_profiles.h"
#include "reports/label_draw.h"
#include "reports/register_reports.h"
#include "reports/verify_log_command.h"
#include "updates/register_updates.h"
#include "updates/updates_command.h"

namespace {

// Puts the program together: each subsystem fills its entries of the start-up interface.
void RegisterParts() {
  // main calls this before InitServer, so start-up finds every subsystem's entries filled.
  RegisterFoundationInternet(GetParts());
  RegisterProfiles(GetParts());
  RegisterNetboot(GetParts());
  RegisterClientLink(GetParts());
  RegisterMonitor(GetParts());
  RegisterChromebook(GetParts());
  RegisterReports(GetParts());
  RegisterDatabase(GetParts());
  RegisterErp(GetParts());
  RegisterOperators(GetParts());
  RegisterUpdates(GetParts());
  RegisterImaging(GetParts());
  RegisterPricing(GetParts());
}

// Printed for --help or -h, before any folder change or console start-up.
void PrintHelp() {
  std::printf(
      "Usage: hbserver [options]\n"
      "  --folder DIR    server folder to run in (default: the current folder)\n"
      "  --headless      no console; boxes are logged and take their safe default\n"
      "  --service       as the system service runs it: headless unless the server folder\n"
      "                  has config/console.ini\n"
      "  --no-metrics    counters off and no /metrics (to measure what they cost)\n"
      "  --console A:P   console address and port (default from config/console.ini,\n"
      "                  else 127.0.0.1:8080; port 0 takes a free one)\n"
      "  --web DIR       folder of the console's pages\n"
      "  -minimaltitle   short window title\n"
      "  --help          this text\n"
      "hbserver verify-log FILE...  checks device logs against their certification hash\n"
      "hbserver render-label TEMPLATE LOG OUT [--dpi N]\n"
      "                             draws the label of a device log as PNG or PDF (203 dpi)\n"
      "hbserver db-export [--folder DIR] [--profile NAME] LOG...\n"
      "                             writes the systems of device logs to a database profile\n"
      "hbserver erp-item [--folder DIR] KIND KEY DATA [KIND KEY DATA]...\n"
      "                             sends ERP queue items (MAKOR_XML, MAKOR_STATUS, HTTP_POST,\n"
      "                             EBAY_UPLOAD; DATA a text or @FILE) as the deferred queue does\n"
      "hbserver run-script [--folder DIR] [--limit-seconds N] NAME\n"
      "                             test-runs a script, writing http_script_debug.txt\n"
      "hbserver check-script FILE...\n"
      "                             lists the faulty lines of script files\n"
      "hbserver updates [--folder DIR] [--apply [NAME...]]\n"
      "                             lists the product updates as the updates window does;\n"
      "                             --apply downloads the recommended rows, or those named\n"
      "hbserver drivers [--folder DIR] import [--cab] FOLDER... | reindex | search TEXT [ARCH [OS]]\n"
      "                             imports, reindexes or searches the driver repository\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Subcommands match only as the first argument. They do their own parsing and exit code and
  // return before signals, the folder change or any console are set up.
  if (argc > 1 && std::string(argv[1]) == "verify-log") return RunVerifyLog(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "render-label") return RunRenderLabel(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "db-export") return RunDbExport(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "erp-item") return RunErpItemCommand(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "run-script") return RunScriptCommand(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "check-script") return CheckScriptCommand(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "updates") return RunUpdatesCommand(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "drivers") return RunDriversCommand(argc, argv);
  // Only the server mode reaches this point; every subcommand above has already returned.
  PrepareSignals();
  SetRelaunchArguments(argc, argv);

  std::vector<std::string> switches;
  std::string folder;
  std::string console_address;
  std::string web_folder = HB_WEB_DIR;
  bool headless = false;
  bool service = false;
  // Unknown arguments, and --folder, --console or --web given last without a value, go into
  // switches, which InitServer receives.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--service") {
      service = true;
    } else if (a == "--no-metrics") {
      metrics::SetEnabled(false);
    } else if (a == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--console" && i + 1 < argc) {
      console_address = argv[++i];
    } else if (a == "--web" && i + 1 < argc) {
      web_folder = argv[++i];
    } else {
      switches.push_back(a);
    }
  }
  // The folder is changed before getcwd, so server_folder records the chosen folder; a failed
  // change exits with 2.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "hbserver: cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
    return 2;
  }
  // getcwd fails, for example, when the path does not fit PATH_MAX bytes; the server then exits
  // with 2 instead of running without a known folder.
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    std::fprintf(stderr, "hbserver: cannot read the current folder\n");
    return 2;
  }
  ProcessState& state = State();
  state.server_folder = cwd;
  // --service turns headless on only when config/console.ini is absent from the server folder;
  // --headless forces it whatever the folder holds.
  if (service && !fs::Exists(fs::Resolve("config/console.ini"))) headless = true;
  state.headless = headless;

  // Both consoles are static, so the pointers given to SetConsole stay valid beyond main's stack
  // frame.
  static HeadlessConsole headless_console;
  static WebConsole web_console;
  // The headless console is set first, so anything shown before a console server runs goes through
  // it.
  SetConsole(&headless_console);
  std::unique_ptr<ConsoleServer> console_server;
  bool console_after_start_up = false;
  // When the server does not start, start_console falls back to the headless console and the
  // process runs on without one; any refusal is printed in both cases.
  auto start_console = [&] {
    bool started = console_server->Start();
    if (!console_server->Refusal().empty()) std::fprintf(stderr, "hbserver: %s\n", console_server->Refusal().c_str());
    if (started) {
      SetConsole(&web_console);
      std::printf("Console: %s\n", console_server->Url().c_str());
      std::fflush(stdout);
    } else {
      SetConsole(&headless_console);
      std::fprintf(stderr, "hbserver: %s\nRunning without a console.\n", console_server->Error().c_str());
    }
  };
  if (!headless) {
    ConsoleOptions options = LoadConsoleOptions();
    options.web_folder = web_folder;
    if (!console_address.empty()) {
      auto colon = console_address.rfind(':');
      options.address = console_address.substr(0, colon);
      if (colon != std::string::npos) options.port = static_cast<uint16_t>(std::atoi(console_address.c_str() + colon + 1));
    }
    console_server = std::make_unique<ConsoleServer>(web_console, options);
    // A console other hosts reach opens once the operator accounts are loaded (start-up);
    // meanwhile the web console keeps start-up's menus and notices for its pages.
    console_after_start_up = !IsLoopbackAddress(options.address);
    if (console_after_start_up) {
      // The web console is selected before its server runs, so start-up's menus and notices reach
      // it.
      SetConsole(&web_console);
    } else {
      // A loopback console starts now, before start-up.
      start_console();
    }
  }
  RegisterShellCommands();
  RegisterChromebookPanel();
  RegisterReportingPanel();
  RegisterDatabasePanel();
  RegisterErpSettingsWindow();
  RegisterScriptEditorWindow();
  RegisterUpdatesWindowPanel();
  RegisterDriverConfigPanel();
  RegisterImagingConfigPanel();

  // ShutdownServer runs on a detached thread of its own, so the signal thread returns at once
  // instead of blocking in the shutdown.
  StartSignalThread([](int) {
    std::thread([] { ShutdownServer(false); }).detach();
  });

  RegisterParts();
  InitServer(switches);
  // A console reachable from other hosts starts only now, after InitServer has run.
  if (console_after_start_up) start_console();
  // The refusal, URL or error printed earlier is also written to the log at level 1.
  if (console_server && !console_server->Refusal().empty()) WriteLog(console_server->Refusal() + "\n", 1);
  if (console_server && !console_server->Url().empty()) {
    WriteLog("Console at " + console_server->Url() + "\n", 1);
  } else if (console_server) {
    WriteLog(console_server->Error() + "\n", 1);
  }
  RunMainLoop();
  // main returns 1 only if RunMainLoop returns.
  return 1;
}
