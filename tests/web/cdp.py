"""A static server and headless Chromium over the DevTools protocol, each a
process of its own that is ended by its id; and screenshots as pixels."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import websocket


class Checks:
    """check(what, ok, detail) prints the outcome; failures counts the failed."""

    def __init__(self):
        self.failures = 0

    def __call__(self, what, ok, detail=""):
        print(("ok:   " if ok else "FAIL: ") + what + (" (%s)" % detail if detail else ""), flush=True)
        if not ok:
            self.failures += 1
        return ok


def wait_for(what, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(step)
    return None


def end_process(process):
    """SIGTERM, then SIGKILL after 5 s, to this process id alone."""
    if process.poll() is None:
        os.kill(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.kill(process.pid, signal.SIGKILL)
            process.wait()


class Server:
    """python3 -m http.server on 127.0.0.1, on a port it picks itself."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (...)"
        words = line.split()
        if "port" not in words:
            end_process(self.process)
            raise RuntimeError("the server did not start: " + line)
        self.url = "http://127.0.0.1:%s/" % words[words.index("port") + 1]

    def close(self):
        end_process(self.process)


class Browser:
    def __init__(self, chromium, width=800, height=1000):
        self.profile = tempfile.mkdtemp(prefix="vx-chromium-")
        args = [chromium, "--headless=new", "--remote-debugging-port=0",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                # No display paces a headless browser: without these its
                # animation frames follow the software renderer's load, with
                # them they come as often as it can make them, and the page's
                # paint interval is the game's own 33 ms clock.
                "--disable-gpu-vsync", "--disable-frame-rate-limit",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root otherwise
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        self.socket = None
        self.next_id = 0
        self.events = []
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if not wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(), 30):
            self.close()
            raise RuntimeError("Chromium did not start")
        port = open(port_file).read().split()[0]
        targets = wait_for(lambda: [t for t in self._targets(port) if t["type"] == "page"], 10)
        if not targets:
            self.close()
            raise RuntimeError("Chromium has no page")
        self.target = targets[0]["id"]  # this page's, for Target.activateTarget
        self.socket = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], timeout=30,
                                                  suppress_origin=True)
        self.call("Page.enable")
        self.call("Runtime.enable")

    @staticmethod
    def _targets(port):
        import urllib.request
        try:
            with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port, timeout=2) as r:
                return json.load(r)
        except OSError:
            return []

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def open(self, url, before_load=None, width=600, height=760, mobile=False):
        """Loads url at that viewport, running before_load first in each new document."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=mobile)
        if before_load:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.call("Page.navigate", url=url)
        wait_for(lambda: self.evaluate("document.readyState") == "complete", 20)

    def paints(self):
        return self.evaluate("window.vxPaints ? window.vxPaints.length : -1")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def console(self):
        """The console lines so far."""
        self.call("Runtime.evaluate", expression="0")  # drains the queued events
        lines = []
        for e in self.events:
            if e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in e["params"]["args"]))
        return lines

    def key(self, kind, key, code, vk, repeat=False):
        """repeat: a key-down of the system's auto-repeat (the DOM's e.repeat)."""
        text = " " if key == " " else ""
        self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk, autoRepeat=repeat,
                  text=text if kind == "keyDown" else "")

    def screenshot(self, clip):
        """The pixels inside clip (x, y, width, height in CSS pixels) as a PNG image."""
        x, y, w, h = clip
        data = self.call("Page.captureScreenshot", format="png",
                         clip={"x": x, "y": y, "width": w, "height": h, "scale": 1})["data"]
        import base64
        return Picture(base64.b64decode(data))

    def close(self):
        if self.socket:
            try:
                self.socket.close()
            except OSError:
                pass
        end_process(self.process)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Picture:
    """A picture as 8-bit RGB, decoded by ImageMagick (any format it reads;
    `crop` and `resize` are its geometry arguments): pixel(x, y) is (r, g, b)."""

    def __init__(self, data, crop=None, resize=None):
        self.data = data
        args = ["/usr/bin/convert", "-", "-alpha", "off"]
        if crop:
            args += ["-crop", crop, "+repage"]
        if resize:
            args += ["-filter", "triangle", "-resize", resize]
        ppm = subprocess.run(args + ["ppm:-"], input=data, capture_output=True, check=True).stdout
        # P6, width, height, 255, then the samples
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.rgb = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.data)
