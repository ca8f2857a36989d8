#pragma once
/// Whole files, and a private temporary directory. What cannot be read or
/// written throws std::runtime_error.

#include <string>
#include <string_view>

namespace support {

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);

/// Temporary files and directories are made in $TMPDIR, or in /tmp where it
/// is unset.

/// A new temporary file holding `bytes`; its path. The caller removes it.
std::string MakeTempFile(std::string_view bytes);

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

}  // namespace support
