#pragma once
/// The failure classes, how a failure is raised, how it is reported and how a
/// run ends. Every failure the program detects is raised as one of these
/// objects and travels, unhandled, to the one handler at the top of the run,
/// which reports it on standard error and ends the run with status 1.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace driver {

/// The root of the failure classes. Objects are small fixed-size values, so
/// making, raising and reporting one never needs the heap.
class Exception {
 public:
  virtual const char* ClassName() const noexcept { return "Exception"; }
  std::string_view Message() const noexcept { return message_; }
  /// The code address just after the call in which the failure was detected.
  const void* Address() const noexcept { return address_; }
  void SetAddress(const void* address) noexcept { address_ = address; }

 protected:
  static constexpr std::size_t kMessageRoom = 32;
  constexpr explicit Exception(std::string_view message) noexcept {
    for (std::size_t i = 0; i < message.size() && i + 1 < kMessageRoom; ++i) {
      message_[i] = message[i];
    }
  }

 private:
  char message_[kMessageRoom] = {};
  const void* address_ = nullptr;
};

class EInOutError : public Exception {
 public:
  explicit EInOutError(std::int32_t code) noexcept;
  const char* ClassName() const noexcept override { return "EInOutError"; }
  std::int32_t Code() const noexcept { return code_; }

 private:
  std::int32_t code_;
};

class EHeapException : public Exception {
 public:
  const char* ClassName() const noexcept override { return "EHeapException"; }
  bool ReleaseAllowed() const noexcept { return release_allowed_; }

 protected:
  using Exception::Exception;

 private:
  bool release_allowed_ = false;  // the one out-of-memory object is never released
};

class EOutOfMemory : public EHeapException {
 public:
  constexpr EOutOfMemory() noexcept : EHeapException("Out of memory") {}
  const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

class EExternal : public Exception {
 public:
  const char* ClassName() const noexcept override { return "EExternal"; }
  const void* FaultRecord() const noexcept { return fault_record_; }

 protected:
  using Exception::Exception;

 private:
  const void* fault_record_ = nullptr;  // no failure of this program has one
};

class EIntError : public EExternal {
 public:
  const char* ClassName() const noexcept override { return "EIntError"; }

 protected:
  using EExternal::EExternal;
};

class ERangeError : public EIntError {
 public:
  constexpr ERangeError() noexcept : EIntError("Range check error") {}
  const char* ClassName() const noexcept override { return "ERangeError"; }
};

enum class FailureKind { kInOut, kOutOfMemory, kRangeCheck };

/// Raises the failure of `kind` at `address`. An I/O failure takes the
/// recorded error code and sets it back to 0.
[[noreturn]] void SignalFailure(FailureKind kind, const void* address);

/// Sends the output still held, then writes the report of `failure` to
/// standard error: "Exception <class> in module <name> at <offset>." and the
/// message, each line ending in CR LF, and one more CR LF.
void ReportFailure(const Exception& failure) noexcept;

/// The shutdown shared by both endings: the output still held is sent, and the
/// process ends with `status`.
[[noreturn]] void EndRun(int status) noexcept;

}  // namespace driver
