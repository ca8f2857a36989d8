// How a failed run ends: one report of fixed form on stderr, status 1, and
// stdout holding the dialogue up to the failure with nothing held back lost.

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"
#include "tests/support/calls.h"

namespace e2e {
namespace {

class FailureReport : public ProgramTest {};

TEST_F(FailureReport, BadInputAndArrayLimits) {
  const Dialogue prompt = Dialogue().DimensionPrompt();
  const struct {
    const char* name;
    std::string input;
    Dialogue out;
    std::string_view class_name;
    std::string_view message;
  } cases[] = {
      {"letters at the dimension prompt", "abc\n", prompt, "EInOutError", kInvalidNumber},
      {"beyond 32 bits at the dimension prompt", "2147483648\n1\n", prompt,
       "EInOutError", kInvalidNumber},
      {"letters at the input-method prompt", "3\nx\n",
       Dialogue().DimensionPrompt().MethodPrompt(), "EInOutError", kInvalidNumber},
      {"a decimal point at the second element", "3\n1\n5\n1.5\n3\n",
       Dialogue().DimensionPrompt().MethodPrompt().TypedElements(2), "EInOutError",
       kInvalidNumber},
      {"letters at the deletion prompt",
       Lines(kWorked.BeforeDeletion()) + Lines({"абв", ""}), WorkedUpToDeletion(),
       "EInOutError", kInvalidNumber},
      {"dimension -1", "-1\n1\n", prompt, "ERangeError", kRangeCheck},
      {"dimension -2147483648", "-2147483648\n", prompt, "ERangeError", kRangeCheck},
      {"dimension 2^29", "536870912\n1\n", prompt, "ERangeError", kRangeCheck},
      {"dimension 2147483647", "2147483647\n", prompt, "ERangeError", kRangeCheck},
      {"dimension 536870909", "536870909\n1\n", prompt, "EOutOfMemory", kOutOfMemory},
      {"dimension 536870910", "536870910\n", prompt, "EOutOfMemory", kOutOfMemory},
      {"dimension 536870911", "536870911\n", prompt, "EOutOfMemory", kOutOfMemory},
  };
  REQUIRE_FACILITY(support::Facility::kPseudoTerminal);
  for (const Stdout kind : {Stdout::kPipe, Stdout::kFile, Stdout::kPty}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", stdout on " + std::string(NameOf(kind)));
      const RunResult run = RunProgram({.input = c.input, .stdout_kind = kind});
      EXPECT_TRUE(Failed(run, c.class_name, c.message));
      if (kind != Stdout::kPty || profile().pty_bytes_exact) {
        EXPECT_BYTES(run.out, c.out.bytes());
      }
    }
  }
}

bool BuiltWithAddressSanitizer(const std::string& program_file) {
  return ReadWholeFile(program_file).find("__asan_init") != std::string::npos;
}

TEST_F(FailureReport, StorageTheSystemRefusesIsOutOfMemory) {
  RunOptions options;
  if (profile().unobtainable_dimension != 0) {
    // The system can never supply this much; no limit is needed.
    options.input = std::to_string(profile().unobtainable_dimension) + "\n1\n";
  } else if (profile().data_limit_applies) {
    // The largest block that passes the size test, 2,147,483,640 bytes,
    // under a limit of 1 GiB.
    options.input = "536870908\n1\n";
    options.limits = {{RLIMIT_DATA, rlim_t{1} << 30}};
  } else {
    if (!profile().memory_limits_apply) {
      SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": an address-space limit "
                          "does not reach the program");
    }
    if (BuiltWithAddressSanitizer(ProgramFile())) {
      SKIP_NOT_APPLICABLE("a build with AddressSanitizer cannot start under an "
                          "address-space limit");
    }
    // 100,000,000 elements need 400 MB; the limit leaves room to start.
    options.input = "100000000\n1\n";
    options.limits = {{RLIMIT_AS, rlim_t{256} << 20}};
  }
  const RunResult run = RunProgram(options);
  EXPECT_TRUE(Failed(run, "EOutOfMemory", kOutOfMemory));
  EXPECT_BYTES(run.out, Dialogue().DimensionPrompt().bytes());
}

