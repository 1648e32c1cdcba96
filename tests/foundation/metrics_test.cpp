// The text /metrics serves, and the switch that stops the counters.
#include "foundation/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The rendered text from the family `name` on (families of other code come first or not at all).
std::string From(const std::string& name) {
  // Render also includes families registered by other tests in the same process, so the helper
  // keeps only the text from this family's HELP line onward.
  const std::string text = metrics::Render();
  const size_t at = text.find("# HELP " + name + " ");
  return at == std::string::npos ? std::string() : text.substr(at);
}

metrics::Family Fixed(const std::string& name, const std::string& type, const std::string& help,
                      std::vector<metrics::Sample> samples) {
  // The samples are captured by value, so every render appends the same list.
  return {name, type, help, [samples](std::vector<metrics::Sample>& out) {
            out.insert(out.end(), samples.begin(), samples.end());
          }};
}

TEST(Metrics, RenderWritesHelpTypeAndEachSampleWithItsLabels) {
  // A sample's label text goes in braces after the name. An empty label writes the bare name, as
  // the gauge line shows.
  metrics::AddFamily(Fixed("hbtest_render_total", "counter", "Commands served.",
                           {{"command=\"100\"", 3}, {"command=\"other\"", 0}}));
  metrics::AddFamily(Fixed("hbtest_render_level", "gauge", "A level.", {{"", 7}}));
  EXPECT_EQ(From("hbtest_render_total"),
            "# HELP hbtest_render_total Commands served.\n"
            "# TYPE hbtest_render_total counter\n"
            "hbtest_render_total{command=\"100\"} 3\n"
            "hbtest_render_total{command=\"other\"} 0\n"
            "# HELP hbtest_render_level A level.\n"
            "# TYPE hbtest_render_level gauge\n"
            "hbtest_render_level 7\n");
}

TEST(Metrics, ValuesAreWholeWhenIntegralAndExactOtherwise) {
  struct Case {
    double value;
    const char* text;
  };
  // Integral values in this range print without a decimal point. 0.1 prints with 17 significant
  // digits, so the printed text reads back as the same double. 1e20 uses exponent form, and the
  // infinities and NaN print as +Inf, -Inf and NaN.
  const Case cases[] = {
      {0, "0"},
      {-3, "-3"},
      {1700000000, "1700000000"},
      {9007199254740991.0, "9007199254740991"},
      {0.25, "0.25"},
      {1700000000.5, "1700000000.5"},
      {0.1, "0.10000000000000001"},
      {1e20, "1e+20"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) {
    // Adding the same name on each pass replaces the family, so From sees only one hbtest_value
    // block.
    metrics::AddFamily(Fixed("hbtest_value", "gauge", "v", {{"", c.value}}));
    EXPECT_EQ(From("hbtest_value"), std::string("# HELP hbtest_value v\n# TYPE hbtest_value gauge\nhbtest_value ") +
                                        c.text + "\n");
  }
}

TEST(Metrics, AFamilyAddedAgainReplacesTheFirstInItsPlace) {
  metrics::AddFamily(Fixed("hbtest_first", "counter", "old", {{"", 1}}));
  metrics::AddFamily(Fixed("hbtest_second", "gauge", "second", {}));
  // The replacement keeps the first registration's position, so hbtest_second is still rendered
  // after it.
  metrics::AddFamily(Fixed("hbtest_first", "counter", "new", {{"", 2}}));
  EXPECT_EQ(From("hbtest_first"),
            "# HELP hbtest_first new\n# TYPE hbtest_first counter\nhbtest_first 2\n"
            "# HELP hbtest_second second\n# TYPE hbtest_second gauge\n");
}

TEST(Metrics, CountersSkipTheirAddsWhileOffAndGaugesDoNot) {
  // Counter and Gauge are local to this test, so only the global enabled switch is shared with
  // other tests. It is turned back on before the test ends.
  metrics::Counter counter;
  metrics::Gauge gauge;
  ASSERT_TRUE(metrics::Enabled());
  counter.Add(2);
  metrics::SetEnabled(false);
  // While the switch is off the counter drops this add, but the gauge applies both its add and its
  // sub.
  counter.Add(5);
  gauge.Add(3);
  gauge.Sub();
  EXPECT_EQ(counter.Value(), 2u);
  EXPECT_EQ(gauge.Value(), 2);
  metrics::SetEnabled(true);
  counter.Add();
  EXPECT_EQ(counter.Value(), 3u);
}

}  // namespace
