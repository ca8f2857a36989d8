#pragma once
/// The failure classes and the raise. Every failure the program detects is
/// raised here as one of these objects, together with its failure address,
/// and goes to the top level of the run, which reports it and ends the
/// process. Nothing between the raise and the top level handles it: the
/// stages still running are abandoned where they stand.
///
/// Raising needs no heap memory: the object for exhausted memory is made
/// before the run, and every other one lives in the raise's own frame while
/// the top level reports it and ends the process. A C++ throw takes its
/// object from the runtime's heap: with one catch at the top, 90 of the 102
/// runs of the memory-limit sweep (tests/e2e) that started ended in
/// std::terminate, unreported and with their held output lost.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace failures {

/// The root of the failure classes: a message of at most kMessageRoom bytes,
/// held in the object itself.
class Exception {
 public:
  static constexpr std::size_t kMessageRoom = 32;

  virtual const char* ClassName() const noexcept { return "Exception"; }
  std::string_view Message() const noexcept { return {message_, size_}; }

 protected:
  constexpr explicit Exception(std::string_view message) noexcept {
    AddToMessage(message);
  }
  // Failure objects are never deleted through the root, so it needs no
  // virtual destructor, and the object made before the run stays trivially
  // destructible.
  ~Exception() = default;

  constexpr void AddToMessage(std::string_view piece) noexcept {
    for (const char byte : piece) {
      if (size_ < kMessageRoom) message_[size_++] = byte;
    }
  }

 private:
  char message_[kMessageRoom] = {};
  std::size_t size_ = 0;
};

/// The code of an I/O failure, and whether the I/O message table's texts
/// speak of it: they do for the program's own codes, and for the OS's error
/// numbers only where the OS numbers its errors as the table does.
struct IoCode {
  std::int32_t number = 0;
  bool has_table_text = true;
};

class EInOutError : public Exception {
 public:
  /// The message comes from the I/O message table, or is "I/O error <code>".
  explicit EInOutError(IoCode code) noexcept;
  const char* ClassName() const noexcept override { return "EInOutError"; }
  std::int32_t Code() const noexcept { return code_; }

 private:
  std::int32_t code_;
};

// The intermediate classes are never made themselves; each still answers
// with its own name, as every class of the hierarchy does.
class EHeapException : public Exception {
 public:
  const char* ClassName() const noexcept override { return "EHeapException"; }

 protected:
  using Exception::Exception;
};

class EOutOfMemory : public EHeapException {
 public:
  constexpr EOutOfMemory() noexcept : EHeapException("Out of memory") {}
  const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

class EExternal : public Exception {
 public:
  const char* ClassName() const noexcept override { return "EExternal"; }

 protected:
  using Exception::Exception;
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

/// What the top level does with a raised failure: report it and end the
/// process. It must not return.
using TopLevel = void (*)(const Exception& failure, const void* address);

/// Installs the top level before the run's first step; nullptr removes it.
void InstallTopLevel(TopLevel top_level) noexcept;

enum class FailureKind { kInOut, kOutOfMemory, kRangeCheck };

/// Raises the failure of `kind` at `address` (see call_site.h). An I/O
/// failure carries `code`; the other kinds ignore it. Ends the process
/// through the top level, or aborts when none is installed.
[[noreturn]] void SignalFailure(FailureKind kind, const void* address,
                                IoCode code = {});

}  // namespace failures
