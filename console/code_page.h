#pragma once
/// Messages and their console form. A message is a constant byte string in
/// Windows-1251; ToConsoleText makes a fresh code page 866 copy of it for one
/// use. Both are fixed-size values, so converting never touches the heap and
/// the copy is released when it goes out of scope.

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

template <std::size_t N>
struct Message {
  std::array<char, N> bytes;

  consteval Message(const char (&text)[N + 1]) : bytes{} {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

template <std::size_t M>
Message(const char (&)[M]) -> Message<M - 1>;

template <std::size_t N>
struct ConsoleText {
  std::array<char, N> bytes;

  constexpr operator std::string_view() const noexcept {
    return {bytes.data(), N};
  }
};

/// The code page 866 form of one Windows-1251 byte. Only the 64 basic
/// Cyrillic letters move; every other byte stays as it is.
constexpr unsigned char ToConsoleByte(unsigned char byte) noexcept {
  if (byte >= 0xC0 && byte <= 0xEF) byte -= 0x40;  // А..Я, а..п
  if (byte >= 0xF0) byte -= 0x10;                  // р..я
  return byte;
}

template <std::size_t N>
constexpr ConsoleText<N> ToConsoleText(const Message<N>& message) noexcept {
  ConsoleText<N> text{message.bytes};
  for (char& byte : text.bytes) {
    byte = static_cast<char>(ToConsoleByte(static_cast<unsigned char>(byte)));
  }
  return text;
}

}  // namespace console
