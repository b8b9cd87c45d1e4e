// The stage clock's end: the three ending texts.
#pragma once

#include <string_view>

constexpr int EndingTextCount = 3;
extern const std::string_view EndingTexts[EndingTextCount]; // UTF-8, lines split by '\n'
