#include "platform/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Scale255.h"

// One picture along one axis: its destination in drawable pixels and its
// source in texels.
struct BackdropAxis {
    double dstLo, dstHi, srcLo, srcHi;
    int size;     // the picture's texels along the axis
    bool clamped; // samples kept half a texel inside the source
};

// A linear sample along one axis: the two texels it reads, in the picture,
// and the weight of the second, 0 to 255.
struct BackdropTap {
    int first, second, weight;
    bool operator==(const BackdropTap&) const = default;
};

namespace {

using Axis = BackdropAxis;
using Tap = BackdropTap;

// The sample at pixel centre `p` as the sampler forms it: the coordinate
// rounded to 8 bits of fraction, half a texel back, the fraction the
// weight; texels past the picture's edge are its edge texel.
Tap TapAt(const Axis& a, double p) {
    double u = a.srcLo + (p - a.dstLo) * (a.srcHi - a.srcLo) / (a.dstHi - a.dstLo);
    if (a.clamped) {
        const double lo = a.srcLo + 0.5;
        u = std::clamp(u, lo, std::max(lo, a.srcHi - 0.5));
    }
    const int fixed = static_cast<int>(std::lround(u * 256.0)) - 128;
    int weight = fixed & 255;
    int first = std::clamp(fixed >> 8, 0, a.size - 1);
    int second = std::clamp((fixed >> 8) + 1, 0, a.size - 1);
    if (weight == 0)
        second = first;
    return Tap{first, second, weight};
}

// How much of the pixel at `p` the destination covers, by the shader's rule.
float CoverAt(const Axis& a, double p) {
    const float d = static_cast<float>(std::min(p - a.dstLo, a.dstHi - p));
    return std::clamp(d + 0.5f, 0.0f, 1.0f);
}

// Between two texel channels as the sampler weighs them: the difference
// times the weight, rounded to the nearest step.
inline int Lerp(int a, int b, int weight) {
    return a + ((weight * (b - a) + 128) >> 8);
}

// The upper pixel over the lower one, in whole 8-bit steps: upper + lower
// times (255 - upper alpha) / 255, rounded to nearest.
inline int Over(int upper, int upperAlpha, int lower) {
    return upper + Scale255(255 - upperAlpha, lower);
}

#if defined(VX_AVX2_TARGET)
// OverRow's SSE2 steps on eight pixels, each 128-bit half on its own.
VX_AVX2_TARGET inline __m256i Lerp8(__m256i a, __m256i b, __m256i w) {
    const __m256i d = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(b, a), w), _mm256_set1_epi16(128)), 8);
    return _mm256_and_si256(_mm256_add_epi16(a, d), _mm256_set1_epi16(0xff));
}

VX_AVX2_TARGET inline __m256i Over8(__m256i u, __m256i l) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(u, 0xff), 0xff);
    return _mm256_add_epi16(u, Scale255(_mm256_sub_epi16(_mm256_set1_epi16(255), alpha), l));
}

// OverRow's groups of eight pixels; returns the pixels done.
VX_AVX2_TARGET int OverRowAvx2(const uint8_t* l0, const uint8_t* l1, int wl, const uint8_t* u0,
                               const uint8_t* u1, int wu, int pixels, uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lw = _mm256_set1_epi16(static_cast<short>(wl));
    const __m256i uw = _mm256_set1_epi16(static_cast<short>(wu));
    int x = 0;
    for (; x + 8 <= pixels; x += 8) {
        const int at = x * 4;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l0 + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l1 + at));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u0 + at));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u1 + at));
        __m256i lo = Lerp8(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), lw);
        __m256i hi = Lerp8(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), lw);
        if (!_mm256_testz_si256(_mm256_or_si256(c, d), _mm256_or_si256(c, d))) {
            lo = Over8(Lerp8(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero), uw), lo);
            hi = Over8(Lerp8(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero), uw), hi);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#endif

