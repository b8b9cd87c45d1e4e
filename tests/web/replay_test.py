"""Runs as links and files in headless Chromium: a run played in the page
through the DevTools protocol and shared as a link replays, opened in a fresh
browser, frame for frame as stgame_trace computes it on Linux, and its buttons
seek to traced frames too; the link decoded is the recording file, which the
desktop game replays equal under Xvfb; the page's saved file is one
stgame_trace reads; a link or a dropped file of the other edition opens that
edition; damaged links show what is wrong and play nothing.

usage: replay_test.py SITE CHROMIUM TRACE GAME_A BUSY_INPUT"""
import base64
import os
import re
import subprocess
import sys
import tempfile
import time
import zlib

from cdp import Browser, Server, wait_for

site, chromium = sys.argv[1:3]
trace, game, busy = [os.path.abspath(a) for a in sys.argv[3:6]]
failures = 0
work = tempfile.mkdtemp(prefix="vx-replay-")
DIGESTS = "window.vxTestDigests = true;"


def check(what, ok, detail=""):
    global failures
    print(("ok:   " if ok else "FAIL: ") + what + (" (%s)" % detail if detail else ""), flush=True)
    if not ok:
        failures += 1


def open_page(browser, url, before_load=None):
    browser.call("Emulation.setDeviceMetricsOverride", width=600, height=760, deviceScaleFactor=1,
                 mobile=False)
    if before_load:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
    browser.call("Page.navigate", url=url)
    wait_for(lambda: browser.evaluate("document.readyState") == "complete", 20)


def evaluate_or(browser, otherwise, expression):
    try:
        return browser.evaluate(expression)
    except RuntimeError:  # between two documents
        return otherwise


def paints(browser):
    return evaluate_or(browser, -1, "window.vxPaints ? window.vxPaints.length : -1")


def panel(browser):
    """The panel's caption and text while it shows; None also while the page
    is going to another (a file dropped, a link of the other edition)."""
    try:
        return browser.evaluate("(() => { const p = document.getElementById('panel');"
                                " return p && getComputedStyle(p).display !== 'none' &&"
                                " [document.getElementById('caption').textContent,"
                                " document.getElementById('text').textContent]; })()")
    except RuntimeError:
        return None


def page_digests(browser):
    text = evaluate_or(browser, "", "vxReplay.readRunFile('/digests.txt') || ''")
    return [l.split() for l in text.splitlines()]


def traced(recording_path):
    out = subprocess.run([trace, "--input", recording_path, "--frames", str(frames_of(recording_path))],
                         capture_output=True, text=True, timeout=120)
    return out.returncode, dict(l.split() for l in out.stdout.splitlines())


def frames_of(path):
    with open(path) as f:
        return int(re.search(r"^# frames (\d+)$", f.read(), re.M).group(1))


def write(name, text):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def link_of(text, edition):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = base64.urlsafe_b64encode(c.compress(text.encode()) + c.flush()).rstrip(b"=").decode()
    return server.url + "index.html?%s#run=%s" % (edition, data)


def unlink(link):
    data = link.split("#run=", 1)[1]
    return zlib.decompress(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4)), -15).decode()


