// The ERP settings window in its three modes: "ERP Settings" (menu 10466), "Marketplace
// Settings" (10465) and "Erasure Method Mapping" (4004), one open at a time.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "console/erp_settings_form.h"
#include "console/market_form.h"
#include "console/method_map_form.h"
#include "console/panels.h"

// The window's page is /static/window.html?model= this name, whatever its mode.
constexpr const char* kErpWindowName = "ERP Settings Window";

enum class ErpWindowMode { kClosed, kErp, kMarket, kMethodMap };

class ErpSettingsWindow {
 public:
  // Reads the mode's file and opens the window; false, doing nothing, while it is open.
  bool Open(ErpWindowMode mode);
  ErpWindowMode Mode();
  // The page's heading: the mode's title.
  std::string Title();
  std::vector<PanelField> Fields();
  // "set" (key, value) and "run" (button: save, close, add_mapping, delete_mapping); "" or
  // the error to show.
  std::string Command(const std::string& command, const PanelArgs& args);

 private:
  std::string Set(const std::string& key, const std::string& value);
  std::string SetErpField(const std::string& key, const std::string& value);
  std::string SetMarketField(const std::string& key, const std::string& value);
  std::string SetMapField(const std::string& key, const std::string& value);
  std::string Run(const std::string& button);
  std::string SaveErp();
  std::string SaveMarket();
  std::string ChangeMap(bool add);

  std::mutex mutex_;
  ErpWindowMode mode_ = ErpWindowMode::kClosed;
  ErpForm erp_;
  MarketForm market_;
  MethodMapForm map_;
  std::string message_;  // what the last save did
};

ErpSettingsWindow& GetErpSettingsWindow();

void RegisterErpSettingsWindow();