// The output of a tool run on the program file, or "" where it failed.
std::string ToolOutput(std::vector<std::string> command) {
  const RunResult run =
      support::Child({.command = std::move(command), .timeout = std::chrono::seconds(60)})
          .Finish();
  return run.exit_code == 0 && run.signal == 0 ? run.out : "";
}

// The size test and the block request are two calls, each with its own
// return point. 536870909 elements fail the size test, as the array past the
// signed range, 2^29, does; 536870908 (the largest block the size test
// passes, 2,147,483,640 bytes) fail the block request where the system
// refuses that much. The two out-of-memory reports give two addresses, each
// just after the call of its own stage.
TEST_F(FailureReport, TheSizeTestAndTheBlockRequestReportTheirOwnCalls) {
  RunOptions refused{.input = "536870908\n1\n"};
  if (profile().unobtainable_dimension == 536870908) {
    // The system can never supply that much; no limit is needed.
  } else if (BuiltWithAddressSanitizer(ProgramFile())) {
    SKIP_NOT_APPLICABLE("AddressSanitizer cannot start under a memory limit");
  } else if (profile().data_limit_applies) {
    refused.limits = {{RLIMIT_DATA, rlim_t{1} << 30}};
  } else if (profile().memory_limits_apply) {
    refused.limits = {{RLIMIT_AS, rlim_t{1} << 30}};
  } else {
    SKIP_NOT_APPLICABLE("memory limits do not reach the program here");
  }
  std::string block_request, size_test, range_check;
  ASSERT_TRUE(Failed(RunProgram(refused), "EOutOfMemory", kOutOfMemory, &block_request));
  ASSERT_TRUE(Failed(RunProgram({.input = "536870909\n1\n"}), "EOutOfMemory",
                     kOutOfMemory, &size_test));
  ASSERT_TRUE(Failed(RunProgram({.input = "536870912\n1\n"}), "ERangeError",
                     kRangeCheck, &range_check));
  EXPECT_NE(block_request, size_test);
  EXPECT_EQ(range_check, size_test) << "the size test is one call, with one address";
  // Each address is matched to its call by the callee's name, from the
  // program's symbols: a stripped program, as a package installs it, has
  // none to match by.
  if (ToolOutput({"objdump", "-t", ProgramFile()}).find("\nno symbols\n") !=
      std::string::npos) {
    SKIP_NOT_APPLICABLE("the program is stripped: no symbols name the calls");
  }

  const support::ProgramCalls program = support::ReadCalls(ProgramFile());
  if (!program.applies) SKIP_NOT_APPLICABLE(program.why_not);
  ASSERT_TRUE(program.Read()) << program.why_not;
  const struct {
    const std::string& address;
    std::string_view callee;
  } calls[] = {{block_request, "RequestBlock("}, {size_test, "TestSize("}};
  for (const auto& call : calls) {
    const support::Call* found =
        program.ReturningTo(std::stoull(call.address, nullptr, 16));
    EXPECT_TRUE(found != nullptr && !found->jump &&
                found->callee.find(call.callee) != std::string::npos)
        << "address " << call.address << " is the return point of "
        << (found == nullptr ? "no call" : (found->jump ? "a jump to " : "a call of ") + found->callee)
        << ", not of a call of " << call.callee << "...)";
  }
}

// Why the program cannot be run under memory limits here, or "".
std::string WhyNoMemoryLimit() {
  const Profile& profile = *TheTarget().profile;
  if (!profile.memory_limits_apply) {
    return "--profile=" + std::string(profile.name) +
           ": memory limits do not reach the program";
  }
  if (BuiltWithAddressSanitizer(ProgramFile())) {
    return "a build with AddressSanitizer cannot start under a memory limit";
  }
  return "";
}

constexpr rlim_t kPage = 4096;
// The largest memory limit the sweeps try.
constexpr rlim_t kMost = rlim_t{1} << 30;

// The program itself ends with status 0 or 1 only; 127 and a message that is
// no report are the loader's, which could not start it.
bool Started(const RunResult& r) {
  return !(r.exit_code == 127 && r.out.empty() && !r.err.empty() &&
           r.err.rfind("Exception ", 0) != 0);
}

