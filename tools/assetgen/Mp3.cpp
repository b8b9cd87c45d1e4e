/*
 * Turns float stereo PCM into an MP3 held in memory, and puts byte buffers on disk. The encoder is
 * fed in blocks, flushed, then asked for its info tag, which overwrites the start of the collected
 * stream. Failures in either function surface as std::runtime_error.
 */
#include "Mp3.h"

#include <lame/lame.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

std::vector<unsigned char> EncodeMp3(const Stereo& pcm, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf)
        throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_init_params failed");
    }
    std::vector<unsigned char> out;
    const size_t chunk = 8192;
    // LAME's worst case for n samples is 1.25 * n + 7200 bytes, here 10240 + 7200 = 17440; the
    // flush reuses the same buffer.
    std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
    for (size_t at = 0; at < pcm.size(); at += chunk) {
        // The last block may be short: 20000 samples go in as 8192, 8192 and 3616.
        const int n = static_cast<int>(std::min(chunk, pcm.size() - at));
        const int got = lame_encode_buffer_ieee_float(gf, &pcm.l[at], &pcm.r[at], n, buf.data(),
                                                      static_cast<int>(buf.size()));
        if (got < 0) {
            lame_close(gf);
            throw std::runtime_error("MP3 encoding failed");
        }
        // Zero bytes is a normal result while LAME is still gathering samples for a frame.
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    const int tail = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (tail < 0) {
        lame_close(gf);
        throw std::runtime_error("MP3 flush failed");
    }
    out.insert(out.end(), buf.begin(), buf.begin() + tail);
    // The first frame of the stream is a placeholder for the info tag.
    unsigned char tag[8192];
    // Asked for after the flush, when the totals are final, and before lame_close frees the
    // encoder.
    const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (tagSize == 0 || tagSize > out.size())
        throw std::runtime_error("no LAME info tag");
    std::memcpy(out.data(), tag, tagSize);
    return out;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Written beside the target and renamed over it, so a failed run never
    // leaves a cut-off file where the game looks.
    const std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + part);
    const size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // fclose writes out buffered bytes, so a full disk may show up only here.
    if ((std::fclose(f) != 0) | (n != bytes.size())) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot finish " + part);
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot replace " + path);
    }
}
