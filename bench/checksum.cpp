// Prints the benchmark's checksum of a file, "bytes lines checksum", as the
// request-cost shim reports it for what the program wrote.
#include <cstdio>

#include "bench/checksum.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: checksum FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bench::Checksum sum;
  unsigned char buffer[1 << 16];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    sum.Add(buffer, count);
  }
  std::fclose(file);
  std::printf("%llu %llu %016llx\n", static_cast<unsigned long long>(sum.bytes),
              static_cast<unsigned long long>(sum.Lines()),
              static_cast<unsigned long long>(sum.Final()));
  return 0;
}
