"""The browser build in headless Chromium (software WebGL2 through SwiftShader)
against a local server: the title and then play, the arrow keys and the space
bar, the paint interval, no frames in a hidden tab, the sound starting after a
key, the browser's keys (Esc pauses, F12 downloads the frame, F11 fullscreen
only when granted), a frame as the Linux build's offscreen renderer draws it,
and a missing data file shown in the page with no game behind it.

usage: browser_test.py SITE CHROMIUM ASSETS TRACE_PROGRAM [SHOTS_FOLDER]
(ASSETS: the data folder; TRACE_PROGRAM: the native stgame_trace, for --png)"""
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from cdp import Browser, Checks, Picture, Server, wait_for

site, chromium, assets, trace = sys.argv[1:3] + [os.path.abspath(a) for a in sys.argv[3:5]]
picture = os.path.join(assets, "images", "back01.png")
shots = sys.argv[5] if len(sys.argv) > 5 else None  # keeps the screenshots there
# The viewport that shows the 600 x 720 canvas at one CSS pixel per game pixel
# below the help line; the canvas's place is read from the page.
VIEW_W, VIEW_H = 600, 760


check = Checks()


def open_page(browser, url, before_load=None):
    browser.open(url, before_load, VIEW_W, VIEW_H)


def paints(browser):
    return browser.paints()


# Keeps the canvas as it is drawn, while it still holds the frame: the first
# frame from window.vxGrab.at on (set it to a frame number, then wait for png).
GRAB = """
  (() => { let m; window.vxGrab = { at: 0, frame: 0, png: null };
    Object.defineProperty(window, "Module", { configurable: true,
      get() { return m; },
      set(v) { if (v === m) return; m = v; const next = v.onFrame;
               v.onFrame = f => { if (next) next(f); const g = window.vxGrab;
                 if (g.at && f >= g.at) { g.at = 0; g.frame = f; g.png = v.canvas.toDataURL(); } }; } });
  })();
"""


def canvas_grab(browser, at, name, timeout=5):
    """The first frame from `at` on as the page drew it: (its number, its
    pixels), or (None, None) when none came in time."""
    browser.evaluate("window.vxGrab = { at: %d, frame: 0, png: null }; 0" % at)
    if not wait_for(lambda: browser.evaluate("vxGrab.png !== null"), timeout):
        return None, None
    frame, url = browser.evaluate("[vxGrab.frame, vxGrab.png]")
    drawn = Picture(base64.b64decode(url.split(",", 1)[1]))
    if shots:
        drawn.save(os.path.join(shots, name + ".png"))
    return frame, drawn


def canvas_shot(browser, name):
    r = browser.evaluate("(() => { const r = document.getElementById('canvas')"
                         ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
    shot = browser.screenshot(r)
    if shots:
        shot.save(os.path.join(shots, name + ".png"))
    return shot


def difference(a, b, ax, ay, bx, by, w, h, mask=None):
    """Mean absolute difference per channel of a w x h area of a at (ax, ay)
    and of b at (bx, by), sampled every other pixel (only where `mask`
    holds, given the offsets (x, y) in the area)."""
    total, n = 0, 0
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            if mask and (x, y) not in mask:
                continue
            p, q = a.pixel(ax + x, ay + y), b.pixel(bx + x, by + y)
            total += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2])
            n += 3
    return total / max(n, 1)


def render_difference(a, b):
    """The render references' measure: the pixels with a channel more than
    16 off, and the mean difference per channel."""
    off = total = 0
    for i in range(0, len(a.rgb), 3):
        d = (abs(a.rgb[i] - b.rgb[i]), abs(a.rgb[i + 1] - b.rgb[i + 1]),
             abs(a.rgb[i + 2] - b.rgb[i + 2]))
        off += max(d) > 16
        total += d[0] + d[1] + d[2]
    return off, total / max(len(a.rgb), 1)


def linux_frame(edition, frame):
    """Frame `frame` of an idle run, as the Linux build's offscreen renderer
    (Mesa's software rasteriser) draws it."""
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_VIDEODRIVER="offscreen")
        subprocess.run([trace, "--edition", edition, "--frames", str(frame), "--from", str(frame),
                        "--png", out], cwd=assets, env=env, stdout=subprocess.DEVNULL, check=True,
                       timeout=60)
        with open(os.path.join(out, "frame_%06d.png" % frame), "rb") as f:
            return Picture(f.read())


