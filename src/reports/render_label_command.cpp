// `hbserver render-label TEMPLATE LOG OUT [--dpi N]`: one label of a device log drawn into a
// PNG or PDF as for media of the label's size without margins, the current folder serving
// as the server folder. Nothing is printed and the server log is not touched.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/label_draw.h"
#include "reports/report_collection.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoLog = 3;
constexpr int kExitNoTemplate = 4;
constexpr int kExitWrite = 5;

int Usage(const char* why) {
  if (why != nullptr) std::fprintf(stderr, "render-label: %s\n", why);
  std::fprintf(stderr, "usage: hbserver render-label TEMPLATE LOG OUT [--dpi N]\n");
  return kExitUsage;
}

// A template given as a file path is read from there; otherwise it is looked up by name.
bool LoadTemplate(const std::string& arg, LabelTemplate& t) {
  std::string path = fs::Resolve(arg);
  std::string text;
  if (fs::Exists(path) && !fs::IsDirectory(path) && fs::ReadText(path, text)) {
    if (!ParseLabelTemplate(text, t)) return false;
    std::string name = path.substr(path.find_last_of('/') + 1);
    t.name = name.substr(0, name.rfind('.'));
    return true;
  }
  return LoadLabelTemplate(arg, t);
}

int Render(const std::string& template_arg, const std::string& log, const std::string& out, double dpi) {
  LabelTemplate t;
  if (!LoadTemplate(template_arg, t)) {
    std::fprintf(stderr, "render-label: cannot load label template '%s'\n", template_arg.c_str());
    return kExitNoTemplate;
  }
  ReportCollection collection;
  if (LoadDriveLog(&collection, log, false) < 0 || collection.devices.empty()) {
    std::fprintf(stderr, "render-label: cannot load device log '%s'\n", log.c_str());
    return kExitNoLog;
  }
  const report_device_struct* dev = collection.devices.front().get();
  std::string error;
  if (!RenderLabelFile(t, dev, dev->system, dpi, out, error)) {
    std::fprintf(stderr, "render-label: %s\n", error.c_str());
    return kExitWrite;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

int RunRenderLabel(int argc, char** argv) {
  std::string args[3];
  int given = 0;
  double dpi = 203;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dpi") {
      if (i + 1 >= argc) return Usage("--dpi needs a number");
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || n < 50 || n > 2400) return Usage("--dpi takes 50 to 2400");
      dpi = static_cast<double>(n);
    } else if (given < 3) {
      args[given++] = a;
    } else {
      return Usage("too many arguments");
    }
  }
  if (given < 3) return Usage(nullptr);
  std::string out = args[2];
  std::string ext = out.size() >= 4 ? out.substr(out.size() - 4) : "";
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".png" && ext != ".pdf") return Usage("OUT must end in .png or .pdf");
  // The drawing's log lines stay in memory: a render is no server run.
  HoldLog();
  int rc = Render(args[0], args[1], args[2], dpi);
  ReleaseLog();
  return rc;
}
