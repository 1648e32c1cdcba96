/*
 * Wires imaging into the start-up interface and the client link. Driver-database loading and list
 * filling become Parts callbacks. The driver and imaging panels' job sets become services. The
 * forced-driver hook and the client link's driver lookup and search display are set as well.
 */
#include "imaging/register_imaging.h"

#include "clientlink/services.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_lookup.h"
#include "imaging/driver_panel.h"
#include "imaging/forced_drivers.h"
#include "imaging/imaging_panel.h"

namespace {

void LookUpDrivers(const std::string& key, std::vector<DeviceEntry>& devices, int architecture_bits, int os_bits) {
  // One snapshot for the whole request: an import published meanwhile serves the next one.
  std::shared_ptr<const DriverIndex> index = DriverIndexSnapshot();
  DriverLookupOutcome outcome = DriverLookup(*index, key, devices, architecture_bits, os_bits);
  // Each device's driver path is logged on its own line before the lookup's lines and status are
  // shown.
  for (const DeviceEntry& device : devices) WriteLog(device.driver_path + "\n", 0);
  ShowDriverLookup(outcome.lines, outcome.status);
}

}  // namespace

void RegisterImaging(Parts& parts) {
  parts.load_driver_database = [] {
    SetDriverDatabaseLoading(true);
    LoadDriverDatabase();
    SetDriverDatabaseLoading(false);
  };
  parts.fill_driver_lists = [] {
    FillDriverPanelLists();
    RefreshImagingPanel();
  };
  AddService(parts, DriverPanelJobs());
  AddService(parts, ImagingPanelJobs());
  SetForcedDriverHook(AddImagingForcedDriver);
  ClientLinkServices& services = GetClientLinkServices();
  services.driver_lookup = LookUpDrivers;
  services.show_driver_search = ShowDriverSearchKey;
}