// A row whose upper picture covers every pixel: both rows sampled and
// composited. Each picture's row pair is its two source rows, read one
// texel a pixel. Where the upper picture is clear in both its rows the
// result is the lower sample exactly (0 + 255 * lower / 255), so such runs
// skip the upper half of the work.
void OverRow(const uint8_t* l0, const uint8_t* l1, int wl, const uint8_t* u0, const uint8_t* u1,
             int wu, int pixels, uint8_t* out, [[maybe_unused]] BackdropVectors vectors) {
    int x = 0;
#if defined(VX_AVX2_TARGET)
    if (vectors == BackdropVectors::Widest && __builtin_cpu_supports("avx2"))
        x = OverRowAvx2(l0, l1, wl, u0, u1, wu, pixels, out);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i lw = _mm_set1_epi16(static_cast<short>(wl));
    const __m128i uw = _mm_set1_epi16(static_cast<short>(wu));
    // Sixteen-bit lanes: the rounded product wraps, and its top byte added
    // to the first texel is, in the low byte, the weighted difference.
    auto lerp = [&](__m128i a, __m128i b, __m128i w) {
        const __m128i d =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, a), w), c128), 8);
        return _mm_and_si128(_mm_add_epi16(a, d), low);
    };
    auto over = [&](__m128i u, __m128i l) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(u, 0xff), 0xff);
        return _mm_add_epi16(u, Scale255(_mm_sub_epi16(c255, alpha), l));
    };
    for (; vectors != BackdropVectors::None && x + 4 <= pixels; x += 4) {
        const int at = x * 4;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l0 + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l1 + at));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u0 + at));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u1 + at));
        __m128i lo = lerp(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), lw);
        __m128i hi = lerp(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), lw);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(c, d), zero)) != 0xffff) {
            lo = over(lerp(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero), uw), lo);
            hi = over(lerp(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero), uw), hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < pixels; ++x) {
        const int at = x * 4;
        const int alpha = Lerp(u0[at + 3], u1[at + 3], wu);
        for (int k = 0; k < 4; ++k) {
            const int v =
                Over(Lerp(u0[at + k], u1[at + k], wu), alpha, Lerp(l0[at + k], l1[at + k], wl));
            out[at + k] = static_cast<uint8_t>(std::min(v, 255));
        }
    }
}

// A row one picture covers only in part (its edge crosses the row): the
// upper one's samples faded by its coverage (none read at 0), the lower one's
// over `under` (blue first) by its own, composited in float, as the shader
// does. Rare: at most a row or two at each edge.
void FadedRow(const uint8_t* l0, const uint8_t* l1, int wl, const uint8_t* u0, const uint8_t* u1,
              int wu, float cover, float lowerCover, const float* under, int pixels, uint8_t* out) {
    for (int x = 0; x < pixels; ++x) {
        const int at = x * 4;
        const float alpha = cover > 0.0f ? Lerp(u0[at + 3], u1[at + 3], wu) / 255.0f * cover : 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float upper =
                cover > 0.0f ? Lerp(u0[at + k], u1[at + k], wu) / 255.0f * cover : 0.0f;
            float lower = Lerp(l0[at + k], l1[at + k], wl) / 255.0f;
            if (lowerCover < 1.0f)
                lower = lower * lowerCover + (1.0f - lowerCover) * under[k];
            const float v = std::clamp(upper + (1.0f - alpha) * lower, 0.0f, 1.0f);
            out[at + k] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
    }
}

// A row the lower picture covers only in part or not at all (a lower
// picture short of the top) under an upper one that covers it: in whole
// 8-bit steps, as the lower picture's own pass and then the upper one's
// blend would put them: the lower picture faded by its coverage over
// `under` (blue first), then the upper one over that.
void ShortRow(const uint8_t* l0, const uint8_t* l1, int wl, const uint8_t* u0, const uint8_t* u1,
              int wu, float lowerCover, const uint8_t* under, int pixels, uint8_t* out) {
    for (int x = 0; x < pixels; ++x) {
        const int at = x * 4;
        int lower[4] = {under[0], under[1], under[2], under[3]};
        if (lowerCover > 0.0f) {
            int faded[4];
            for (int k = 0; k < 4; ++k)
                faded[k] = static_cast<int>(
                    std::lround(Lerp(l0[at + k], l1[at + k], wl) / 255.0f * lowerCover * 255.0f));
            for (int k = 0; k < 4; ++k)
                lower[k] = faded[k] + Scale255(255 - faded[3], under[k]);
        }
        const int alpha = Lerp(u0[at + 3], u1[at + 3], wu);
        for (int k = 0; k < 4; ++k)
            out[at + k] = static_cast<uint8_t>(
                std::min(Over(Lerp(u0[at + k], u1[at + k], wu), alpha, lower[k]), 255));
    }
}

void LowerRow(const uint8_t* l0, const uint8_t* l1, int wl, int pixels, uint8_t* out) {
    for (int i = 0; i < pixels * 4; ++i)
        out[i] = static_cast<uint8_t>(Lerp(l0[i], l1[i], wl));
}

} // namespace

