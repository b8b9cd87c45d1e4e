// Test doubles: the call log, and whole rectangles for the checks.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "gfx/Draw.h"
#include "tools/trace/CallLog.h"

// Whole rectangles compared at once, printed readably by the test framework.
inline bool operator==(const RectF& a, const RectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RectF& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
