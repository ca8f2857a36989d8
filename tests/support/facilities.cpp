/*
 * Finds out by trial whether this machine gives what a test case needs, and keeps each answer for
 * the life of the process. WhyMissing returns the stored text or calls Probe, which hands the
 * facility to its own check: two work through direct system calls, the other three run a command
 * through ProbeCommand. Throughout, an empty string means that the thing works, and other text is
 * the reason it does not.
 */
#include "tests/support/facilities.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "tests/support/child.h"

namespace support {
namespace {

// A child blocked in read(0) on a pipe that never gets a byte: /proc must
// show that call, number and all, within a few seconds of its start.
std::string ProbeSyscallOfChild() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("pipe2: ") + std::strerror(errno);
  const pid_t pid = fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  if (pid == 0) {
    char byte;
    dup2(fds[0], 0);
    while (read(0, &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(fds[0]);
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  std::string why = path + " did not show the child's read(0) within 10 s";
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::seconds(10) * TimeFactor());
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line) || line.empty()) {
      why = "cannot read " + path + " (ptrace access restricted?)";
      break;
    }
    // "NUMBER FD ...": the call and its first argument, in hexadecimal.
    std::istringstream fields(line);
    long number = -1;
    std::string fd;
    // While the child is not blocked in a call, the line reads "running"; the extraction then
    // fails and the loop polls again. The stream is tested before the number because a failed
    // extraction stores 0, which is SYS_read itself on x86-64.
    if (fields >> number >> fd && number == SYS_read && fd == "0x0") {
      why.clear();
      break;
    }
    usleep(2000);
  }
  // The child has its own copy of the write end, so closing this one does not end its read;
  // SIGKILL does, and waitpid then reaps it.
  close(fds[1]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return why;
}

// What a command that must end with status 0 says when it does not.
std::string ProbeCommand(std::vector<std::string> command, std::string_view what) {
  RunOptions options;
  options.command = std::move(command);
  options.stdin_kind = Stdin::kPipe;
  options.stdout_kind = Stdout::kDevNull;
  options.timeout = std::chrono::seconds(30);
  RunResult run;
  try {
    run = Run(options);
  } catch (const std::exception& error) {
    // A command that cannot even be started becomes a reason too, so the case is skipped or failed
    // by the usual rule and not by an exception.
    return std::string(what) + ": " + error.what();
  }
  if (run.exit_code == 0) return "";
  std::string said = run.err.substr(0, run.err.find('\n'));
  return std::string(what) + " (" + run.Describe() + ")" +
         (said.empty() ? "" : ": " + said);
}

std::string ProbeStrace() {
  const std::string strace = FindOnPath("strace");
  if (strace.empty()) return "strace is not installed";
  // The trace goes to /dev/null, which leaves standard error to strace's own complaints;
  // ProbeCommand quotes the first line of them.
  return ProbeCommand({strace, "-f", "-o", "/dev/null", "--", "/bin/true"},
                      "strace cannot trace a child here");
}

std::string ProbePseudoTerminal() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
  }
  close(master);
  close(slave);
  return "";
}

std::string Probe(Facility facility) {
  switch (facility) {
    case Facility::kSyscallOfChild: return ProbeSyscallOfChild();
    case Facility::kStrace: return ProbeStrace();
    case Facility::kPseudoTerminal: return ProbePseudoTerminal();
    case Facility::kFixedStack:
      // A setting the launcher refuses ends it with status 125 and a line on stderr, and both end
      // up in the reason.
      return ProbeCommand({LauncherPath(), "--fixed-stack=1024", "--", "/bin/true"},
                          "a run without address randomisation cannot be started here");
    case Facility::kHiddenProc:
      return ProbeCommand({LauncherPath(), "--hide-proc", "--", "/bin/true"},
                          "a run with /proc hidden cannot be started here");
  }
  return "unknown facility";
}

}  // namespace

// The lock is held during the probe, so a second thread waits for the answer instead of probing
// again. An entry is written before its flag is set and not changed afterwards, which keeps the
// returned reference valid and stable. Both arrays are indexed by the enumerator's value: a sixth
// Facility needs them enlarged.
const std::string& WhyMissing(Facility facility) {
  static std::mutex lock;
  static std::array<std::string, 5> answers;
  static std::array<bool, 5> asked{};
  const auto index = static_cast<std::size_t>(facility);
  const std::lock_guard<std::mutex> hold(lock);
  if (!asked[index]) {
    answers[index] = Probe(facility);
    asked[index] = true;
  }
  return answers[index];
}

// Only the exact text "1" counts; "true", an empty value or an unset variable leaves skipping
// allowed.
bool EveryCaseMustRun() {
  const char* must = std::getenv("ARRAYS_EVERY_CASE_MUST_RUN");
  return must != nullptr && std::string_view(must) == "1";
}

const char* LauncherPath() { return ARRAYS_LAUNCH_PATH; }

}  // namespace support
