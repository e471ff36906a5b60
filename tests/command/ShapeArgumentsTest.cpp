// The shape options' values: each taken or refused with a line that echoes it.
#include <gtest/gtest.h>

#include "ShapeArguments.h"

namespace {

// One row of a table that a test below walks: the option and value go to TakeShapeOption, and the
// text it returns must equal the problem exactly, echoed value included. Rows stay independent
// because the loops build a new request for each.
struct OptionCase {
  const char* option;
  const char* value;
  const char* problem;  // "" when taken
};

TEST(ShapeArguments, TakesGoodValuesAndRefusesBadOnesWithTheValue) {
  // Rows sit on both sides of each limit: 2147483647 triangles are taken and 2147483648 refused, a
  // simplify error of 1 is taken and 1.5 refused. Values such as '+2', ' 2', 'inf' and '2x' are
  // there because strtod would read all or part of them, so a parser leaning on it alone would let
  // them through.
  const OptionCase cases[] = {
      {"--scale", "2", ""},
      {"--scale", "0.01", ""},
      {"--scale", ".5", ""},
      {"--scale", "1e-3", ""},
      {"--scale", "0", "--scale takes a finite number above 0, not '0'"},
      {"--scale", "-1", "--scale takes a finite number above 0, not '-1'"},
      {"--scale", "+2", "--scale takes a finite number above 0, not '+2'"},
      {"--scale", "inf", "--scale takes a finite number above 0, not 'inf'"},
      {"--scale", "nan", "--scale takes a finite number above 0, not 'nan'"},
      {"--scale", "1e999", "--scale takes a finite number above 0, not '1e999'"},
      {"--scale", "2x", "--scale takes a finite number above 0, not '2x'"},
      {"--scale", " 2", "--scale takes a finite number above 0, not ' 2'"},
      {"--scale", "", "--scale takes a finite number above 0, not ''"},
      {"--origin", "keep", ""},
      {"--origin", "center", ""},
      {"--origin", "bottom", ""},
      {"--origin", "centre", "--origin takes keep, center or bottom, not 'centre'"},
      {"--origin", "Bottom", "--origin takes keep, center or bottom, not 'Bottom'"},
      {"--max-triangles", "1", ""},
      {"--max-triangles", "5000", ""},
      {"--max-triangles", "2147483647", ""},
      {"--max-triangles", "0",
       "--max-triangles takes a whole number from 1 to 2147483647, not '0'"},
      {"--max-triangles", "2147483648",
       "--max-triangles takes a whole number from 1 to 2147483647, not '2147483648'"},
      {"--max-triangles", "5e3",
       "--max-triangles takes a whole number from 1 to 2147483647, not '5e3'"},
      {"--max-triangles", "-5",
       "--max-triangles takes a whole number from 1 to 2147483647, not '-5'"},
      {"--simplify-error", "0.01", ""},
      {"--simplify-error", "1", ""},
      {"--simplify-error", "0",
       "--simplify-error takes a fraction of the model's size above 0 and at most 1, not '0'"},
      {"--simplify-error", "1.5",
       "--simplify-error takes a fraction of the model's size above 0 and at most 1, not '1.5'"},
      {"--simplify-error", "1%",
       "--simplify-error takes a fraction of the model's size above 0 and at most 1, not '1%'"},
  };
  for (const OptionCase& c : cases) {
    // A request shared between rows would refuse the second --scale row as a repeat, whatever its
    // value.
    cli::ShapeRequest request;
    // Stops the test at an unknown name, so TakeShapeOption only gets names that IsShapeOption
    // accepts.
    ASSERT_TRUE(cli::IsShapeOption(c.option));
    EXPECT_EQ(cli::TakeShapeOption(c.option, c.value, request), c.problem)
        << c.option << " " << c.value;
  }
  // The name begins with a real option, so a match on the prefix alone would fail here.
  EXPECT_FALSE(cli::IsShapeOption("--scales"));
}

TEST(ShapeArguments, FillsTheRequestAndRefusesAnOptionTwice) {
  cli::ShapeRequest request;
  EXPECT_FALSE(request.simplify);
  EXPECT_EQ(cli::TakeShapeOption("--scale", "0.25", request), "");
  EXPECT_EQ(cli::TakeShapeOption("--origin", "bottom", request), "");
  EXPECT_EQ(cli::TakeShapeOption("--max-triangles", "5000", request), "");
  EXPECT_EQ(request.scale, 0.25);
  EXPECT_EQ(request.origin, memhost::Origin::kBottom);
  EXPECT_TRUE(request.simplify);
  EXPECT_EQ(request.budget.maxTriangles, 5000);
  // Must come before --simplify-error is taken below: a triangle limit alone turns simplifying on
  // and leaves the error at its default.
  EXPECT_EQ(request.budget.maxError, simplify::kDefaultMaxError);
  EXPECT_EQ(cli::TakeShapeOption("--simplify-error", "0.2", request), "");
  EXPECT_EQ(request.budget.maxError, 0.2);
  for (const char* option : {"--scale", "--origin", "--max-triangles", "--simplify-error"}) {
    // The value "1" is no valid origin, so for --origin the expected text also shows that a repeat
    // is reported before the value is judged.
    EXPECT_EQ(cli::TakeShapeOption(option, "1", request), std::string("more than one ") + option);
  }

  // Needs its own request, as the one above has already taken --simplify-error.
  cli::ShapeRequest errorOnly;
  EXPECT_EQ(cli::TakeShapeOption("--simplify-error", "0.05", errorOnly), "");
  EXPECT_TRUE(errorOnly.simplify);
  // With only an error given, the limit keeps -1, which --max-triangles can never set because it
  // takes 1 and up.
  EXPECT_EQ(errorOnly.budget.maxTriangles, -1);
}

TEST(ShapeArguments, TakesASmoothingAngleFromZeroTo180Degrees) {
  // Both ends are taken, so 0 is valid here, unlike for --scale and --simplify-error.
  const OptionCase cases[] = {
      {"--smoothing-angle", "0", ""},
      {"--smoothing-angle", "30", ""},
      {"--smoothing-angle", "12.5", ""},
      {"--smoothing-angle", "180", ""},
      {"--smoothing-angle", "180.5",
       "--smoothing-angle takes a number of degrees from 0 to 180, not '180.5'"},
      {"--smoothing-angle", "-1",
       "--smoothing-angle takes a number of degrees from 0 to 180, not '-1'"},
      {"--smoothing-angle", "30deg",
       "--smoothing-angle takes a number of degrees from 0 to 180, not '30deg'"},
      {"--smoothing-angle", "nan",
       "--smoothing-angle takes a number of degrees from 0 to 180, not 'nan'"},
      {"--smoothing-angle", "",
       "--smoothing-angle takes a number of degrees from 0 to 180, not ''"},
  };
  for (const OptionCase& c : cases) {
    cli::ShapeRequest request;
    ASSERT_TRUE(cli::IsShapeOption(c.option));
    EXPECT_EQ(cli::TakeShapeOption(c.option, c.value, request), c.problem) << c.value;
  }
  cli::ShapeRequest request;
  // The flag tells an angle given as 30 from the default of 30, which the number alone cannot.
  EXPECT_FALSE(request.smoothingAngleSeen);
  EXPECT_EQ(request.smoothingAngle, 30.0);
  EXPECT_EQ(cli::TakeShapeOption("--smoothing-angle", "45", request), "");
  EXPECT_TRUE(request.smoothingAngleSeen);
  EXPECT_EQ(request.smoothingAngle, 45.0);
  // A smoothing angle, unlike a triangle limit or a simplify error, leaves simplifying off.
  EXPECT_FALSE(request.simplify);
  // 10 is within range, so only the repeat can cause this refusal.
  EXPECT_EQ(cli::TakeShapeOption("--smoothing-angle", "10", request),
            "more than one --smoothing-angle");
}

}  // namespace