void PictureRegion::Reach(const RectF& src, int pictureWidth, int pictureHeight, int& left,
                          int& top, int& right, int& bottom) {
    left = std::clamp(static_cast<int>(std::floor(src.left)) - 1, 0, pictureWidth);
    top = std::clamp(static_cast<int>(std::floor(src.top)) - 1, 0, pictureHeight);
    right = std::clamp(static_cast<int>(std::ceil(src.right)) + 1, 0, pictureWidth);
    bottom = std::clamp(static_cast<int>(std::ceil(src.bottom)) + 1, 0, pictureHeight);
}

bool PictureRegion::Holds(const RectF& src) const {
    int l = 0, t = 0, r = 0, b = 0;
    Reach(src, pictureWidth, pictureHeight, l, t, r, b);
    return !bgra.empty() && l >= left && t >= top && r <= left + width && b <= top + height;
}

// A picture's rows resampled across to the area's pixels, as the sampler
// weighs each pixel's two texels; a row is made when a frame first reads it.
struct ScaledRows {
    const PictureRegion* region = nullptr;
    unsigned version = 0;
    std::vector<BackdropTap> across; // each pixel's texels, in the picture
    std::vector<int> slot;           // each region row's place in `pixels`, or -1
    std::vector<uint8_t> pixels;
    int made = 0;

    bool Holds(const PictureRegion& r, const std::vector<BackdropTap>& taps) const {
        return region == &r && version == r.version && across == taps;
    }
    void Start(const PictureRegion& r, const std::vector<BackdropTap>& taps) {
        region = &r;
        version = r.version;
        across = taps;
        slot.assign(static_cast<size_t>(r.height), -1);
        pixels.clear();
        pixels.shrink_to_fit();
        // Room for every row, so that none moves: the pages a frame never
        // reads are never touched.
        pixels.reserve(static_cast<size_t>(r.height) * across.size() * 4);
        made = 0;
    }
    void Make(int texelRow) {
        int& at = slot[static_cast<size_t>(texelRow - region->top)];
        if (at >= 0)
            return;
        at = made++;
        const size_t width = across.size();
        pixels.resize(pixels.size() + width * 4);
        const uint8_t* in = region->bgra.data() +
                            static_cast<size_t>(texelRow - region->top) * region->width * 4 -
                            static_cast<size_t>(region->left) * 4;
        uint8_t* out = pixels.data() + static_cast<size_t>(at) * width * 4;
        for (size_t x = 0; x < width; ++x) {
            const BackdropTap& t = across[x];
            const uint8_t* a = in + static_cast<size_t>(t.first) * 4;
            const uint8_t* b = in + static_cast<size_t>(t.second) * 4;
            for (int k = 0; k < 4; ++k)
                out[x * 4 + k] = static_cast<uint8_t>(Lerp(a[k], b[k], t.weight));
        }
    }
    const uint8_t* Row(int texelRow) const {
        return pixels.data() +
               static_cast<size_t>(slot[static_cast<size_t>(texelRow - region->top)]) *
                   across.size() * 4;
    }
};

// What a composite needs once it is known to be possible.
struct BackdropPlan {
    const PictureRegion* region = nullptr;
    BackdropAxis lowerY{}, upperY{};
    int lowerFirst = 0, upperFirst = 0; // the first column of each picture read one texel a pixel
    int width = 0, height = 0;
    bool edged = false, topRowFirst = false;
    float under[4] = {0, 0, 0, 0};    // blue first
    uint8_t under8[4] = {0, 0, 0, 0}; // the same in 8-bit steps
    BackdropVectors vectors = BackdropVectors::Widest;
    // Each picture's pixels across where it is not read one texel a pixel
    // (else empty), and the rows resampled so.
    std::vector<BackdropTap> across[2];
    const ScaledRows* scaled[2] = {nullptr, nullptr};
};

