// A render device that keeps a log of what the shell asked of it and draws
// into a CallLog. Its target, bitmaps and losses are switched by the test.
#pragma once

#include <string>
#include <vector>

#include "app/Paint.h"
#include "gfx/Device.h"
#include "tests/Doubles.h"

class FakeDevice : public RenderDevice {
public:
    CallLog target;
    std::vector<std::string> calls;
    bool present = false;
    bool failTarget = false;
    int failBitmap = -1; // a BitmapId to refuse
    bool lost = false;
    bool lockedWhileDrawing = true;
    ColorF cleared{};
    std::vector<uint8_t> pixels[2]; // each bitmap's, as last made

    bool CreateIndependentResources(std::string&) override { return true; }
    void ReleaseIndependentResources() override {}
    RenderTarget* Target() override { return present ? &target : nullptr; }
    bool CreateTarget(std::string& error) override {
        calls.push_back("target");
        if (failTarget) {
            error = "no context";
            return false;
        }
        present = true;
        return true;
    }
    bool CreateBitmap(BitmapId id, const ImageFrame& frame) override {
        calls.push_back("bitmap " + std::to_string(static_cast<int>(id)) + " " +
                        std::to_string(frame.width) + "x" + std::to_string(frame.height));
        pixels[static_cast<int>(id)] = frame.pixels;
        return static_cast<int>(id) != failBitmap;
    }
    void DiscardTarget() override {
        calls.push_back("discard");
        present = false;
    }
    void BeginDraw() override {
        CheckLocked();
        calls.push_back("begin");
    }
    void Clear(const ColorF& color) override {
        calls.push_back("clear");
        cleared = color;
    }
    bool EndDraw() override {
        CheckLocked();
        calls.push_back("end");
        bool ok = !lost;
        lost = false;
        return ok;
    }
    void ForceLoss() override { lost = true; }
    void SetNotice(std::string_view text) override { notice = text; }
    std::string notice; // the band over the frame, as the comforts last set it

private:
    void CheckLocked() {
        if (FrameLock.try_lock()) {
            FrameLock.unlock();
            lockedWhileDrawing = false;
        }
    }
};