def desktop_replay(path):
    """The desktop game's --replay of the file under Xvfb: its digest lines."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    try:
        display = os.read(r, 16).decode().strip()
        env = dict(os.environ, DISPLAY=":" + display, LIBGL_ALWAYS_SOFTWARE="1",
                   SDL_AUDIODRIVER="dummy", HOME=work, XDG_CONFIG_HOME=work)
        env.pop("SDL_VIDEODRIVER", None)
        out = os.path.join(work, "desktop.txt")
        run = subprocess.run([game, "--replay", path, "--frame-digests", out], env=env,
                             cwd=os.path.dirname(game), capture_output=True, text=True,
                             timeout=frames_of(path) * 0.1 + 60)
        with open(out) as f:
            return run.returncode, run.stderr, [l.split() for l in f.read().splitlines()]
    finally:
        xvfb.terminate()
        xvfb.wait()
        os.close(r)


def all_traced(drawn, expected):
    bad = [f for f, d in drawn if expected.get(f) != d]
    return not bad and drawn, "%d frames drawn%s" % (len(drawn), ", first off %s" % bad[0] if bad else "")


def wait_ended(browser, timeout):
    return wait_for(lambda: (panel(browser) or [""])[0] == "The replay has ended", timeout)


server = Server(site)
browsers = []
try:
    # --- A run played in the page, with keys through the DevTools protocol.
    player = Browser(chromium, 600, 760)
    browsers.append(player)
    open_page(player, server.url + "index.html?a")
    check("the page plays", wait_for(lambda: paints(player) > 30, 30), str(player.console()[-3:]))
    for key, code, vk, seconds in [("ArrowRight", "ArrowRight", 39, 0.8), (" ", "Space", 32, 0.4),
                                   ("ArrowLeft", "ArrowLeft", 37, 1.5), (" ", "Space", 32, 0.3),
                                   ("ArrowUp", "ArrowUp", 38, 0.5), (" ", "Space", 32, 0.6)]:
        player.key("keyDown", key, code, vk)
        time.sleep(seconds)
        player.key("keyUp", key, code, vk)
        time.sleep(0.2)
    time.sleep(6)  # long enough for a 10 s seek from its start
    try:
        player.call("Browser.grantPermissions", origin=server.url.rstrip("/"),
                    permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    except RuntimeError as e:
        print("no clipboard for the page (%s): the link is shown instead" % e)
    player.evaluate("document.querySelector('#run-bar button').click(); 0")  # Share run
    link = wait_for(lambda: player.evaluate("window.vxSharedLink || ''"), 10)
    check("Share run makes a link", link and "#run=" in link, str(link)[:80])
    recording = unlink(link) if link else ""
    check("the link holds the run's recording, its keys among them",
          recording.startswith("# VORTANIX input recording\n# edition a\n")
          and len(re.findall(r"^\d+ down 3[279]$", recording, re.M)) >= 5, recording[:200])
    run_path = write("run.txt", recording)
    status, expected = traced(run_path)
    check("stgame_trace reads the link's recording", status == 0 and len(expected) > 200,
          "%d frames" % len(expected))

    # Saved as a file by the page's button.
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    try:
        player.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    except RuntimeError:
        player.call("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    player.evaluate("document.querySelectorAll('#run-bar button')[1].click(); 0")  # Save run
    saved = wait_for(lambda: [f for f in os.listdir(downloads) if f.endswith(".txt")], 10)
    if saved:
        saved_path = os.path.join(downloads, saved[0])
        status, from_file = traced(saved_path)
        check("Save run downloads a recording stgame_trace reads (%s)" % saved[0],
              status == 0 and all(from_file.get(f) == d for f, d in expected.items()),
              "%d frames, the link's %d" % (len(from_file), len(expected)))
    else:
        check("Save run downloads a file", False)

    # The link's size for three minutes of busy play (the busy input's keys).
    with open(busy) as f:
        keys = [l for l in f if l[:1].isdigit() and int(l.split()[0]) <= 5455]
    busy_text = "# VORTANIX input recording\n# edition a\n# version 0\n" + "".join(keys) + "# frames 5455\n"
    size = player.evaluate("vxReplay.linkOf(%r).then(l => l.length)" % busy_text)
    print("a 3-minute busy run (%d key events, %d bytes): a link of %d characters"
          % (len(keys), len(busy_text), size))

    # --- The link in a fresh browser: the replay, frame for frame.
    viewer = Browser(chromium, 600, 760)
    browsers.append(viewer)
    open_page(viewer, link, DIGESTS)
    ended = wait_ended(viewer, frames_of(run_path) * 0.033 + 30)
    check("the link replays to the end, then offers to play", ended and viewer.evaluate(
        "[...document.querySelectorAll('#text button')].map(b => b.textContent).join()") ==
        "Play,Watch again", str(panel(viewer)))
    drawn = page_digests(viewer)
    check("every frame of the replay is the frame stgame_trace computes on Linux",
          [f for f, _ in drawn] == sorted(expected, key=int) and all_traced(drawn, expected)[0],
          all_traced(drawn, expected)[1])

    # Its buttons: pause, steps and seeks, each showing a traced frame.
    controls = Browser(chromium, 600, 760)
    browsers.append(controls)
    open_page(controls, link, DIGESTS)
    wait_for(lambda: len(page_digests(controls)) > 40, 30)
    # The browser's Esc pauses the replay itself: P then resumes it.
    controls.key("keyDown", "Escape", "Escape", 27)
    controls.key("keyUp", "Escape", "Escape", 27)
    time.sleep(0.5)
    held = len(page_digests(controls))
    time.sleep(0.5)
    still = len(page_digests(controls)) == held
    controls.key("keyDown", "p", "KeyP", 80)
    controls.key("keyUp", "p", "KeyP", 80)
    check("Esc pauses the replay, and its P resumes it", still and wait_for(
        lambda: len(page_digests(controls)) > held + 5, 5), "%d frames drawn" % held)
    click = "document.querySelector('#replay-bar button[title^=\"%s\"]').click(); 0"
    controls.evaluate(click % "pause")
    time.sleep(0.5)
    at = int(page_digests(controls)[-1][0])
    last = frames_of(run_path)
    shown = []
    # Each click, then until its frame is drawn (a busy machine may take a
    # few ticks for a seek).
    for title, frame in [("10 seconds forward", at + 303), ("one frame", at + 304),
                         ("10 seconds back", at + 1), ("to the start", 1), ("to the end", last)]:
        controls.evaluate(click % title)
        wait_for(lambda: page_digests(controls)[-1][0] == str(frame), 10)
        shown.append(int(page_digests(controls)[-1][0]))
    drawn = page_digests(controls)
    check("the buttons pause, seek and step to traced frames",
          shown == [at + 303, at + 304, at + 1, 1, last] and all_traced(drawn, expected)[0],
          "after frame %d: %s; %s" % (at, shown, all_traced(drawn, expected)[1]))
    check("and at the end the viewer's replay waits, paused", not panel(controls))

    # --- The round trip: link, file, the desktop game's replay.
    status, said, desktop = desktop_replay(run_path)
    check("the desktop game replays the link's file, every frame as traced",
          status == 0 and [f for f, _ in desktop] == sorted(expected, key=int)
          and all_traced(desktop, expected)[0], "exit %d %s" % (status, said.strip()[-200:]))

    # --- The other edition: its link on edition a's page, and a dropped file.
    other = "# VORTANIX input recording\n# edition b\n# version 0\n20 down 32\n30 up 32\n# frames 90\n"
    other_path = write("other.txt", other)
    _, other_expected = traced(other_path)
    viewer2 = Browser(chromium, 600, 760)
    browsers.append(viewer2)
    open_page(viewer2, link_of(other, "a"), DIGESTS)
    ended = wait_ended(viewer2, 30)
    check("a link of edition b opens edition b's page", viewer2.evaluate("location.search") == "?b"
          and ended, viewer2.evaluate("location.search"))
    check("and replays as traced", all_traced(page_digests(viewer2), other_expected)[0],
          all_traced(page_digests(viewer2), other_expected)[1])
    open_page(viewer2, server.url + "index.html?a", DIGESTS)
    wait_for(lambda: paints(viewer2) > 5, 30)
    viewer2.evaluate("(() => { const t = new DataTransfer(); t.items.add(new File([%r], 'other.txt'));"
                     " document.dispatchEvent(new DragEvent('drop', { dataTransfer: t })); })(); 0"
                     % other)
    ended = wait_ended(viewer2, 30)
    check("a dropped file of edition b replays on edition b's page",
          ended and viewer2.evaluate("location.search") == "?b"
          and all_traced(page_digests(viewer2), other_expected)[0], str(panel(viewer2)))
    # The same file chosen with the Open button's file field.
    open_page(viewer2, server.url + "index.html?a", DIGESTS)
    wait_for(lambda: paints(viewer2) > 5, 30)
    root = viewer2.call("DOM.getDocument")["root"]["nodeId"]
    field = viewer2.call("DOM.querySelector", nodeId=root, selector="#run-file")["nodeId"]
    viewer2.call("DOM.setFileInputFiles", files=[other_path], nodeId=field)
    ended = wait_ended(viewer2, 30)
    check("a chosen file of edition b replays on edition b's page",
          ended and viewer2.evaluate("location.search") == "?b"
          and all_traced(page_digests(viewer2), other_expected)[0], str(panel(viewer2)))

    # --- Damaged links: what is wrong, and nothing plays.
    header = "# VORTANIX input recording\n# edition a\n# version 0\n"
    cases = [
        ("not base64url", server.url + "index.html?a#run=%%%", "not base64url"),
        ("not deflated", server.url + "index.html?a#run=AAAAAAAA", "not deflated data"),
        ("not a recording", link_of("hello\n", "a"), "not a recording"),
        ("cut short", link_of(header + "5 down 32\n", "a"), "no '# frames N' line"),
        ("a bad line", link_of(header + "5 sideways 32\n# frames 9\n", "a"), "action must be"),
    ]
    page = viewer2
    for what, url, said in cases:
        open_page(page, "about:blank")
        open_page(page, url)
        shown = wait_for(lambda: panel(page), 20) or ["", ""]
        time.sleep(0.5)
        check("a damaged link (%s) says so and plays nothing" % what,
              shown[0] == "This run cannot be replayed" and said in shown[1] and paints(page) <= 0,
              "%r, %d paints" % (shown, paints(page)))
finally:
    for b in browsers:
        b.close()
    server.close()

print("%d failed" % failures)
sys.exit(1 if failures else 0)
