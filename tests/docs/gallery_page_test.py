#!/usr/bin/python3
"""The HTML preset gallery as a visitor's browser shows it: headless Chromium loads docs/presets.html
from a local HTTP server and the test checks that the page loads without errors, that every player
has a source the browser decodes, of the length every example is made with, and that every
picture loads at its size.

Usage: gallery_page_test.py --docs DIR --docgen TANGLEWAVE_DOCGEN [--screenshots DIR] [--screen-width PX]
  --screenshots DIR    also saves the top of the page and a section further down as PNG files
  --screen-width PX    the window's width (default 1200; the height is 900)

Chromium is driven over its DevTools protocol on a pipe (--remote-debugging-pipe), so nothing
beyond Python's standard library and Debian's chromium is needed. The page itself has no script;
the checks run as expressions in it.
"""
import argparse
import base64
import fcntl
import functools
import http.server
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

CHROMIUM = "/usr/bin/chromium"
PAGE = "presets.html"
# Chromium reads the length from the last Ogg page; a few milliseconds allow for its rounding.
DURATION_TOLERANCE = 0.01
LOAD_SECONDS = 45


class RangeHandler(http.server.SimpleHTTPRequestHandler):
    """A static file server that answers byte ranges, as any web server does: without them a
    browser cannot look at the end of an Ogg file for its length."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".opus": "audio/ogg"}

    def send_head(self):
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        path = self.translate_path(self.path)
        if not match or not os.path.isfile(path):
            return super().send_head()
        size = os.path.getsize(path)
        start = int(match.group(1))
        end = min(int(match.group(2)) if match.group(2) else size - 1, size - 1)
        if start > end:
            self.send_error(416)
            return None
        stream = open(path, "rb")
        stream.seek(start)
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        self.send_header("Content-Length", str(end - start + 1))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        self.range_left = end - start + 1
        return stream

    def copyfile(self, source, destination):
        left = getattr(self, "range_left", None)
        if left is None:
            return super().copyfile(source, destination)
        while left > 0:
            chunk = source.read(min(left, 65536))
            if not chunk:
                break
            destination.write(chunk)
            left -= len(chunk)

    def log_message(self, *arguments):
        pass


class DevTools:
    """Chromium's DevTools protocol over the two pipes --remote-debugging-pipe opens: commands
    go to its descriptor 3, answers and events come from its descriptor 4, each message ending
    in a zero byte."""

    def __init__(self, arguments, environment):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def place_pipes():
            # Moved out of the way first, so that placing one end cannot close the other; only 3
            # and 4 stay open across the exec (Python's own descriptors close on exec).
            ends = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser_read, from_browser_write)]
            for target, end in zip((3, 4), ends):
                os.dup2(end, target)
                os.close(end)

        self.process = subprocess.Popen(arguments, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        close_fds=False, preexec_fn=place_pipes)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.answers = {}
        self.events = queue.Queue()
        self.condition = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                with self.condition:
                    self.answers[None] = "Chromium closed its DevTools pipe"
                    self.condition.notify_all()
                return
            pending += chunk
            *messages, pending = pending.split(b"\0")
            for raw in messages:
                message = json.loads(raw)
                if "id" in message:
                    with self.condition:
                        self.answers[message["id"]] = message
                        self.condition.notify_all()
                else:
                    self.events.put(message)

    def send(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        identifier = self.next_id
        message = {"id": identifier, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.condition:
            while identifier not in self.answers:
                if None in self.answers:
                    raise RuntimeError(self.answers[None])
                left = deadline - time.monotonic()
                if left <= 0:
                    raise RuntimeError(f"no answer to {method} within {timeout} s")
                self.condition.wait(left)
            answer = self.answers.pop(identifier)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer["result"]

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except RuntimeError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def docgen_output(docgen, *arguments):
    return subprocess.run([docgen, *arguments], check=True, capture_output=True, text=True).stdout


def evaluate(devtools, session, expression, timeout=30):
    result = devtools.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, session, timeout)
    if "exceptionDetails" in result:
        raise RuntimeError(f"the check failed in the page: {result['exceptionDetails']}")
    return result["result"].get("value")


# The state of every player and picture, in the page's order.
PAGE_STATE = """(() => ({
    audio: [...document.querySelectorAll('audio')].map(a => ({
        label: a.getAttribute('aria-label'), src: a.currentSrc, readyState: a.readyState,
        duration: a.duration, error: a.error && a.error.code, noSource: a.networkState === a.NETWORK_NO_SOURCE,
        types: [...a.querySelectorAll('source')].map(s => s.type)})),
    images: [...document.querySelectorAll('img')].map(i => ({
        src: i.currentSrc, complete: i.complete, width: i.naturalWidth, height: i.naturalHeight})),
    canPlay: document.createElement('audio').canPlayType('audio/ogg; codecs=opus')
}))()"""

# Every distinct example decoded whole by the browser's own decoder: its length, channels and peak.
DECODE_ALL = """(async () => {
    const sources = [...new Set([...document.querySelectorAll('audio')].map(a => a.currentSrc))];
    const context = new OfflineAudioContext(2, 48000, 48000);
    const decoded = [];
    for (const src of sources) {
        try {
            const bytes = await (await fetch(src)).arrayBuffer();
            const buffer = await context.decodeAudioData(bytes);
            let peak = 0;
            for (let c = 0; c < buffer.numberOfChannels; ++c)
                for (const x of buffer.getChannelData(c)) peak = Math.max(peak, Math.abs(x));
            decoded.push({src, duration: buffer.duration, channels: buffer.numberOfChannels, peak});
        } catch (error) {
            decoded.push({src, error: String(error)});
        }
    }
    return decoded;
})()"""


def check_page(devtools, session, expected_presets, clip_seconds, picture_size):
    failures = []
    deadline = time.monotonic() + LOAD_SECONDS
    while True:
        state = evaluate(devtools, session, PAGE_STATE)
        waiting = [a for a in state["audio"] if a["readyState"] < 1 and a["error"] is None and not a["noSource"]]
        if not waiting or time.monotonic() > deadline:
            break
        time.sleep(0.25)

    if state["canPlay"] != "probably":
        failures.append(f"Chromium does not play Opus in Ogg: canPlayType says {state['canPlay']!r}")

    audio = state["audio"]
    if len(audio) != 1 + 2 * expected_presets:
        failures.append(f"{len(audio)} players, expected the dry one and two per preset ({1 + 2 * expected_presets})")
    for player in audio:
        name = f"the player \"{player['label']}\" ({player['src'] or 'no source'})"
        if player["types"] != ["audio/ogg; codecs=opus"]:
            failures.append(f"{name} has the source types {player['types']}")
        if player["error"] is not None:
            failures.append(f"{name} failed with media error {player['error']}")
        elif player["noSource"]:
            failures.append(f"{name} has no source the browser can play")
        elif player["readyState"] < 1:
            failures.append(f"{name} has no metadata after {LOAD_SECONDS} s")
        elif not abs(player["duration"] - clip_seconds) <= DURATION_TOLERANCE:
            failures.append(f"{name} lasts {player['duration']} s, every example is {clip_seconds} s")

    images = state["images"]
    if len(images) != 1 + expected_presets:
        failures.append(f"{len(images)} pictures, expected the dry one and one per preset ({1 + expected_presets})")
    for image in images:
        if not image["complete"] or (image["width"], image["height"]) != picture_size:
            failures.append(f"the picture {image['src']} shows at {image['width']} x {image['height']}, "
                            f"expected {picture_size[0]} x {picture_size[1]}")

    for clip in evaluate(devtools, session, DECODE_ALL, timeout=LOAD_SECONDS):
        if "error" in clip:
            failures.append(f"{clip['src']} does not decode: {clip['error']}")
            continue
        if abs(clip["duration"] - clip_seconds) > DURATION_TOLERANCE or clip["channels"] != 2:
            failures.append(f"{clip['src']} decodes to {clip['duration']} s in {clip['channels']} channels")
        if not clip["peak"] > 0.01:
            failures.append(f"{clip['src']} decodes to silence (peak {clip['peak']})")
    return failures


def problems_reported(devtools):
    """What the page reported while loading: console errors, script exceptions, log errors and
    failed requests. A media request the browser drops once it has the metadata is no fault."""
    problems = []
    while True:
        try:
            event = devtools.events.get_nowait()
        except queue.Empty:
            return problems
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            problems.append("console: " + " ".join(str(a.get("value", a.get("description")))
                                                   for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            problems.append(f"exception: {params['exceptionDetails']}")
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            problems.append(f"log: {params['entry']['text']} ({params['entry'].get('url', '')})")
        elif method == "Network.responseReceived" and params["response"]["status"] >= 400:
            problems.append(f"HTTP {params['response']['status']} for {params['response']['url']}")
        elif method == "Network.loadingFailed" and not params.get("canceled"):
            problems.append(f"request failed: {params.get('errorText')}")


def screenshot(devtools, session, path):
    data = devtools.send("Page.captureScreenshot", {"format": "png"}, session)["data"]
    with open(path, "wb") as file:
        file.write(base64.b64decode(data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--docs", required=True)
    parser.add_argument("--docgen", required=True)
    parser.add_argument("--screenshots")
    parser.add_argument("--screen-width", type=int, default=1200)
    options = parser.parse_args()

    if not os.access(CHROMIUM, os.X_OK):
        sys.exit(f"{CHROMIUM} is missing: scripts/setup.sh --tests installs Debian's chromium")

    project = os.path.dirname(os.path.abspath(options.docs))
    expected_presets = len(docgen_output(options.docgen, "--gallery-list", project).splitlines())
    clip_seconds = sum(float(x) for x in docgen_output(options.docgen, "--clip-timing").split())
    picture_size = tuple(int(x) for x in docgen_output(options.docgen, "--picture-size").split())

    handler = functools.partial(RangeHandler, directory=os.path.abspath(options.docs))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/{PAGE}"

    home = tempfile.mkdtemp(prefix="tw-gallery-page-")
    environment = {**os.environ, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "XDG_CACHE_HOME": os.path.join(home, ".cache")}
    arguments = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--mute-audio", "--remote-debugging-pipe", f"--user-data-dir={os.path.join(home, 'profile')}",
                 "about:blank"]
    started = time.monotonic()
    devtools = DevTools(arguments, environment)
    failures = []
    try:
        target = devtools.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = devtools.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Log", "Network", "Page"):
            devtools.send(f"{domain}.enable", session=session)
        devtools.send("Emulation.setDeviceMetricsOverride",
                      {"width": options.screen_width, "height": 900, "deviceScaleFactor": 1, "mobile": False}, session)
        devtools.send("Page.navigate", {"url": url}, session)

        deadline = time.monotonic() + LOAD_SECONDS
        while evaluate(devtools, session, "document.readyState") != "complete":
            if time.monotonic() > deadline:
                raise RuntimeError(f"{url} did not finish loading within {LOAD_SECONDS} s")
            time.sleep(0.1)

        failures += check_page(devtools, session, expected_presets, clip_seconds, picture_size)
        failures += problems_reported(devtools)

        if options.screenshots:
            os.makedirs(options.screenshots, exist_ok=True)
            evaluate(devtools, session, "window.scrollTo(0, 0)")
            screenshot(devtools, session, os.path.join(options.screenshots, "gallery-top.png"))
            evaluate(devtools, session, "document.getElementById('guitar-heavy').scrollIntoView()")
            screenshot(devtools, session, os.path.join(options.screenshots, "gallery-middle.png"))
    finally:
        devtools.close()
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{url}: {expected_presets} presets, {1 + 2 * expected_presets} players and {1 + expected_presets} "
          f"pictures checked in {time.monotonic() - started:.1f} s")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
