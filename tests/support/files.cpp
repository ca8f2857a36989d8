/*
 * Reads and writes whole files as raw bytes and makes temporary files and directories under unique
 * names. TempName supplies the pattern, which mkstemp or mkdtemp fills in while creating the
 * entry, so the name cannot clash with an existing one. Failures are reported by exceptions,
 * except in the destructor of TempDir.
 */
#include "tests/support/files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // For an empty file the insertion above sets only the failbit of `bytes`, and the result is
  // still "".
  return bytes.str();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here too, as writing to it leaves the stream failed.
  if (!file) throw std::runtime_error("cannot write " + path);
}

namespace {

// A name for mkstemp or mkdtemp in $TMPDIR, or in /tmp where it is unset.
std::string TempName(std::string_view prefix) {
  const char* dir = getenv("TMPDIR");
  std::string name = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  return name.append("/").append(prefix).append("XXXXXX");
}

}  // namespace

std::string MakeTempFile(std::string_view bytes) {
  std::string name = TempName("arrays-test-");
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp " + name + ": " + std::strerror(errno));
  close(fd);
  WriteWholeFile(name, bytes);
  return name;
}

TempDir::TempDir() {
  std::string name = TempName("arrays-test-dir-");
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + name + ": " + std::strerror(errno));
  }
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw; a directory that
  // cannot be removed is left behind.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
