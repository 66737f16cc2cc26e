#include "cli/build_output.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/frd_zma.h"
#include "cli/options.h"

namespace dualreflex {
namespace {

// A design's file in -o DIR/: the name kept where a file name can hold it.
TEST(ResponseFileName, MakesTheNameSafeAndAddsTheNumber) {
  struct Case {
    const char* name;
    int number;
    OutputFormat format;
    const char* file;
  } cases[] = {
      {"", 3, OutputFormat::frd, "design-3.frd"},
      {"my box", 2, OutputFormat::zma, "my_box-2.zma"},
      {"../etc/passwd", 1, OutputFormat::frd, "_._etc_passwd-1.frd"},
      {".hidden", 1, OutputFormat::frd, "_hidden-1.frd"},
      {"a/b\\c:d*e", 7, OutputFormat::frd, "a_b_c_d_e-7.frd"},
      {"caf\xC3\xA9", 1, OutputFormat::zma, "caf__-1.zma"},
      {"W-8_v1.2", 12, OutputFormat::frd, "W-8_v1.2-12.frd"},
  };
  for (const Case& c : cases) {
    ComputedDesign design;
    design.name = c.name;
    design.number = c.number;
    EXPECT_EQ(responseFileName(c.format, design), c.file) << c.name;
  }
  ComputedDesign longName;
  longName.name = std::string(200, 'x');
  longName.number = 1;
  EXPECT_EQ(responseFileName(OutputFormat::frd, longName), std::string(64, 'x') + "-1.frd");
}

// The options' values in the design's units: a wall with its unit, the
// sides of --inside in the design's unit or their own.
TEST(BuildSettings, ReadsLengthsInTheirUnits) {
  Options options;
  options.build.wanted = true;
  options.build.wall = "0.75in";
  options.build.inside = "35:?:300mm";
  options.build.vd = "0.1ft3";
  const auto settings = BuildSettings::read(options, std::string("9"));
  ASSERT_TRUE(settings.ok());
  const BuiltBox metric = buildBox(*settings, UnitSystem::metric, 40, 20, 5, {6.4, 6.4, 6.4});
  EXPECT_DOUBLE_EQ(metric.request.wall, 1.905);
  EXPECT_EQ(metric.request.sizing.kind, build_plan::Sizing::Kind::inside);
  EXPECT_DOUBLE_EQ(*metric.request.sizing.sides[0], 35);
  EXPECT_FALSE(metric.request.sizing.sides[1].has_value());
  EXPECT_DOUBLE_EQ(*metric.request.sizing.sides[2], 30);
  EXPECT_NEAR(metric.request.driverVolume, 2.8316846592, 1e-9);  // --vd over the file's
  ASSERT_TRUE(metric.plan.has_value()) << metric.fault;
  EXPECT_DOUBLE_EQ(metric.plan->inner.width, 35);
  const BuiltBox imperial = buildBox(*settings, UnitSystem::imperial, 1.3, 0.6, 3, {9, 9, 9});
  EXPECT_DOUBLE_EQ(imperial.request.wall, 0.75);
  EXPECT_DOUBLE_EQ(*imperial.request.sizing.sides[0], 35);  // a bare side: the design's inches
  EXPECT_NEAR(*imperial.request.sizing.sides[2], 300 / 25.4, 1e-12);
  EXPECT_NEAR(imperial.request.driverVolume, 0.1, 1e-12);
  // Without --wall, the usual board of the design's units; the file's vd.
  Options plain;
  plain.build.wanted = true;
  const auto defaults = BuildSettings::read(plain, std::string("1.5"));
  ASSERT_TRUE(defaults.ok());
  EXPECT_DOUBLE_EQ(buildBox(*defaults, UnitSystem::metric, 40, 20, 5, {6, 6, 6}).request.wall, 1.8);
  EXPECT_DOUBLE_EQ(
      buildBox(*defaults, UnitSystem::metric, 40, 20, 5, {6, 6, 6}).request.driverVolume, 1.5);
  EXPECT_DOUBLE_EQ(buildBox(*defaults, UnitSystem::imperial, 1, 0.5, 3, {6, 6, 6}).request.wall,
                   0.75);
}

// The wall as the text and the table write it, in the heading and as each
// panel's thickness: at the usual decimals, and one too thin for them with
// as many more as keep two digits of it, never as a board of no thickness.
TEST(BuildPlanText, WritesEveryWallThatIsNotZeroAsNotZero) {
  struct Case {
    const char* wall;
    UnitSystem units;
    bool table;
    const char* written;  // the wall with its unit
    const char* drawn;    // and in the drawing's words (centimetres to 1 decimal)
  } cases[] = {
      {"18mm", UnitSystem::metric, false, "1.80 cm", "1.8 cm"},
      {"18mm", UnitSystem::metric, true, "18.0 mm", "1.8 cm"},
      {"0.75in", UnitSystem::metric, false, "1.90 cm", "1.9 cm"},
      {"0.75in", UnitSystem::imperial, false, "0.75 in", "0.75 in"},
      {"0.75in", UnitSystem::imperial, true, "0.75 in", "0.75 in"},
      {"0.5mm", UnitSystem::metric, false, "0.05 cm", "0.1 cm"},
      {"0.1mm", UnitSystem::metric, true, "0.1 mm", "0.010 cm"},
      {"0.01in", UnitSystem::imperial, false, "0.01 in", "0.01 in"},
      {"0.001mm", UnitSystem::metric, false, "0.00010 cm", "0.00010 cm"},
      {"0.004mm", UnitSystem::metric, false, "0.00040 cm", "0.00040 cm"},
      {"0.001mm", UnitSystem::metric, true, "0.0010 mm", "0.00010 cm"},
      {"0.04mm", UnitSystem::metric, true, "0.040 mm", "0.0040 cm"},
      {"0.001in", UnitSystem::imperial, false, "0.0010 in", "0.0010 in"},
      {"0.004in", UnitSystem::imperial, true, "0.0040 in", "0.0040 in"},
      {"1e-30mm", UnitSystem::metric, false, "1e-31 cm", "1e-31 cm"},
  };
  for (const Case& c : cases) {
    Options options;
    options.build.wanted = true;
    options.build.wall = c.wall;
    const auto settings = BuildSettings::read(options, std::nullopt);
    ASSERT_TRUE(settings.ok()) << c.wall;
    const bool metric = c.units == UnitSystem::metric;
    const BuiltBox box = buildBox(*settings, c.units, metric ? 40 : 1.4, metric ? 20 : 0.7,
                                  metric ? 5 : 2, {6.4, 6.4, 6.4});
    ASSERT_TRUE(box.plan.has_value()) << c.wall << ": " << box.fault;
    const std::string text = c.table ? buildPlanTable(box) : buildPlanText(box);
    const std::string written = c.written;
    EXPECT_NE(text.find("; walls " + written + ")\n"), std::string::npos) << c.wall << "\n" << text;
    EXPECT_NE(text.find("  1 x partition"), std::string::npos) << text;
    // Every panel of the cut list ("  2 x side ...") is as thick as the wall.
    std::size_t panels = 0;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      if (line.size() < 5 || line.compare(0, 2, "  ") != 0 || line.compare(3, 3, " x ") != 0)
        continue;
      EXPECT_TRUE(line.ends_with(" x " + written)) << c.wall << ": " << line;
      ++panels;
    }
    EXPECT_EQ(panels, 6u) << c.wall << "\n" << text;
    const std::string drawing = buildDrawing(box, "box");
    EXPECT_NE(drawing.find(std::string("every panel ") + c.drawn + " thick"), std::string::npos)
        << c.wall << ": " << drawing.substr(drawing.find("every panel"), 40);
  }
}

TEST(BuildSettings, RefusesWhatCannotBeABox) {
  const char* walls[] = {"18", "0mm", "-2cm", "18furlongs", "mm", "1e999mm"};
  for (const char* wall : walls) {
    Options options;
    options.build.wanted = true;
    options.build.wall = wall;
    EXPECT_FALSE(BuildSettings::read(options, std::nullopt).ok()) << wall;
  }
  const char* sides[] = {"?:?:30", "30:30:30", "30:?", "30:?:30:1", "0:?:30", "a:?:30", ":?:30"};
  for (const char* side : sides) {
    Options options;
    options.build.wanted = true;
    options.build.outside = side;
    EXPECT_FALSE(BuildSettings::read(options, std::nullopt).ok()) << side;
  }
  const char* shapes[] = {"1:1", "1:0:1", "1:-1:1", "1:x:1"};
  for (const char* shape : shapes) {
    Options options;
    options.build.wanted = true;
    options.build.shape = shape;
    EXPECT_FALSE(BuildSettings::read(options, std::nullopt).ok()) << shape;
  }
  const char* braces[] = {"100", "-1", "x", "nan"};
  for (const char* brace : braces) {
    Options options;
    options.build.wanted = true;
    options.build.brace = brace;
    EXPECT_FALSE(BuildSettings::read(options, std::nullopt).ok()) << brace;
  }
}

}  // namespace
}  // namespace dualreflex