namespace {

// Whether a picture's samples across are its texels one a pixel, from `first`.
bool OneToOne(const std::vector<Tap>& taps, int& first) {
    first = taps.front().first;
    for (size_t x = 0; x < taps.size(); ++x)
        if (taps[x].weight != 0 || taps[x].first != first + static_cast<int>(x))
            return false;
    return true;
}

bool Plan(const PictureRegion& region, const LayeredRecord& layers, const BackdropArea& area,
          bool edged, BackdropPlan& plan) {
    const int width = area.width, height = area.height;
    const float scaleX = area.scaleX, scaleY = area.scaleY;
    if (width < 1 || height < 1 || !region.Holds(layers.lowerSrc) || !region.Holds(layers.upperSrc))
        return false;
    const RectF& ld = layers.lowerDst;
    const RectF& ls = layers.lowerSrc;
    const RectF& ud = layers.upperDst;
    const RectF& us = layers.upperSrc;
    const int pw = region.pictureWidth, ph = region.pictureHeight;
    const Axis lowerX{ld.left * scaleX, ld.right * scaleX, ls.left, ls.right, pw, true};
    const Axis lowerY{ld.top * scaleY, ld.bottom * scaleY, ls.top, ls.bottom, ph, true};
    const Axis upperX{ud.left * scaleX, ud.right * scaleX, us.left, us.right, pw, edged};
    const Axis upperY{ud.top * scaleY, ud.bottom * scaleY, us.top, us.bottom, ph, edged};

    // Across, the upper picture over every pixel.
    std::vector<Tap> taps[2];
    for (std::vector<Tap>& t : taps)
        t.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        taps[0][static_cast<size_t>(x)] = TapAt(lowerX, x + 0.5);
        taps[1][static_cast<size_t>(x)] = TapAt(upperX, x + 0.5);
        if ((edged && CoverAt(upperX, x + 0.5) < 1.0f) || CoverAt(lowerX, x + 0.5) < 1.0f)
            return false;
    }
    const int columnEnd = region.left + region.width;
    for (const std::vector<Tap>& layer : taps)
        for (const Tap& t : layer)
            if (t.first < region.left || t.second < region.left || t.first >= columnEnd ||
                t.second >= columnEnd)
                return false;
    auto inside = [&](const Tap& t) {
        return t.first >= region.top && t.second >= region.top &&
               t.first < region.top + region.height && t.second < region.top + region.height;
    };
    for (int y = 0; y < height; ++y)
        if (!inside(TapAt(lowerY, y + 0.5)) || !inside(TapAt(upperY, y + 0.5)))
            return false;
    plan.region = &region;
    plan.lowerY = lowerY;
    plan.upperY = upperY;
    plan.width = width;
    plan.height = height;
    plan.edged = edged;
    plan.topRowFirst = area.topRowFirst;
    const float under[4] = {area.under.b, area.under.g, area.under.r, area.under.a};
    std::copy(under, under + 4, plan.under);
    for (int k = 0; k < 4; ++k)
        plan.under8[k] = static_cast<uint8_t>(std::lround(std::clamp(under[k], 0.0f, 1.0f) * 255));
    if (!OneToOne(taps[0], plan.lowerFirst))
        plan.across[0] = std::move(taps[0]);
    if (!OneToOne(taps[1], plan.upperFirst))
        plan.across[1] = std::move(taps[1]);
    return true;
}

// Readies the rows a plan scaled across reads, in `kept` (the lower
// picture's and the upper's; one serves both where they are sampled alike).
void MakeScaledRows(BackdropPlan& plan, std::unique_ptr<ScaledRows> (&kept)[2]) {
    ScaledRows* rows[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        if (plan.across[k].empty())
            continue;
        const bool shared = k == 1 && rows[0] && plan.across[0] == plan.across[1];
        std::unique_ptr<ScaledRows>& r = kept[shared ? 0 : k];
        if (!r)
            r = std::make_unique<ScaledRows>();
        if (!r->Holds(*plan.region, plan.across[k]))
            r->Start(*plan.region, plan.across[k]);
        rows[k] = r.get();
    }
    for (int y = 0; y < plan.height; ++y) {
        const double p = y + 0.5;
        if (rows[0]) {
            const Tap l = TapAt(plan.lowerY, p);
            rows[0]->Make(l.first);
            rows[0]->Make(l.second);
        }
        if (rows[1] && (!plan.edged || CoverAt(plan.upperY, p) > 0.0f)) {
            const Tap u = TapAt(plan.upperY, p);
            rows[1]->Make(u.first);
            rows[1]->Make(u.second);
        }
    }
    plan.scaled[0] = rows[0];
    plan.scaled[1] = rows[1];
}

