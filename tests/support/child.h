#pragma once
/// Runs a command as a child process: given bytes on standard input, standard
/// output on a pipe, a file, a pseudo-terminal or worse, standard error on a
/// pipe, and the bytes it wrote and its exit status collected. Every wait is
/// bounded: a child that outlives its deadline is killed and the run marked
/// timed out. Set-up failures throw std::runtime_error.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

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
  // Resource limits of the child, in place before it execs: {RLIMIT_AS,
  // bytes}, ...
  std::vector<std::pair<int, rlim_t>> limits = {};
  // The child may run on one processor only, the first of this process's:
  // the program then does all its work on its own thread.
  bool one_processor = false;
  // The words of the command; the first is looked up on PATH unless it holds
  // a slash.
  std::vector<std::string> command = {};
  // The child's environment is this process's, less the variables whose
  // names begin with one of `unset`, with each NAME=value of `environment`
  // in place of any variable of that name.
  std::vector<std::string> unset = {};
  std::vector<std::string> environment = {};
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
  // How many bytes of its input the child took from its standard input (a
  // pipe or a file), seen from this side once it has ended: -1 where that is
  // not known (fd 0 closed or a directory, or the child still ran).
  long long input_taken = -1;

  /// A short account for failure messages: status, signal, stderr.
  std::string Describe() const;
};

/// How many times longer than usual a wait may last here: the number in
/// ARRAYS_TEST_TIME_FACTOR, set where everything runs slower (a sanitizer's
/// build), or 1. Every child's timeout is multiplied by it.
double TimeFactor();

/// Readies this process to start children: fds 0 to 2 open (a closed one
/// would be reused by a child's pipe and mix up its streams), and SIGPIPE
/// ignored (a child may exit before taking all its input). For main().
void PrepareToStartChildren();

/// A started child. The destructor kills it if it still runs.
class Child {
 public:
  explicit Child(const RunOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  /// What the child's fds 1 and 2 were opened on, named as /proc/PID/fd
  /// names them and strace -y shows them ("pipe:[INODE]", a file's path,
  /// "/dev/pts/N", "/dev/null"), or "" for a closed one. Taken here, where
  /// they were made: the command may move its own descriptors around.
  const std::string& output_object() const { return output_object_; }
  const std::string& error_object() const { return error_object_; }

  /// Sets the deadline to `timeout` from now: for a child that serves one
  /// request after another, each in its own time.
  void RestartDeadline(std::chrono::milliseconds timeout);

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

  /// Waits, reading nothing, until the child can go no further before its
  /// output is read: the stdout pipe (Stdout::kPipe) is full, and every
  /// thread of the child sleeps. False once the child has ended, and on
  /// timeout.
  bool WaitUntilHeldByOutput();

  /// Sends the queued input, closes standard input if `close_input`, and
  /// collects until the child exits or the deadline passes.
  RunResult Finish(bool close_input = true);

 private:
  // Each makes one stream and returns the child's end of it (-1: closed).
  int ConnectInput();
  int ConnectOutput();
  int ConnectErrors();
  void Start(int in, int out, int err);
  bool Pump(int timeout_ms);
  void Drain();
  bool Reap(bool wait);
  void Kill();
  void CountInputTaken();

  RunOptions options_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;   // write end, ours
  int stdout_fd_ = -1;  // read end or pty master, ours
  int stderr_fd_ = -1;
  // A second handle on what the child reads from: the pipe's read end, or
  // the input file sharing the child's file offset.
  int input_watch_fd_ = -1;
  long long input_sent_ = 0;
  std::string pending_input_;
  std::string input_file_;
  std::string output_file_;
  std::string output_object_;
  std::string error_object_;
  RunResult result_;
  bool exited_ = false;
};

/// Starts the command, sends all of `options.input`, and collects the run.
RunResult Run(const RunOptions& options);

/// The full path of `name` found on PATH, or "".
std::string FindOnPath(std::string_view name);

}  // namespace support
