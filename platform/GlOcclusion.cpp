#include "platform/GlRendererImpl.h"

// An opaque picture is drawn unblended, so nothing drawn before it shows
// where it lies: walking the batch backwards to the one-pass backdrop, each
// picture or glow is tested against the pixels the opaque ones after it
// cover. What is left is copied out in order; the whole batch is kept aside.
void GlRenderer::Impl::LeaveOutHidden() {
    uncut.valid = false;
    cutWidth = pixelWidth, cutHeight = pixelHeight;
    auto opaque = [](const Batch& b) {
        return !b.clear && General(b.kind) == PrimitiveKind::OpaqueBitmap;
    };
    size_t last = batches.size();
    while (last > 0 && !opaque(batches[last - 1]))
        --last;
    if (last == 0)
        return;
    batchStart.resize(batches.size());
    uint32_t start = 0;
    for (size_t n = 0; n < batches.size(); ++n)
        batchStart[n] = start, start += batches[n].count;
    hidden.assign(start, 0);
    cover.Reset(pixelWidth, pixelHeight);
    uint32_t left = 0;
    for (size_t n = last; n-- > 0;) {
        const Batch& b = batches[n];
        if (!b.clear && OnePassBackdrop(b.kind)) {
            // It covers the play area itself; only a clear comes before it.
            break;
        }
        const bool glow = !b.clear && b.kind == PrimitiveKind::Glow;
        const bool picture = !b.clear && (opaque(b) || General(b.kind) == PrimitiveKind::Bitmap);
        if (!glow && !picture)
            continue;
        const size_t stride = PrimitiveFloats(b.kind);
        for (uint32_t i = b.count; i-- > 0;) {
            const float* record = vertices.data() + b.first + i * stride;
            RectF box;
            if (glow) {
                GlowRecord g;
                std::memcpy(&g, record, sizeof g);
                box = GlowBox(g.from, g.to, scaleX, scaleY);
            } else {
                PictureRecord p;
                std::memcpy(&p, record, sizeof p);
                box = RectF{p.part.left * scaleX, p.part.top * scaleY, p.part.right * scaleX,
                            p.part.bottom * scaleY};
            }
            // Blended parts reach a pixel past their own edges.
            const float m = opaque(b) ? 0.0f : 1.0f;
            if (cover.Covers(box.left - m, box.top - m, box.right + m, box.bottom + m)) {
                hidden[batchStart[n] + i] = 1;
                ++left;
            } else if (opaque(b)) {
                cover.Cover(box.left, box.top, box.right, box.bottom);
            }
        }
    }
    if (left == 0)
        return;
    uncut.valid = true;
    uncut.primitives = primitives;
    uncut.vertices.swap(vertices);
    uncut.batches.swap(batches);
    vertices.clear();
    batches.clear();
    // Runs that a left-out run parted join again.
    for (size_t n = 0; n < uncut.batches.size(); ++n) {
        Batch b = uncut.batches[n];
        const size_t stride = b.clear ? 0 : PrimitiveFloats(b.kind);
        const float* from = uncut.vertices.data() + b.first;
        b.first = vertices.size();
        uint32_t kept = 0;
        for (uint32_t i = 0; i < b.count;) {
            uint32_t j = i;
            while (j < b.count && !hidden[batchStart[n] + j])
                ++j;
            vertices.insert(vertices.end(), from + i * stride, from + j * stride);
            kept += j - i;
            i = j + 1;
        }
        b.count = kept;
        if (!b.clear && kept == 0)
            continue;
        Batch* before = batches.empty() ? nullptr : &batches.back();
        if (before && !b.clear && !before->clear && before->texture == b.texture &&
            General(before->kind) == General(b.kind) && !OnePassBackdrop(b.kind)) {
            before->count += kept;
            before->kind = before->kind == b.kind ? b.kind : General(b.kind);
            continue;
        }
        batches.push_back(b);
    }
    primitives -= left;
    under.valid = false;
}