// The smallest whole number of pages in (low, high] at which `holds`, which
// holds at `high` and, once it holds, holds for every larger limit (roughly:
// where the loader maps things moves from run to run).
template <typename Holds>
rlim_t Threshold(rlim_t low, rlim_t high, Holds holds) {
  if (!holds(high)) {
    ADD_FAILURE() << "not even at " << high << " bytes";
    return high;
  }
  while (high - low > kPage) {
    const rlim_t middle = (low + high) / 2 / kPage * kPage;
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

// Under a memory limit, every run that starts ends with its report or with
// its normal end: raising and reporting a failure takes no memory, so bad
// input is reported as at any other limit, and an array the limit leaves no
// room for is an EOutOfMemory. The limits are swept a page at a time from
// where the loader first gets the program started to a little past where the
// worked dialogue first completes, once for the data segment and once for the
// address space. A run the loader cannot start ends with status 127 and the
// loader's message, and counts as not started.
TEST_F(FailureReport, EveryRunUnderAMemoryLimitEndsWithItsReportOrItsNormalEnd) {
  if (const std::string why = WhyNoMemoryLimit(); !why.empty()) SKIP_NOT_APPLICABLE(why);
  const std::string worked = kWorked.Input();
  const std::string worked_out = Worked().bytes();
  const std::string prompt = Dialogue().DimensionPrompt().bytes();

  for (const auto& [resource, name] :
       {std::pair{RLIMIT_DATA, "data segment"}, std::pair{RLIMIT_AS, "address space"}}) {
    SCOPED_TRACE(name);
    // Each input runs once at each limit: the searches below and the sweep
    // ask for many of the same runs.
    std::map<std::pair<std::string, rlim_t>, RunResult> runs;
    const auto run = [&, resource = resource](const std::string& input,
                                              rlim_t limit) -> const RunResult& {
      const auto [found, fresh] = runs.try_emplace({input, limit});
      if (fresh) {
        found->second = RunProgram({.input = input, .limits = {{resource, limit}}});
      }
      return found->second;
    };
    const rlim_t first_start = Threshold(
        0, kMost, [&](rlim_t limit) { return Started(run("abc\n", limit)); });
    // The dialogue first completes a few pages above where the program first
    // starts: a step that doubles from one page brackets it in a few runs,
    // all of them runs of the sweep below.
    const auto completes = [&](rlim_t limit) { return run(worked, limit).exit_code == 0; };
    rlim_t below = first_start - kPage;
    rlim_t above = kPage;
    while (below + above < kMost && !completes(below + above)) {
      below += above;
      above *= 2;
    }
    const rlim_t first_normal_end =
        Threshold(below, std::min(below + above, kMost), completes);
    ASSERT_LE(first_start, first_normal_end);
    const rlim_t step = std::max(kPage, (first_normal_end - first_start) / 256 / kPage * kPage);

    int out_of_memory = 0;
    for (rlim_t limit = first_start - kPage; limit <= first_normal_end + 8 * kPage;
         limit += step) {
      SCOPED_TRACE(std::to_string(limit) + " bytes");
      const RunResult& bad = run("abc\n", limit);
      if (Started(bad)) {
        EXPECT_TRUE(Failed(bad, "EInOutError", kInvalidNumber));
        EXPECT_BYTES(bad.out, prompt);
      }
      // 100,000,000 elements: 400 MB, beyond every limit of the sweep.
      const RunResult& too_large = run("100000000\n1\n", limit);
      if (Started(too_large)) {
        EXPECT_TRUE(Failed(too_large, "EOutOfMemory", kOutOfMemory));
        EXPECT_BYTES(too_large.out, prompt);
      }
      const RunResult& dialogue = run(worked, limit);
      if (!Started(dialogue)) continue;
      if (dialogue.exit_code == 0) {
        EXPECT_TRUE(Completed(dialogue));
        EXPECT_BYTES(dialogue.out, worked_out);
      } else {
        ++out_of_memory;
        EXPECT_TRUE(Failed(dialogue, "EOutOfMemory", kOutOfMemory));
        EXPECT_BYTES(dialogue.out, prompt);
      }
    }
    std::cout << "[          ] " << name << ": started from " << first_start
              << " bytes, completed from " << first_normal_end << ", "
              << out_of_memory << " worked dialogues out of memory\n";
  }
}

// Where the values span fewer than 65,536, the sort counts them in storage
// of its own, and where the system refuses that storage it sorts them
// another way. 40,000 typed values from 0 to 59,999 take 160,000 bytes for
// the array and 240,000 for the counts: under an address-space limit swept
// four pages at a time (the counts take 59) through the 512 KiB below where
// the dialogue first completes, every run that starts ends with the whole
// dialogue, or with the out-of-memory report where the array itself does not
// fit.
TEST_F(FailureReport, ASortWithNoRoomToCountStillSorts) {
  if (const std::string why = WhyNoMemoryLimit(); !why.empty()) SKIP_NOT_APPLICABLE(why);
  std::string input = "40000\n1\n";
  for (std::int32_t i = 0; i < 40000; ++i) {
    input += std::to_string(i * 7919 % 60000) + "\n";
  }
  input += "1\n\n";
  const RunResult unlimited = RunProgram({.input = input});
  ASSERT_TRUE(Completed(unlimited));
  const std::string prompt = Dialogue().DimensionPrompt().bytes();

  std::map<rlim_t, RunResult> runs;
  const auto run = [&](rlim_t limit) -> const RunResult& {
    const auto [found, fresh] = runs.try_emplace(limit);
    if (fresh) found->second = RunProgram({.input = input, .limits = {{RLIMIT_AS, limit}}});
    return found->second;
  };
  const rlim_t first_end =
      Threshold(0, kMost, [&](rlim_t limit) { return run(limit).exit_code == 0; });
  constexpr rlim_t kBelow = rlim_t{512} << 10;
  ASSERT_GT(first_end, kBelow);
  int out_of_memory = 0;
  for (rlim_t limit = first_end - kBelow; limit <= first_end + 8 * kPage; limit += 4 * kPage) {
    SCOPED_TRACE(std::to_string(limit) + " bytes");
    const RunResult& limited = run(limit);
    if (!Started(limited)) continue;
    if (limited.exit_code == 0) {
      EXPECT_EQ(limited.err, "");
      EXPECT_BYTES(limited.out, unlimited.out);
    } else {
      ++out_of_memory;
      EXPECT_TRUE(Failed(limited, "EOutOfMemory", kOutOfMemory));
      EXPECT_BYTES(limited.out, prompt);
    }
  }
  std::cout << "[          ] completed from " << first_end << " bytes, "
            << out_of_memory << " runs out of memory below\n";
}

struct StreamFailure {
  const char* name;
  RunOptions options;
  int code;
  std::string out;
};

void ExpectStreamFailures(const std::vector<StreamFailure>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunProgram(c.options);
    EXPECT_TRUE(Failed(run, "EInOutError",
                       c.code == 106 ? std::string(kInvalidNumber) : IoErrorMessage(c.code)));
    EXPECT_BYTES(run.out, c.out);
  }
}

TEST_F(FailureReport, ClosedStandardStreams) {
  if (!profile().standard_fds_can_be_closed) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": the program cannot be "
                        "started with fd 0 or fd 1 closed: the loader puts descriptors "
                        "of its own there");
  }
  ExpectStreamFailures({
      {"stdout closed",
       {.input = kWorked.Input(),
        .stdout_kind = Stdout::kClosed},
       105, ""},
      {"stdin closed", {.stdin_kind = Stdin::kClosed}, 104,
       Dialogue().DimensionPrompt().bytes()},
  });
}

