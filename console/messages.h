#pragma once
/// The messages of the dialogue, as Windows-1251 bytes (the failure report's
/// texts are the failures' own, in failures/ and driver/report.cpp). The bytes are written
/// as escapes so that the encoding of this file cannot change them.

#include <algorithm>

#include "console/code_page.h"

namespace console {

// "Укажите размерность массива "
inline constexpr Message kDimensionPrompt{"\xD3\xEA\xE0\xE6\xE8\xF2\xE5 \xF0\xE0\xE7\xEC\xE5\xF0\xED\xEE\xF1\xF2\xFC \xEC\xE0\xF1\xF1\xE8\xE2\xE0 "};
// "Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных чисел) "
inline constexpr Message kMethodPrompt{"\xD3\xEA\xE0\xE6\xE8\xF2\xE5 \xF1\xEF\xEE\xF1\xEE\xE1 \xE2\xE2\xEE\xE4\xE0 (1: \xD1 \xEA\xEB\xE0\xE2\xE8\xE0\xF2\xF3\xF0\xFB 2: \xC4\xE0\xF2\xF7\xE8\xEA\xEE\xEC \xF1\xEB\xF3\xF7\xE0\xE9\xED\xFB\xF5 \xF7\xE8\xF1\xE5\xEB) "};
// "Элемент равен "
inline constexpr Message kElementPrompt{"\xDD\xEB\xE5\xEC\xE5\xED\xF2 \xF0\xE0\xE2\xE5\xED "};
// "сумма равна "
inline constexpr Message kSumLabel{"\xF1\xF3\xEC\xEC\xE0 \xF0\xE0\xE2\xED\xE0 "};
// "максимальное "
inline constexpr Message kMaximumLabel{"\xEC\xE0\xEA\xF1\xE8\xEC\xE0\xEB\xFC\xED\xEE\xE5 "};
// "миниамльное " (the established spelling of this caption)
inline constexpr Message kMinimumLabel{"\xEC\xE8\xED\xE8\xE0\xEC\xEB\xFC\xED\xEE\xE5 "};
// "его номер ", once for each report
inline constexpr Message kMaximumPositionLabel{"\xE5\xE3\xEE \xED\xEE\xEC\xE5\xF0 "};
inline constexpr Message kMinimumPositionLabel{"\xE5\xE3\xEE \xED\xEE\xEC\xE5\xF0 "};
// "упор. по возрастанию"
inline constexpr Message kAscendingVerdict{"\xF3\xEF\xEE\xF0. \xEF\xEE \xE2\xEE\xE7\xF0\xE0\xF1\xF2\xE0\xED\xE8\xFE"};
// "упор. по убыванию"
inline constexpr Message kDescendingVerdict{"\xF3\xEF\xEE\xF0. \xEF\xEE \xF3\xE1\xFB\xE2\xE0\xED\xE8\xFE"};
// "не упорядочен"
inline constexpr Message kUnorderedVerdict{"\xED\xE5 \xF3\xEF\xEE\xF0\xFF\xE4\xEE\xF7\xE5\xED"};
// "элемент массива равен "
inline constexpr Message kListingLabel{"\xFD\xEB\xE5\xEC\xE5\xED\xF2 \xEC\xE0\xF1\xF1\xE8\xE2\xE0 \xF0\xE0\xE2\xE5\xED "};
// "номер удаляемого "
inline constexpr Message kDeletionPrompt{"\xED\xEE\xEC\xE5\xF0 \xF3\xE4\xE0\xEB\xFF\xE5\xEC\xEE\xE3\xEE "};

// The longest of them: the input-method prompt, 67 bytes.
inline constexpr std::size_t kLongestMessage = std::max({
    kDimensionPrompt.bytes.size(), kMethodPrompt.bytes.size(),
    kElementPrompt.bytes.size(), kSumLabel.bytes.size(),
    kMaximumLabel.bytes.size(), kMinimumLabel.bytes.size(),
    kMaximumPositionLabel.bytes.size(), kMinimumPositionLabel.bytes.size(),
    kAscendingVerdict.bytes.size(), kDescendingVerdict.bytes.size(),
    kUnorderedVerdict.bytes.size(), kListingLabel.bytes.size(),
    kDeletionPrompt.bytes.size()});

}  // namespace console
