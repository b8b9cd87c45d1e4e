"""The browser build as a web app, in headless Chromium: settings and the
edition kept over a reload; the touch controls and a scripted gamepad steering
and firing, the frames' digests those of the keys they delivered as the
native trace tool makes them; installable (no installability errors), and
offline: a new version played whole on the next load, then a reload with the
network cut playing from the service worker's copy; a missing data package
told in the page.

usage: app_test.py SITE CHROMIUM ASSETS TRACE_PROGRAM [SHOTS_FOLDER]"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from cdp import Browser, Checks, Server, wait_for

site, chromium, assets, trace = sys.argv[1:3] + [os.path.abspath(a) for a in sys.argv[3:5]]
shots = sys.argv[5] if len(sys.argv) > 5 else None
check = Checks()

# The game records its keys and its frames' digests into the page's files.
RECORDED = """
  (() => { let m;
    Object.defineProperty(window, "Module", { configurable: true,
      get() { return m; },
      set(v) { if (v === m) return; m = v;
               v.arguments = ["--record", "/run.rec", "--frame-digests", "/run.dig"]; } }); })();
"""

# A gamepad the page's navigator.getGamepads reports: vxPad.set(button,
# pressed) and vxPad.stick(x, y) change it, vxPad.plug() tells the page.
PAD = """
  (() => {
    const pad = { id: "Scripted pad", index: 0, connected: true, mapping: "standard",
                  timestamp: 1, axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    navigator.getGamepads = () => [pad, null, null, null];
    window.vxPad = {
      set(button, pressed) { pad.buttons[button] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
                             pad.timestamp += 1; },
      stick(x, y) { pad.axes = [x, y, 0, 0]; pad.timestamp += 1; },
      plug() { const e = new Event("gamepadconnected"); e.gamepad = pad; window.dispatchEvent(e); },
      unplug() { pad.connected = false; navigator.getGamepads = () => [null, null, null, null];
                 const e = new Event("gamepaddisconnected"); e.gamepad = pad; window.dispatchEvent(e); },
    };
  })();
"""


def read_file(browser, path):
    """A file the game writes; while the run goes on, it grows as
    "<path>.tmp<pid>" beside its name."""
    return browser.evaluate("""(() => { const path = %r, slash = path.lastIndexOf("/");
      const folder = path.slice(0, slash) || "/", name = path.slice(slash + 1);
      try {
        const growing = FS.readdir(folder).filter(n => n.startsWith(name + ".tmp"));
        return FS.readFile(growing.length ? folder.replace(/\\/$/, "") + "/" + growing[0] : path,
                           { encoding: "utf8" });
      } catch (e) { return null; } })()""" % path)


def native_digests(recording, frames):
    """The frames' digests the native trace tool gives for the recorded keys."""
    with tempfile.NamedTemporaryFile("w", suffix=".rec", delete=False) as f:
        f.write(recording)
    try:
        out = subprocess.run([trace, "--frames", str(frames), "--input", f.name], cwd=assets,
                             capture_output=True, text=True, timeout=120)
    finally:
        os.unlink(f.name)
    if out.returncode != 0:
        return {}, out.stderr.strip()
    return dict(line.split() for line in out.stdout.splitlines()), ""


def compare_run(browser, what, keys):
    """The recording holds each key of `keys` pressed, and every frame the
    page drew has the digest the native trace of that recording gives."""
    recording = read_file(browser, "/run.rec") or ""
    drawn = dict(line.split() for line in (read_file(browser, "/run.dig") or "").splitlines())
    events = re.findall(r"^(\d+) (down|up) (\d+)$", recording, re.M)
    pressed = {int(vk) for _, kind, vk in events if kind == "down"}
    check(what + ": the keys delivered", keys <= pressed, "%s of %s" % (sorted(pressed), events))
    last = max((int(f) for f in drawn), default=0)
    native, error = native_digests(recording + "# frames %d\n" % last, last)
    differ = [f for f in drawn if native.get(f) != drawn[f]]
    check(what + ": %d frames, each the native trace's" % len(drawn),
          last > 30 and native and not differ, error or "differ at %s" % differ[:5])


def touch(browser, kind, points):
    browser.call("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points.items()])


def touch_play(url):
    """A phone-sized page with a touch screen: the controls show; the left
    thumb pushes the stick left while the right one taps fire twice."""
    browser = Browser(chromium, 390, 844)
    try:
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.open(url, RECORDED, 390, 844, mobile=True)
        check("touch: the game paints", wait_for(lambda: browser.paints() > 40, 30))
        shown = browser.evaluate("getComputedStyle(document.getElementById('touch')).display")
        check("touch: the controls show on a touch screen", shown == "block", shown)
        box = browser.evaluate("(() => { const r = document.getElementById('canvas')"
                               ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
        check("touch: the play area as wide as the phone, 5:6", abs(box[2] - 390) < 1
              and abs(box[3] - 468) < 1, box)
        # The stick: lands at (80, 700), pushed 45 px left (past the dead
        # zone), held; fire tapped twice by the other thumb meanwhile.
        # (Chromium ends the touches a touchEnd names, all when it names none.)
        # First a nudge inside the dead zone (15 of 56 px), which holds no key.
        stick, nudged, pushed, button = (80, 700), (65, 700), (35, 700), (330, 700)
        touch(browser, "touchStart", {0: stick})
        touch(browser, "touchMove", {0: nudged})
        time.sleep(0.3)
        pushed_at = browser.evaluate("vxFrame")
        touch(browser, "touchMove", {0: pushed})
        for _ in range(2):
            time.sleep(0.3)
            touch(browser, "touchStart", {0: pushed, 1: button})
            time.sleep(0.05)
            touch(browser, "touchEnd", {1: button})
        time.sleep(0.3)
        if shots:
            browser.screenshot([0, 0, 390, 844]).save(os.path.join(shots, "phone.png"))
        touch(browser, "touchEnd", {})
        time.sleep(0.3)
        page_scroll = browser.evaluate("[scrollX, scrollY, visualViewport.scale]")
        check("touch: the page neither scrolls nor zooms", page_scroll == [0, 0, 1], page_scroll)
        compare_run(browser, "touch", {37, 32})
        rec = read_file(browser, "/run.rec") or ""
        lefts = [int(f) for f in re.findall(r"^(\d+) down 37$", rec, re.M)]
        check("touch: a nudge inside the dead zone holds no arrow",
              lefts and lefts[0] > pushed_at and not re.search(r"down (38|39|40)$", rec, re.M),
              "left from frame %s, pushed after %d" % (lefts, pushed_at))
        volleys = len(re.findall(r"^\d+ down 32$", rec, re.M))
        check("touch: two taps, two presses of the space bar", volleys == 2, "%d" % volleys)
        # Turned on its side: as tall as the screen, the thumbs either side.
        browser.call("Emulation.setDeviceMetricsOverride", width=844, height=390,
                     deviceScaleFactor=1, mobile=True)
        time.sleep(0.3)
        box = browser.evaluate("(() => { const r = document.getElementById('canvas')"
                               ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
        check("touch: on its side, the play area as tall as the phone, 5:6",
              abs(box[3] - 390) < 1 and abs(box[2] - 325) < 1, box)
    finally:
        browser.close()


def gamepad_play(url):
    """A scripted gamepad: the d-pad's right and the stick's up steer, the
    south button fires, delivered as the desktop's pads deliver them; pulled
    out, what it held is let go."""
    browser = Browser(chromium, 600, 760)
    try:
        browser.open(url, RECORDED + PAD)
        check("gamepad: the game paints", wait_for(lambda: browser.paints() > 40, 30))
        browser.evaluate("vxPad.plug(); vxPad.set(15, true); 0")  # d-pad right
        time.sleep(0.3)
        browser.evaluate("vxPad.set(15, false); vxPad.stick(0, -0.9); vxPad.set(0, true); 0")
        time.sleep(0.3)
        browser.evaluate("vxPad.stick(0, 0); vxPad.set(0, false); vxPad.set(14, true); 0")
        time.sleep(0.3)
        # Pulled out with the d-pad's left held: its key goes up.
        browser.evaluate("vxPad.unplug(); 0")
        time.sleep(0.3)
        compare_run(browser, "gamepad", {39, 38, 32, 37})
        rec = read_file(browser, "/run.rec") or ""
        pulled = re.search(r"^(\d+) up 37$", rec, re.M)
        check("gamepad: pulled out, its held key goes up", pulled, rec.splitlines()[-3:])
        # and nothing else changes then (a stick's first move is no rest position)
        then = [l for l in rec.splitlines() if pulled and l.split()[0] == pulled.group(1)]
        check("gamepad: pulled out, no other key moves", then == [pulled.group(0)], then)
        # No touch screen here: no touch controls, until the page is touched.
        hidden = browser.evaluate("getComputedStyle(document.getElementById('touch')).display")
        check("no touch controls without a touch screen", hidden == "none", hidden)
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        touch(browser, "touchStart", {0: (300, 300)})
        touch(browser, "touchEnd", {})
        shown = browser.evaluate("getComputedStyle(document.getElementById('touch')).display")
        check("and they show once the page is touched", shown == "block", shown)
    finally:
        browser.close()


def settings_kept(server):
    """Volume steps and the edition survive a reload."""
    browser = Browser(chromium, 600, 760)
    try:
        browser.open(server.url + "index.html?b")
        check("settings: the second edition plays", wait_for(lambda: browser.paints() > 5, 30))
        for _ in range(2):
            browser.key("keyDown", "-", "Minus", 189)
            browser.key("keyUp", "-", "Minus", 189)
        time.sleep(0.3)
        browser.open(server.url + "index.html")
        wait_for(lambda: browser.paints() > 5, 30)
        scripts = browser.evaluate("[...document.scripts].map(s => s.src.split('/').pop())")
        check("settings: the edition last played comes back",
              any(s.startswith("stgame_b.js") for s in scripts), scripts)
        browser.key("keyDown", "-", "Minus", 189)
        browser.key("keyUp", "-", "Minus", 189)
        time.sleep(0.3)
        stored = browser.evaluate("Object.keys(localStorage).filter(k => k.startsWith("
                                  "'vortanix.file:')).map(k => localStorage[k]).join('')")
        check("settings: the volume kept over the reload (100, 90, 80, then 70)",
              re.search(r"^volume\s*=\s*70\s*$", stored or "", re.M), repr(stored))
    finally:
        browser.close()


def offline(folder):
    """Installable; a new version is played whole on the next load; then,
    with the network cut, a reload plays from the worker's copy."""
    server = Server(folder)
    browser = Browser(chromium, 600, 760)
    try:
        browser.open(server.url + "index.html")
        check("offline: the game paints", wait_for(lambda: browser.paints() > 5, 30))
        old = browser.evaluate("vxPage.version")
        ready = wait_for(lambda: browser.evaluate(
            "navigator.serviceWorker.ready.then(r => !!r.active).then(a => a && "
            "caches.has('vortanix-' + vxPage.version))"), 60)
        check("offline: the service worker holds the site", ready)
        errors = browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
        check("installable: no installability errors", errors == [], errors)
        manifest = browser.call("Page.getAppManifest")
        check("installable: the manifest is read", not manifest.get("errors") and
              '"VORTANIX"' in manifest.get("data", ""), manifest.get("errors"))

        # A new build: another version in the page and the worker, and a
        # page script that says it is new.
        new = "f" * 16 if old != "f" * 16 else "e" * 16
        for name in ("index.html", "sw.js"):
            path = os.path.join(folder, name)
            with open(path) as f:
                text = f.read().replace(old, new)
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(folder, "page.js"), "a") as f:
            f.write("\nwindow.vxNewBuild = true;\n")
        browser.call("Page.reload", ignoreCache=False)
        time.sleep(0.5)
        wait_for(lambda: browser.evaluate("document.readyState") == "complete", 20)
        check("offline: the next load plays the new version", wait_for(lambda: browser.paints() > 5, 30)
              and browser.evaluate("[vxPage.version, window.vxNewBuild]") == [new, True],
              browser.evaluate("[vxPage.version, window.vxNewBuild]"))
        asked = browser.evaluate("performance.getEntriesByType('resource').map(e => e.name)"
                                 ".filter(n => /\\.(js|wasm|data|css)(\\?|$)/.test(n))")
        mixed = [n for n in asked if not n.endswith("?v=" + new)]
        check("offline: every file of the new version", asked and not mixed, mixed or asked)
        check("offline: the worker takes the new version", wait_for(lambda: browser.evaluate(
            "caches.has('vortanix-%s')" % new), 60))
        time.sleep(0.5)

        # The network cut, and the server gone too: what the worker fetches
        # itself is cut as well.
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions", offline=True, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)
        server.close()
        browser.call("Page.reload", ignoreCache=False)
        time.sleep(0.5)
        wait_for(lambda: browser.evaluate("document.readyState") == "complete", 20)
        played = wait_for(lambda: browser.paints() > 30, 30)
        check("offline: a reload with the network cut plays", played and
              browser.evaluate("[vxPage.version, window.vxNewBuild]") == [new, True],
              browser.console()[-3:])
    finally:
        browser.close()
        server.close()


def missing_data(folder):
    """The data package gone from the server: the page says so."""
    os.unlink(os.path.join(folder, "vortanix.data"))
    server = Server(folder)
    browser = Browser(chromium, 600, 760)
    try:
        browser.open(server.url + "index.html")
        shown = wait_for(lambda: browser.evaluate(
            "document.getElementById('caption').textContent"), 20)
        text = browser.evaluate("document.getElementById('text').textContent")
        check("no data package: the page says it could not load",
              shown == "The game could not load" and "vortanix.data" in text, "%r %r" % (shown, text))
    finally:
        browser.close()
        server.close()


server = Server(site)
copy = tempfile.mkdtemp(prefix="vx-site-")
try:
    settings_kept(server)
    touch_play(server.url + "index.html")
    gamepad_play(server.url + "index.html")
    shutil.copytree(site, copy, dirs_exist_ok=True)
    offline(copy)
    missing_data(copy)
finally:
    server.close()
    shutil.rmtree(copy, ignore_errors=True)

print("%d failed" % check.failures)
sys.exit(1 if check.failures else 0)