TEST_F(FailureReport, StreamsThatFail) {
  const std::string dialogue = kWorked.Input();
  ExpectStreamFailures({
      {"stdin a directory", {.stdin_kind = Stdin::kDirectory},
       profile().read_directory_error, Dialogue().DimensionPrompt().bytes()},
      {"stdout on /dev/full", {.input = dialogue, .stdout_kind = Stdout::kDevFull},
       profile().disk_full_error, ""},
      // The first write request comes when the third element prompt fills
      // the buffer.
      {"stdout a pipe without reader",
       {.input = dialogue, .stdout_kind = Stdout::kPipeWithoutReader},
       profile().broken_pipe_error, ""},
      // The held prompt cannot leave before the report: the report still
      // names the failure that ended the run.
      {"bad input, stdout a pipe without reader",
       {.input = "abc\n", .stdout_kind = Stdout::kPipeWithoutReader}, 106, ""},
  });
}

// A file-size limit makes the request that would pass it fail like any
// other: the run ends with the report, and the file holds the blocks that
// fitted. Where the limit falls just after the last whole block, the request
// that fails is the last one, for the bytes still held after the final wait,
// and its failure is reported at a call of its own.
TEST_F(FailureReport, FileSizeLimitEndsTheRunWithItsReport) {
  if (profile().file_too_large_error == 0) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name
                        << ": a file-size limit ends the loader by its signal");
  }
  const std::string worked = kWorked.Input();
  const RunResult plain = RunProgram({.input = worked, .stdout_kind = Stdout::kFile});
  ASSERT_TRUE(Completed(plain));
  const std::size_t blocks = plain.out.size() / 128 * 128;
  ASSERT_NE(blocks, plain.out.size());
  const std::string message = IoErrorMessage(profile().file_too_large_error);
  std::string addresses[2];
  const struct {
    std::string input;
    rlim_t limit;
    std::size_t written;
  } cases[] = {{worked, blocks, blocks}, {"1000\n2\n1\n\n", 4096, 4096}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::Message() << "a limit of " << cases[i].limit << " bytes");
    const RunResult run = RunProgram({.input = cases[i].input,
                                      .stdout_kind = Stdout::kFile,
                                      .limits = {{RLIMIT_FSIZE, cases[i].limit}}});
    EXPECT_TRUE(Failed(run, "EInOutError", message, &addresses[i]));
    EXPECT_EQ(run.out.size(), cases[i].written);
    if (i == 0) {
      EXPECT_BYTES(run.out, plain.out.substr(0, blocks));
    }
  }
  EXPECT_NE(addresses[0], addresses[1]);
}

