// One sample of the /metrics text, as the process would render it now or as a server
// answered it, for tests that check a counter or gauge moved.
#pragma once

#include <optional>
#include <string>

// The value of the line `sample` (name and labels as the text writes them, e.g.
// `hbserver_erp_uploads_total{result="done"}`) in metrics::Render(); nothing when no such
// line is there.
std::optional<double> MetricValue(const std::string& sample);
// The same in `text`, a /metrics answer.
std::optional<double> MetricValue(const std::string& text, const std::string& sample);
