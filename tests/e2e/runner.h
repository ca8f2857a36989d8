#pragma once
/// Runs the program under test as a child process: given bytes on standard
/// input, standard output on a pipe, a file, a pseudo-terminal or worse, and
/// the bytes it wrote and its exit status collected. Every wait is bounded:
/// a child that outlives its deadline is killed and the run marked timed out.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

enum class Stdin {
  kPipe,       // the input bytes through a pipe, closed after the last byte
  kFile,       // the input bytes in a regular file
  kClosed,     // fd 0 not open
  kDirectory,  // fd 0 opened on a directory
};

enum class Stdout {
  kPipe,
  kFile,                // a regular file, read back after the run
  kPty,                 // a pseudo-terminal in raw mode
  kDevFull,             // /dev/full
  kDevNull,             // /dev/null, a character device that is no terminal
  kClosed,              // fd 1 not open
  kPipeWithoutReader,   // a pipe whose read end is closed before the start
};

std::string_view NameOf(Stdout kind);

struct RunOptions {
  std::string input = {};
  Stdin stdin_kind = Stdin::kPipe;
  Stdout stdout_kind = Stdout::kPipe;
  std::optional<rlim_t> address_space_limit = std::nullopt;  // RLIMIT_AS
  std::optional<rlim_t> data_limit = std::nullopt;           // RLIMIT_DATA
  std::vector<std::string> command = {};  // empty: the program under test
  std::vector<std::string> environment = {};  // NAME=value, added for the child
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  // A runaway child is killed once it has written this much.
  std::size_t output_limit = std::size_t{256} << 20;
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // the exit status, or -1 when the child did not exit
  int signal = 0;      // the signal that ended the child, or 0
  bool timed_out = false;
  bool overflowed = false;  // killed for writing more than output_limit

  /// A short account for failure messages: status, signal, stderr.
  std::string Describe() const;
};

/// A started child. The destructor kills it if it still runs.
class Child {
 public:
  explicit Child(const RunOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  /// Queues bytes for standard input (Stdin::kPipe only) and writes what the
  /// pipe takes now.
  void Send(std::string_view bytes);

  /// Collects standard output until it holds at least `size` bytes in all, or
  /// until the deadline. Returns everything collected so far.
  const std::string& WaitForOutput(std::size_t size);

  /// Collects what standard output holds at this moment, without waiting.
  const std::string& PeekOutput();

  /// Waits until the child is blocked in read(0, ...): it has sent every byte
  /// it is going to send before it gets more input. False on timeout or exit.
  bool WaitUntilReadingInput();

  /// True while the child has not exited.
  bool Running();

  /// Sends the queued input, closes standard input if `close_input`, and
  /// collects until the child exits or the deadline passes.
  RunResult Finish(bool close_input = true);

 private:
  bool Pump(int timeout_ms);
  void Drain();
  bool Reap(bool wait);

  RunOptions options_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;   // write end, ours
  int stdout_fd_ = -1;  // read end or pty master, ours
  int stderr_fd_ = -1;
  std::string pending_input_;
  std::string input_file_;
  std::string output_file_;
  RunResult result_;
  bool exited_ = false;
};

/// Starts the program, sends all of `options.input`, and collects the run.
RunResult RunProgram(const RunOptions& options);

/// A private temporary directory, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);

/// The full path of `name` found on PATH, or "".
std::string FindOnPath(std::string_view name);

}  // namespace e2e
