// The writer thread, run on the OS in memory with a real worker thread:
// when the run hands it the output, and that it needs nothing more of the
// run to write what it was handed.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "console/streams.h"
#include "tests/unit/fixture.h"

namespace {

// The run writes this many blocks itself after a read before the writer
// may take over, timing their requests.
constexpr std::size_t kWrittenByTheRun = 32;

class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    unit::Reset();
    fake::os.processors = 2;
    fake::os.worker_threads = true;
  }
  void TearDown() override { unit::Reset(); }

  // Appends `blocks` blocks' worth of distinct 64-byte pieces; returns them.
  static std::string AppendBlocks(std::size_t blocks) {
    std::string all;
    for (std::size_t i = 0; i < blocks * 2; ++i) {
      const std::string piece(64, static_cast<char>('a' + i % 26));
      console::AppendText(piece);
      all += piece;
    }
    return all;
  }
};

TEST_F(Writer, TakesOverOnlyWhereTheRequestsAreSlow) {
  const struct {
    std::int64_t request_ns;
    bool handed_over;
  } cases[] = {{100, false}, {299, false}, {300, true}, {5000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("requests of " + std::to_string(c.request_ns) + " ns");
    unit::Reset();
    fake::os.processors = 2;
    fake::os.worker_threads = true;
    fake::os.request_ns = c.request_ns;
    const std::string sent = AppendBlocks(kWrittenByTheRun + 50);
    console::CloseStreams();
    EXPECT_EQ(fake::os.out, sent);
    ASSERT_EQ(fake::os.written_by_worker.size(), kWrittenByTheRun + 50);
    for (std::size_t i = 0; i < kWrittenByTheRun + 50; ++i) {
      EXPECT_EQ(fake::os.written_by_worker[i], c.handed_over && i >= kWrittenByTheRun)
          << "request " << i;
    }
  }
}

TEST_F(Writer, OneProcessorOrAConsoleKeepsTheOutputWithTheRun) {
  for (const bool console_output : {false, true}) {
    SCOPED_TRACE(console_output ? "a console" : "one processor");
    unit::Reset();
    fake::os.worker_threads = true;
    fake::os.request_ns = 5000;
    fake::os.processors = console_output ? 2 : 1;
    if (console_output) fake::os.output_kind = platform::OutputKind::kCharacterDevice;
    AppendBlocks(kWrittenByTheRun + 50);
    console::CloseStreams();
    for (const bool by_worker : fake::os.written_by_worker) EXPECT_FALSE(by_worker);
  }
}

// A full block is handed over at once: what the run has filled leaves while
// the run goes on to compute, with no further operation to carry it.
TEST_F(Writer, EveryFullBlockLeavesWithoutTheRunsHelp) {
  fake::os.request_ns = 5000;
  fake::CloseWriterGate();
  const std::size_t handed = 150;  // the writer is held at the first of them
  const std::string sent = AppendBlocks(kWrittenByTheRun + handed);
  console::AppendText("held");     // not a full block: it stays
  ASSERT_TRUE(fake::WaitForWrites(kWrittenByTheRun, std::chrono::seconds(60)));
  fake::OpenWriterGate();
  EXPECT_TRUE(fake::WaitForWrites(kWrittenByTheRun + handed, std::chrono::seconds(60)))
      << "full blocks stayed behind until the run's next step";
  {
    EXPECT_EQ(fake::os.write_sizes.size(), kWrittenByTheRun + handed);
    EXPECT_EQ(fake::os.out.size(), sent.size());
  }
  console::CloseStreams();
  EXPECT_EQ(fake::os.out, sent + "held");
}

}  // namespace