// The module the report names, for a copy of the program under other names,
// started through a symbolic link, and renamed while it runs. Where the
// platform names the running file (Linux, from /proc), a link names its
// target and a renamed file its new name; elsewhere (wine) the report keeps
// the name the program was started by.
TEST_F(FailureReport, ReportNamesTheModule) {
  REQUIRE_FACILITY(support::Facility::kSyscallOfChild);
  const std::string base = std::filesystem::path(ProgramFile()).filename().string();
  const struct {
    const char* name;
    std::string file;        // the copy of the program
    std::string started_as;  // the name it is started by: the file or a link to it
    std::string renamed_to;  // the file's name once it runs, or ""
  } cases[] = {
      {"a renamed copy", "renamed_" + base, "renamed_" + base, ""},
      {"a copy with a Cyrillic name", "копия " + base, "копия " + base, ""},
      {"started through a symbolic link", "target_" + base, "link_" + base, ""},
      {"renamed while it runs", "before_" + base, "before_" + base, "after_" + base},
      {"through a link, its target renamed while it runs", "target_" + base,
       "link_" + base, "after_" + base},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.path() + "/" + c.file;
    const std::string started_as = dir.path() + "/" + c.started_as;
    std::filesystem::copy_file(ProgramFile(), file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    if (started_as != file) std::filesystem::create_symlink(c.file, started_as);
    std::string running = file;
    Child child = StartProgram({.command = CommandFor(started_as)});
    if (!c.renamed_to.empty()) {
      ASSERT_TRUE(child.WaitUntilReadingInput());
      running = dir.path() + "/" + c.renamed_to;
      std::filesystem::rename(file, running);
    }
    child.Send("abc\n");
    const RunResult run = child.Finish();
    const std::string module = profile().module_name(
        profile().module_is_the_running_file ? running : started_as);
    EXPECT_NE(module, profile().module_name(ProgramFile()));
    EXPECT_TRUE(Failed(run, "EInOutError", kInvalidNumber, nullptr, &module));
  }
}

// The running file's name is read whole from a path of the longest length
// the system gives, 4,095 bytes: a file that deep in nested folders.
TEST_F(FailureReport, TheLongestPathStillNamesTheModule) {
  if (!profile().module_is_the_running_file) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": the report names the file as "
                        "it was started, not as the system names the running file");
  }
  const std::string base = std::filesystem::path(ProgramFile()).filename().string();
  constexpr std::size_t kLongestPath = 4095;
  TempDir dir;
  // Folders of up to 200 bytes, with a slash before each, fill the path up
  // to the slash before the file's name. The system names the file by its
  // path with no link in it.
  std::string folder = std::filesystem::canonical(dir.path()).string();
  for (std::size_t left = kLongestPath - folder.size() - 1 - base.size(); left > 0;) {
    std::size_t piece = std::min<std::size_t>(left, 201);
    if (left - piece == 1) --piece;  // leave a slash and one byte, never a slash alone
    folder += "/" + std::string(piece - 1, 'd');
    left -= piece;
  }
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + base;
  ASSERT_EQ(file.size(), kLongestPath);
  std::filesystem::copy_file(ProgramFile(), file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  const std::string module = profile().module_name(file);
  EXPECT_TRUE(Failed(RunProgram({.input = "abc\n", .command = CommandFor(file)}),
                     "EInOutError", kInvalidNumber, nullptr, &module));
}