def shot_pixels(png, ship_left, top=0):
    """A shot is a pair of bright green lines 10 pixels left and right of the
    ship's centre, rising from it: the bright green pixels of each of the two
    strips above the ship where they fly (wide enough for the ship's place
    as found), from row `top` down."""
    counts = []
    for side in (-10, 10):
        centre = ship_left + SHIP_W // 2 + side
        n = 0
        for y in range(top, SHIP_Y + 10):
            for x in range(max(0, centre - 7), min(png.width, centre + 8)):
                r, g, b = png.pixel(x, y)
                n += g > 230 and r < 64 and b < 64
        counts.append(n)
    return counts


# Where the ship is drawn until a key moves it: its 50 x 100 picture.
SHIP_X, SHIP_Y, SHIP_W, SHIP_H = 267, 462, 50, 100


def ship_x(before, after):
    """Where the ship of `before`, at its start place, is in `after`: the
    left edge along its row that matches its bright hull best (the dark
    background around it scrolls). Returns that x and the difference there
    and at the start place."""
    hull = {(x, y) for y in range(0, SHIP_H, 2) for x in range(0, SHIP_W, 2)
            if sum(before.pixel(SHIP_X + x, SHIP_Y + y)) > 300}
    off = lambda x: difference(before, after, SHIP_X, SHIP_Y, x, SHIP_Y, SHIP_W, SHIP_H, hull)
    best = min(range(24 - SHIP_W // 2, 600 - SHIP_W, 2), key=off)
    return best, off(best), off(SHIP_X)


def hold(browser, key, code, vk, seconds):
    browser.key("keyDown", key, code, vk)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.1)
        browser.key("keyDown", key, code, vk)  # auto-repeat, as a held key gives
    browser.key("keyUp", key, code, vk)


def press(browser, key, code, vk):
    browser.key("keyDown", key, code, vk)
    browser.key("keyUp", key, code, vk)


def frames_stand(browser, seconds=0.4):
    before = browser.evaluate("vxFrame")
    time.sleep(seconds)
    return browser.evaluate("vxFrame") == before


def canvas_box(browser):
    return browser.evaluate("(() => { const c = document.getElementById('canvas'), r = "
                            "c.getBoundingClientRect(); return [r.width, r.height, c.width, "
                            "c.height, innerWidth, innerHeight]; })()")


def five_to_six(box):
    """The canvas shows the play area unsqueezed: 600 x 720 pixels in a 5:6
    box that touches two opposite sides of the viewport."""
    w, h, cw, ch, vw, vh = box
    return (cw, ch) == (600, 720) and abs(w * 6 - h * 5) <= 6 and (abs(w - vw) < 1 or h >= vh - 40)


def browser_keys(browser):
    """Esc pauses and never ends the page; F12 downloads the frame; F11 asks
    the browser for fullscreen and the game says so only when it is granted."""
    press(browser, "Escape", "Escape", 27)
    check("Esc pauses: no frames", wait_for(lambda: frames_stand(browser), 3))
    shown = browser.evaluate("getComputedStyle(document.getElementById('panel')).display")
    check("and the page goes on", shown == "none" and browser.paints() > 0, shown)
    press(browser, "Escape", "Escape", 27)
    check("Esc again plays on", wait_for(lambda: not frames_stand(browser, 0.2), 3))

    # F12: the frame as a PNG download, named as the desktop names its files.
    downloads = tempfile.mkdtemp(prefix="vx-downloads-")
    try:
        browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        press(browser, "F12", "F12", 123)
        names = wait_for(lambda: [n for n in os.listdir(downloads) if n.endswith(".png")], 10) or []
        check("F12 downloads the frame, named vortanix-DATE-TIME.png",
              len(names) == 1 and re.fullmatch(r"vortanix-\d{8}-\d{6}\.png", names[0]),
              names or os.listdir(downloads))
        if names:
            with open(os.path.join(downloads, names[0]), "rb") as f:
                png = Picture(f.read())
            check("a 600 x 720 picture", (png.width, png.height) == (600, 720),
                  "%d x %d" % (png.width, png.height))
            if shots:
                png.save(os.path.join(shots, "f12.png"))
    finally:
        shutil.rmtree(downloads, ignore_errors=True)

    # F11: the page asks the browser; the game hears its answer.
    browser.evaluate("window.vxFullscreenCalls = []; { const told = Module._vx_fullscreen_changed;"
                     " Module._vx_fullscreen_changed = (on, pause) => { vxFullscreenCalls.push(on);"
                     " told(on, pause); }; } 0")
    press(browser, "F11", "F11", 122)
    granted = wait_for(lambda: browser.evaluate("document.fullscreenElement ? "
                                                "document.fullscreenElement.id : ''") == "stage", 5)
    check("F11 makes the stage fullscreen", granted, browser.console()[-3:])
    if granted:
        time.sleep(0.3)
        box = canvas_box(browser)
        check("the game is told once", browser.evaluate("vxFullscreenCalls") == [1],
              browser.evaluate("vxFullscreenCalls"))
        check("fullscreen, the canvas keeps its 5:6 shape", five_to_six(box), box)
        # The browser keeps that Esc to itself: the leave pauses the game.
        press(browser, "Escape", "Escape", 27)
        left = wait_for(lambda: browser.evaluate("document.fullscreenElement") is None, 5)
        check("Esc leaves fullscreen and pauses", left and frames_stand(browser),
              browser.evaluate("vxFullscreenCalls"))
        press(browser, "Escape", "Escape", 27)
        check("and Esc plays on", wait_for(lambda: not frames_stand(browser, 0.2), 3))
    # Refused: no word from the game, and the canvas as it was.
    browser.evaluate("window.vxFullscreenCalls = []; document.getElementById('stage')"
                     ".requestFullscreen = () => Promise.reject(new TypeError('refused')); 0")
    press(browser, "F11", "F11", 122)
    time.sleep(0.5)
    box = canvas_box(browser)
    check("a refused F11 tells the game nothing and keeps the canvas",
          browser.evaluate("vxFullscreenCalls") == [] and five_to_six(box),
          "%s %s" % (browser.evaluate("vxFullscreenCalls"), box))


server = Server(site)
browser = None
try:
    browser = Browser(chromium, VIEW_W, VIEW_H)

    # --- The first edition: title, play, keys, interval, sound.
    start = time.monotonic()
    open_page(browser, server.url + "index.html", GRAB)
    first = wait_for(lambda: paints(browser) > 0, 30)
    check("the game paints in the page", first, "console: %s" % browser.console()[-5:])
    if first:
        first_ms = browser.evaluate("window.vxPaints[0]")
        print("first frame %.0f ms after the navigation started" % first_ms)
        title = canvas_shot(browser, "title")
        check("the canvas is 600 x 720", (title.width, title.height) == (600, 720),
              "%d x %d" % (title.width, title.height))
        # The title picture: the right part of the background picture, drawn
        # over the view's top 768 rows at half its width (the ship and its
        # options cover the lower part).
        with open(picture, "rb") as f:
            expected = Picture(f.read(), crop="1200x320+600+100", resize="600x320!")
        title_off = difference(title, expected, 0, 100, 0, 0, 600, 320)
        check("the title picture shows first", title_off < 12, "off by %.1f" % title_off)

        # Past the title's 100 frames.
        wait_for(lambda: paints(browser) > 130, 15)
        play = canvas_shot(browser, "play")
        play_off = difference(play, expected, 0, 100, 0, 0, 600, 320)
        check("then the title goes and play goes on", play_off > 3 * title_off + 10,
              "off by %.1f" % play_off)

        hold(browser, "ArrowLeft", "ArrowLeft", 37, 0.6)
        moved = canvas_shot(browser, "moved")
        x, off, stayed = ship_x(play, moved)
        # 8 pixels a frame for about 18 frames, from 267; the ship's picture
        # is found there, and no longer where it was.
        check("a held left arrow moves the ship left", x < SHIP_X - 60 and off < 0.7 * stayed,
              "to x %d, off by %.1f there, %.1f at the start" % (x, off, stayed))
        state = wait_for(lambda: browser.evaluate("Module.SDL2.audioContext.state") == "running", 5)
        check("the audio context runs after a key", state,
              browser.evaluate("Module.SDL2.audioContext.state"))
        check("and the sound hint is gone", wait_for(lambda: browser.evaluate(
            "getComputedStyle(document.getElementById('hint')).display") == "none", 2))

        # Held, and looked at three frames on: the game reads the key tables
        # once a frame. A volley can be used up on an enemy at once, so up to
        # five presses.
        before = shot_pixels(moved, x)
        for attempt in range(5):
            pressed = browser.evaluate("vxFrame")
            browser.key("keyDown", " ", "Space", 32)
            _, fired = canvas_grab(browser, pressed + 3, "fired")
            browser.key("keyUp", " ", "Space", 32)
            after = shot_pixels(fired, x) if fired else [0, 0]
            if min(after) >= 15:
                break
            time.sleep(0.1)
        check("space fires (the shot's two lines above the ship)",
              min(before) < 15 and min(after) >= 15,
              "%s -> %s, press %d" % (before, after, attempt + 1))

        # Held across a focus loss: the page cannot ask which keys are down
        # when the focus is back, but the key's next key-down is marked as
        # the system's repeat, so the space bar held all along fires no
        # second volley: no pair of lines in the 200 rows above the ship,
        # which its first volley has left by then (a whip may cross one).
        browser.key("keyDown", " ", "Space", 32)
        for _ in range(10):
            time.sleep(0.1)
            browser.key("keyDown", " ", "Space", 32, repeat=True)
        browser.evaluate("window.dispatchEvent(new FocusEvent('blur')); 0")
        time.sleep(0.3)
        browser.evaluate("window.dispatchEvent(new FocusEvent('focus')); 0")
        back = browser.evaluate("vxFrame")
        for _ in range(3):
            time.sleep(0.05)
            browser.key("keyDown", " ", "Space", 32, repeat=True)
        _, again = canvas_grab(browser, back + 6, "held_over_blur")
        browser.key("keyUp", " ", "Space", 32)
        held = shot_pixels(again, x, SHIP_Y - 200) if again else None
        check("space held across a focus loss fires no second volley",
              held is not None and min(held) < 15, "shot pixels %s" % held)

        # Ten seconds of paints, as the page logs them (it keeps the last 500
        # to 1000, so they are picked by their time).
        time.sleep(0.5)
        since = browser.evaluate("performance.now()")
        time.sleep(10)
        times = browser.evaluate("window.vxPaints.filter(t => t > %r)" % since)
        intervals = [b - a for a, b in zip(times, times[1:])]
        mean = (times[-1] - times[0]) / len(intervals) if intervals else 0
        print("paint interval over %.1f s: mean %.2f ms, min %.1f, max %.1f, %d paints"
              % ((times[-1] - times[0]) / 1000 if times else 0, mean, min(intervals or [0]),
                 max(intervals or [0]), len(times)))
        # A busy machine drops paints (none are made up), so the clock's own
        # pace is the best two seconds; a wrong period still shows there.
        best = min(((times[j] - times[i]) / (j - i)
                    for i in range(len(times))
                    for j in [max(k for k in range(i, len(times)) if times[k] - times[i] <= 2000)]
                    if j - i >= 30), default=0)
        check("paints every 33 +/- 1 ms over the best 2 s, and most of them overall",
              32 <= best <= 34 and mean <= 50, "best %.2f ms, mean %.2f ms" % (best, mean))
        logged = [l for l in browser.console() if l.startswith("paint interval")]
        check("the page logs the interval", logged, logged[-1:] and logged[-1])

        # Another tab in front hides the page: no frames then. Back in front,
        # they go on at once on the 33 ms clock, without making up for the
        # time away. The page notes when it was hidden and shown, and the
        # frame it had drawn by then.
        browser.evaluate("window.vxShown = []; document.addEventListener('visibilitychange', () =>"
                         " vxShown.push([document.visibilityState, performance.now(), vxFrame])); 0")
        other = browser.call("Target.createTarget", url="about:blank")["targetId"]
        hidden = wait_for(lambda: browser.evaluate("document.visibilityState") == "hidden", 5)
        check("another tab in front hides the page", hidden)
        time.sleep(2)
        _, hidden_at, hidden_frame = browser.evaluate("vxShown[0]")
        late = browser.evaluate("vxPaints.filter(t => t > %r).length" % hidden_at)
        check("a hidden page runs no frames",
              late == 0 and browser.evaluate("vxFrame") == hidden_frame,
              "%d paints, frame %d -> %d in 2 s" % (late, hidden_frame, browser.evaluate("vxFrame")))
        browser.call("Target.activateTarget", targetId=browser.target)
        shown = wait_for(lambda: browser.evaluate("document.visibilityState") == "visible", 5)
        browser.call("Target.closeTarget", targetId=other)
        time.sleep(2)
        if shown:
            _, shown_at, shown_frame = browser.evaluate("vxShown[1]")
            after = browser.evaluate("vxPaints.filter(t => t > %r)" % shown_at)
            span = browser.evaluate("performance.now()") - shown_at
            frames = browser.evaluate("vxFrame") - shown_frame
            print("shown again: first paint after %.1f ms, %d frames in %.0f ms"
                  % (after[0] - shown_at if after else -1, frames, span))
            check("shown again, the frames go on at once", after and after[0] - shown_at < 500,
                  "first paint %.0f ms after" % (after[0] - shown_at if after else -1))
            # Catching up would be about 60 frames for the 2 s away.
            check("at one frame per 33 ms, none made up", span / 33 / 2 <= frames <= span / 33 + 2,
                  "%d frames in %.0f ms" % (frames, span))
        else:
            check("the page is shown again", False, browser.evaluate("document.visibilityState"))

        browser_keys(browser)

    # --- Frame 300 of an idle run, as the page's canvas holds it when drawn,
    # against the Linux offscreen renderer's: within the render references'
    # tolerance. A slow paint may merge two ticks: then the frame after it.
    open_page(browser, server.url + "index.html")
    frame, page = canvas_grab(browser, 300, "frame_300_browser", 30)
    check("the page draws frame 300", page)
    if page:
        linux = linux_frame("a", frame)
        off, mean = render_difference(page, linux)
        pixels = linux.width * linux.height
        print("frame %d, browser against Linux: %d pixels off by more than 16, mean %.3f"
              % (frame, off, mean))
        check("frame %d is the Linux build's (%d x %d)" % (frame, page.width, page.height),
              (page.width, page.height) == (linux.width, linux.height) and off <= pixels // 200
              and mean <= 0.5, "%d pixels off, mean %.3f per channel" % (off, mean))

    # --- The second edition starts too.
    open_page(browser, server.url + "index.html?b")
    check("the second edition paints", wait_for(lambda: paints(browser) > 5, 30))
    fetched = browser.evaluate("performance.getEntriesByType('resource')"
                               ".map(e => new URL(e.name).pathname.slice(1))")
    check("with the data package the first one loaded",
          "vortanix.data" in fetched and not [f for f in fetched if f.startswith("stgame_b.data")],
          fetched)

    # --- A data file missing: the design's message in the page, and no game.
    # The test removes the file from the page's file system after the data
    # package is in and before the game starts.
    hook = """
      (() => { let m;
        Object.defineProperty(window, "Module", { configurable: true,
          get() { return m; },
          set(v) { if (v === m) return; m = v; const next = v.onRuntimeInitialized;
                   v.onRuntimeInitialized = () => { FS.unlink("/images/jiki1.png");
                                                    if (next) next(); }; } }); })();
    """
    fresh = Browser(chromium, VIEW_W, VIEW_H)
    try:
        open_page(fresh, server.url + "index.html", hook)
        shown = wait_for(lambda: fresh.evaluate(
            "getComputedStyle(document.getElementById('panel')).display") != "none", 30)
        check("a missing picture shows the panel", shown, "console: %s" % fresh.console()[-5:])
        caption = fresh.evaluate("document.getElementById('caption').textContent")
        text = fresh.evaluate("document.getElementById('text').textContent")
        check("with the design's caption and text", caption == "D2Dデモ" and text == "画像ファイルが開けません",
              "%r %r" % (caption, text))
        time.sleep(1)
        check("and no game runs", paints(fresh) == 0, "%s paints" % paints(fresh))
        check("the canvas is hidden", fresh.evaluate(
            "getComputedStyle(document.getElementById('canvas')).visibility") == "hidden")
        check("the failure names the file", any("jiki1.png" in l for l in fresh.console()))
    finally:
        fresh.close()
finally:
    if browser:
        browser.close()
    server.close()

print("%d failed" % check.failures)
sys.exit(1 if check.failures else 0)