// Rows `from` to `to` (top first) of the composite.
void CompositeRows(const BackdropPlan& plan, int from, int to, uint8_t* out) {
    const PictureRegion& region = *plan.region;
    const int width = plan.width;
    const size_t stride = static_cast<size_t>(region.width) * 4;
    auto row = [&](int layer, int texelRow) {
        if (plan.scaled[layer])
            return plan.scaled[layer]->Row(texelRow);
        const int firstColumn = layer == 0 ? plan.lowerFirst : plan.upperFirst;
        return region.bgra.data() + static_cast<size_t>(texelRow - region.top) * stride +
               static_cast<size_t>(firstColumn - region.left) * 4;
    };
    for (int y = from; y < to; ++y) {
        const double p = y + 0.5;
        const Tap l = TapAt(plan.lowerY, p), u = TapAt(plan.upperY, p);
        const float cover = plan.edged ? CoverAt(plan.upperY, p) : 1.0f;
        const float lowerCover = CoverAt(plan.lowerY, p);
        const int line = plan.topRowFirst ? y : plan.height - 1 - y;
        uint8_t* const at = out + static_cast<size_t>(line) * width * 4;
        const uint8_t* l0 = row(0, l.first);
        const uint8_t* l1 = row(0, l.second);
        if (lowerCover < 1.0f && cover >= 1.0f) {
            ShortRow(l0, l1, l.weight, row(1, u.first), row(1, u.second), u.weight, lowerCover,
                     plan.under8, width, at);
            continue;
        }
        if (lowerCover < 1.0f) {
            const bool upper = cover > 0.0f;
            FadedRow(l0, l1, l.weight, upper ? row(1, u.first) : nullptr,
                     upper ? row(1, u.second) : nullptr, u.weight, cover, lowerCover, plan.under,
                     width, at);
            continue;
        }
        if (cover <= 0.0f) {
            LowerRow(l0, l1, l.weight, width, at);
            continue;
        }
        const uint8_t* u0 = row(1, u.first);
        const uint8_t* u1 = row(1, u.second);
        if (cover >= 1.0f)
            OverRow(l0, l1, l.weight, u0, u1, u.weight, width, at, plan.vectors);
        else
            FadedRow(l0, l1, l.weight, u0, u1, u.weight, cover, 1.0f, plan.under, width, at);
    }
}

} // namespace

bool CompositeBackdrop(const PictureRegion& region, const LayeredRecord& layers,
                       const BackdropArea& area, bool edged, uint8_t* out,
                       BackdropVectors vectors) {
    BackdropPlan plan{};
    if (!Plan(region, layers, area, edged, plan))
        return false;
    plan.vectors = vectors;
    std::unique_ptr<ScaledRows> scaled[2];
    MakeScaledRows(plan, scaled);
    CompositeRows(plan, 0, area.height, out);
    return true;
}

BackdropCompositor::BackdropCompositor() {
    if (std::thread::hardware_concurrency() >= 2)
        helper_ = std::thread([this] { Help(); });
}

BackdropCompositor::~BackdropCompositor() {
    if (!helper_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    helper_.join();
}

void BackdropCompositor::TakeRows(const BackdropPlan& plan, uint8_t* out) {
    constexpr int Rows = 16;
    for (int y = next_.fetch_add(Rows); y < plan.height; y = next_.fetch_add(Rows))
        CompositeRows(plan, y, std::min(y + Rows, plan.height), out);
}

void BackdropCompositor::Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || posted_; });
        if (quit_)
            return;
        const BackdropPlan& plan = *plan_;
        uint8_t* const out = out_;
        posted_ = false;
        helping_ = true;
        lock.unlock();
        TakeRows(plan, out);
        lock.lock();
        helping_ = false;
        wake_.notify_all();
    }
}

bool BackdropCompositor::Composite(const PictureRegion& region, const LayeredRecord& layers,
                                   const BackdropArea& area, bool edged, uint8_t* out) {
    BackdropPlan plan{};
    if (!Plan(region, layers, area, edged, plan))
        return false;
    MakeScaledRows(plan, scaled_);
    next_.store(0);
    if (!helper_.joinable()) {
        TakeRows(plan, out);
        return true;
    }
    // Both threads take rows until none are left; rows are independent, so
    // the pixels are the same however they are shared. A helper not yet
    // running when the caller is done is not waited for.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        plan_ = &plan;
        out_ = out;
        posted_ = true;
    }
    wake_.notify_all();
    TakeRows(plan, out);
    std::unique_lock<std::mutex> lock(mutex_);
    posted_ = false;
    wake_.wait(lock, [this] { return !helping_; });
    return true;
}