// Where the program cannot read /proc/self (here /proc is hidden in a mount
// namespace of its own), the report names the file the loader records: the
// name the program was started by, a link's own name.
TEST_F(FailureReport, WithoutProcTheReportNamesTheFileAsStarted) {
  if (!profile().can_run_without_proc) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": the loader itself needs "
                        "/proc");
  }
  if (BuiltWithAddressSanitizer(ProgramFile())) {
    SKIP_NOT_APPLICABLE("a build with AddressSanitizer cannot start without /proc");
  }
  REQUIRE_FACILITY(support::Facility::kHiddenProc);
  const std::string base = std::filesystem::path(ProgramFile()).filename().string();
  TempDir dir;
  const std::string file = dir.path() + "/target_" + base;
  const std::string link = dir.path() + "/link_" + base;
  std::filesystem::copy_file(ProgramFile(), file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  std::filesystem::create_symlink("target_" + base, link);
  std::vector<std::string> command = {support::LauncherPath(), "--hide-proc", "--"};
  for (const std::string& word : CommandFor(link)) command.push_back(word);
  const RunResult run = RunProgram({.input = "abc\n", .command = command});
  const std::string module = profile().module_name(link);
  EXPECT_TRUE(Failed(run, "EInOutError", kInvalidNumber, nullptr, &module));
  EXPECT_BYTES(run.out, Dialogue().DimensionPrompt().bytes());
}

TEST_F(FailureReport, InterruptKeysEndTheRunWithoutReport) {
  if (!profile().interrupt_is_a_signal) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": interrupts do not arrive as "
                        "signals");
  }
  REQUIRE_FACILITY(support::Facility::kSyscallOfChild);
  for (const int number : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    Child child = StartProgram({});
    ASSERT_TRUE(child.WaitUntilReadingInput());
    kill(child.pid(), number);
    const RunResult run = child.Finish();
    // The default action: no report, and the held prompt is lost.
    EXPECT_EQ(run.signal, number) << run.Describe();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(FailureReport, AddressNamesTheFailingCallSite) {
  std::string dimension_read;
  std::string dimension_read_again;
  std::string deletion_read;
  ASSERT_TRUE(Failed(RunProgram({.input = "abc\n"}), "EInOutError", kInvalidNumber,
                     &dimension_read));
  ASSERT_TRUE(Failed(RunProgram({.input = "-$\n"}), "EInOutError", kInvalidNumber,
                     &dimension_read_again));
  ASSERT_TRUE(Failed(RunProgram({.input = Lines(kWorked.BeforeDeletion()) + Lines({"abc"})}),
                     "EInOutError", kInvalidNumber, &deletion_read));
  EXPECT_EQ(dimension_read, dimension_read_again);
  EXPECT_NE(dimension_read, deletion_read);
}

}  // namespace
}  // namespace e2e
