// The job a Windows child is handed: every field of a job comes back as the
// command planned it, and bytes that are not a whole job are refused.
#include <gtest/gtest.h>

#include <string>

#include "JobTransfer.h"

namespace {

// A job with no field at its default, texts holding NULs and bytes that are
// not UTF-8.
cli::Job PlannedJob() {
  cli::Job job;
  // The length is given because the text holds a NUL: without the 11, the string would end after
  // "in" and the round trip would no longer cover a NUL inside a text.
  job.input = std::string("in\0put\xff.obj", 11);
  job.output = "out/put.ase";
  job.png = "";
  job.importSeconds = 77;
  job.collision.build = true;
  job.collision.kind = collision::CollisionKind::kConvexEach;
  job.collision.hullVertices = 12;
  job.collision.hullVerticesSeen = true;
  job.up = cli::UpAxis::MinusZ;
  job.shape.scale = 2.5;
  job.shape.origin = memhost::Origin::kBottom;
  job.shape.simplify = true;
  job.shape.budget.maxTriangles = 1234;
  job.shape.budget.maxError = 0.25;
  job.shape.scaleSeen = job.shape.originSeen = job.shape.countSeen = job.shape.errorSeen = true;
  job.quiet = true;
  job.texturesDir = "tex";
  job.texturesBeside = false;
  job.verbose = true;
  job.claims.file = 41;
  job.claims.lock = 42;
  job.reportEntry = 43;
  // The empty root in the middle shows that an empty text keeps its place in the list instead of
  // ending it or being dropped.
  job.readRoots = {"root one", "", "root/three"};
  return job;
}

TEST(JobTransfer, EveryFieldOfAJobComesBackAsPlanned) {
  const cli::Job planned = PlannedJob();
  cli::PreviewOptions previewOptions;
  const std::string bytes = cli::PackJob(planned, previewOptions);
  cli::Job job;
  cli::PreviewOptions readOptions;
  // This ends the test on a refusal, since the fields compared below would then say nothing about
  // the transfer.
  ASSERT_TRUE(cli::UnpackJob(bytes.data(), bytes.size(), job, readOptions));
  EXPECT_EQ(job.input, std::string("in\0put\xff.obj", 11));
  EXPECT_EQ(job.output, "out/put.ase");
  EXPECT_EQ(job.png, "");
  EXPECT_EQ(job.importSeconds, 77u);
  EXPECT_TRUE(job.collision.build);
  EXPECT_EQ(job.collision.kind, collision::CollisionKind::kConvexEach);
  EXPECT_EQ(job.collision.hullVertices, 12);
  EXPECT_TRUE(job.collision.hullVerticesSeen);
  EXPECT_EQ(job.up, cli::UpAxis::MinusZ);
  EXPECT_EQ(job.shape.scale, 2.5);
  EXPECT_EQ(job.shape.origin, memhost::Origin::kBottom);
  EXPECT_TRUE(job.shape.simplify);
  EXPECT_EQ(job.shape.budget.maxTriangles, 1234);
  EXPECT_EQ(job.shape.budget.maxError, 0.25);
  EXPECT_TRUE(job.shape.scaleSeen && job.shape.originSeen && job.shape.countSeen &&
              job.shape.errorSeen);
  EXPECT_TRUE(job.quiet);
  EXPECT_EQ(job.texturesDir, "tex");
  EXPECT_FALSE(job.texturesBeside);
  EXPECT_TRUE(job.verbose);
  EXPECT_EQ(job.claims.file, 41);
  EXPECT_EQ(job.claims.lock, 42);
  EXPECT_EQ(job.reportEntry, 43);
  // The parentheses keep the commas of the braced list from being read as further arguments of the
  // macro.
  EXPECT_EQ(job.readRoots, (std::vector<std::string>{"root one", "", "root/three"}));
}

TEST(JobTransfer, BytesThatAreNotAWholeJobAreRefused) {
  const std::string bytes = cli::PackJob(PlannedJob(), cli::PreviewOptions());
  // No bytes at all, two cuts at small sizes, and a job short of its last byte, which shows that
  // the end is checked too.
  for (const size_t size : {size_t{0}, size_t{7}, size_t{20}, bytes.size() - 1}) {
    SCOPED_TRACE(size);
    cli::Job job;
    // The marker is set anew for each size, so a refused job that had been partly filled in would
    // show here.
    job.input = "untouched";
    cli::PreviewOptions options;
    EXPECT_FALSE(cli::UnpackJob(bytes.data(), size, job, options));
    EXPECT_EQ(job.input, "untouched");
  }
  // One byte too many is refused as well: a job has to use up exactly the bytes it came in.
  const std::string longer = bytes + "x";
  cli::Job job;
  cli::PreviewOptions options;
  EXPECT_FALSE(cli::UnpackJob(longer.data(), longer.size(), job, options));
}

}  // namespace
