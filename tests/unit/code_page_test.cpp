// The message table and the converter, checked against glibc's own codecs.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/code_page.h"
#include "console/messages.h"
#include "tests/support/code_page.h"

namespace {

using support::Recode;

// Checks the stored bytes and the converted ones separately by decoding each to UTF-8, so a
// failure tells whether the table or the converter is wrong. N comes from the message's type, and
// the view over its bytes needs no terminator.
template <std::size_t N>
void ExpectMessage(const console::Message<N>& message, std::string_view utf8) {
  SCOPED_TRACE(std::string(utf8));
  const std::string_view held(message.bytes.data(), N);
  EXPECT_EQ(Recode(held, "CP1251", "UTF-8"), utf8);
  const console::ConsoleText<N> shown = console::ToConsoleText(message);
  EXPECT_EQ(Recode(shown, "CP866", "UTF-8"), utf8);
  EXPECT_EQ(Recode(held, "CP1251", "CP866"), std::string_view(shown));
}

// The literals repeat the table letter for letter, "миниамльное" included, so a text must be
// changed in both places at once.
TEST(Messages, HeldInWindows1251AndShownInCodePage866) {
  using namespace console;
  ExpectMessage(kDimensionPrompt, "Укажите размерность массива ");
  ExpectMessage(kMethodPrompt,
                "Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных "
                "чисел) ");
  ExpectMessage(kElementPrompt, "Элемент равен ");
  ExpectMessage(kSumLabel, "сумма равна ");
  ExpectMessage(kMaximumLabel, "максимальное ");
  ExpectMessage(kMinimumLabel, "миниамльное ");
  ExpectMessage(kMaximumPositionLabel, "его номер ");
  ExpectMessage(kMinimumPositionLabel, "его номер ");
  ExpectMessage(kAscendingVerdict, "упор. по возрастанию");
  ExpectMessage(kDescendingVerdict, "упор. по убыванию");
  ExpectMessage(kUnorderedVerdict, "не упорядочен");
  ExpectMessage(kListingLabel, "элемент массива равен ");
  ExpectMessage(kDeletionPrompt, "номер удаляемого ");
}

TEST(Converter, MovesTheBasicCyrillicLettersAndNothingElse) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto converted = console::ToConsoleByte(static_cast<unsigned char>(byte));
    // From 0xC0 up, Windows-1251 holds the 64 letters А to я in one block, which code page 866
    // splits: 0xC0 (А) becomes 0x80, but 0xF0 (р) becomes 0xE0.
    if (byte >= 0xC0) {
      const std::string one(1, static_cast<char>(byte));
      EXPECT_EQ(std::string(1, static_cast<char>(converted)),
                Recode(one, "CP1251", "CP866"));
    } else {
      // The codecs are no reference here: Ё is 0xA8 in Windows-1251 and 0xF0 in code page 866, yet
      // the converter must leave it at 0xA8.
      EXPECT_EQ(converted, byte);  // ASCII, controls, and Ё ё № and the like
    }
  }
}

TEST(Converter, EmptyMessageGivesEmptyText) {
  // Being constexpr, this also requires that an empty message can be built at compile time.
  constexpr console::Message kEmpty{""};
  EXPECT_EQ(std::string_view(console::ToConsoleText(kEmpty)), "");
}

}  // namespace
