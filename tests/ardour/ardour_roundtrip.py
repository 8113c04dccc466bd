#!/usr/bin/env python3
"""Tanglewave in a real DAW: Ardour 7 saves and reloads the plug-in's state.

One session per run, in a throw-away folder: a stereo track records the dummy backend's sine
through the plug-in (VST3 or LV2), and snapshots are saved at the plug-in's default, at a factory
preset (its values from the preset table, set through the host's controls) and at that preset
with further changes. Each setting's snapshot is reloaded in a fresh Ardour process and saved
again by the restored instance; every snapshot is rendered by ardour7-export in a fresh process.

It passes when, for each setting, the render of the reloaded and re-saved session equals the
render of the session as first saved sample for sample, both differ clearly from the default
render, the two settings sound different, and (VST3, where Ardour reads the plug-in's values)
every parameter reads back after the reload as it was set. A missing tool is a failure.

LV2 also checks the factory presets in the host's own preset list: Ardour lists exactly the
table's presets, and the same factory preset loaded through Ardour's preset API (one more
snapshot) renders sample for sample like the snapshot that set it through the parameters.

A second session puts the plug-in on a mono track: Ardour runs it with two outputs (feeding the
one input to both plug-in inputs), and the render comes out stereo, its two sides apart with
"Stereo" on and identical with it off.
"""

import argparse
import csv
import glob
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIB = "/usr/lib/ardour7"
VST3_SCANNER = os.path.join(ARDOUR_LIB, "ardour-vst3-scanner")
SAMPLE_RATE = 48000
RECORD_SECONDS = 3

FACTORY_PRESET = "Down the well"
FACTORY_PRESET_COUNT = 102
# Changes on top of the factory preset; each differs from the preset's own value.
TWEAKS = {"Mix": 0.83, "PLayers": 11, "Stereo": 1, "CEnabled_b": 0, "PFreq": 0.27, "TFeedbackTexture": 0.64}

MONO_SECONDS = 2

RENDER_ATTEMPTS = 3
PROCESS_TIMEOUT = 90
EXPORT_TIMEOUT = 60
EXPORT_ATTEMPTS = 4


class Failure(Exception):
    pass


class Interrupted(Failure):
    pass


def log(message):
    print(message, flush=True)


def require_tools():
    missing = [tool for tool in ("ardour7-lua", "ardour7-export") if shutil.which(tool) is None]
    if not os.access(VST3_SCANNER, os.X_OK):
        missing.append(VST3_SCANNER)
    if missing:
        raise Failure("missing " + ", ".join(missing) + " (install with: bash scripts/setup.sh --tests)")


def run(cmd, env, timeout, what):
    started = time.monotonic()
    try:
        result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, timeout=timeout, text=True, errors="replace")
    except subprocess.TimeoutExpired as e:
        output = e.stdout if isinstance(e.stdout, str) else (e.stdout or b"").decode(errors="replace")
        raise Failure(f"{what}: no result within {timeout} s\n{tail(output)}")
    log(f"  {what}: {time.monotonic() - started:.1f} s")
    return result


def tail(text, lines=40):
    # Ardour lists every export format it cannot encode; that is noise here.
    kept = [line for line in text.splitlines() if "Ignored format" not in line]
    return "\n".join(kept[-lines:])


def run_lua(script, args, env, what):
    result = run(["ardour7-lua", os.path.join(HERE, script)] + args, env, PROCESS_TIMEOUT, what)
    if result.returncode != 0 or "TW-DONE" not in result.stdout:
        raise Failure(f"{what} failed (exit {result.returncode}):\n{tail(result.stdout)}")
    return result.stdout


def export(session, snapshot, wav, env):
    # ardour7-export now and then stalls, or aborts in its own export graph (a double free in
    # ExportGraphBuilder::reset with every plug-in thread idle), more often on a loaded machine.
    # A fresh process after a pause renders normally; a state that is not restored still never
    # matches, so the retries cannot hide a fault of ours.
    for attempt in range(1, EXPORT_ATTEMPTS + 1):
        last = attempt == EXPORT_ATTEMPTS
        if attempt > 1:
            time.sleep(attempt)
        if os.path.exists(wav):
            os.remove(wav)
        try:
            result = run(["ardour7-export", "-b", "24", "-o", wav, session, snapshot], env, EXPORT_TIMEOUT,
                         f"export {snapshot}" + (f" (attempt {attempt})" if attempt > 1 else ""))
        except Failure as e:
            if last:
                raise
            log(str(e))
            continue
        if result.returncode == 0 and os.path.exists(wav):
            return
        message = f"ardour7-export of {snapshot} failed (exit {result.returncode}):\n{tail(result.stdout)}"
        if last:
            raise Failure(message)
        log(message)


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 3 or w.getnchannels() != 2 or w.getframerate() != SAMPLE_RATE:
            raise Failure(f"{path}: expected 24-bit stereo at {SAMPLE_RATE} Hz, got {w.getparams()}")
        data = w.readframes(w.getnframes())
    return [int.from_bytes(data[i:i + 3], "little", signed=True) for i in range(0, len(data), 3)]


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))


def factory_preset_names(table):
    with open(table, newline="") as f:
        return [row["name"] for row in csv.DictReader(f)]


def check_preset_list(output, table):
    listed = re.findall(r"^TW-PRESET (.*)$", output, re.MULTILINE)
    expected = factory_preset_names(table)
    log(f"  Ardour lists {len(listed)} presets for the plug-in")
    problems = []
    if len(expected) != FACTORY_PRESET_COUNT:
        problems.append(f"{table} holds {len(expected)} presets, not {FACTORY_PRESET_COUNT}")
    if sorted(listed) != sorted(expected):
        missing = sorted(set(expected) - set(listed))
        extra = sorted(set(listed) - set(expected))
        problems.append(f"Ardour's preset list is not the factory library: {len(listed)} listed, "
                        f"missing {missing[:5]}, unexpected {extra[:5]}")
    return problems


def factory_preset(table, name):
    with open(table, newline="") as f:
        for row in csv.DictReader(f):
            if row["name"] == name:
                return {key: float(value) for key, value in row.items() if key not in ("category", "name", "intent")}
    raise Failure(f"factory preset {name!r} is not in {table}")


def steps(values):
    return [f"{key}={value:g}" for key, value in values.items()]


def parse_parameters(output):
    found = {}
    for label, name, value in re.findall(r"^TW-PARAM (\S+) (\S+) (\S+)$", output, re.MULTILINE):
        found.setdefault(label, {})[name] = float(value)
    return found


def write_config(path, vst3_dir, empty_dir):
    # Only our own bundles: Ardour's search paths point at folders of this run.
    root = ET.Element("Ardour")
    config = ET.SubElement(root, "Config")
    for option, value in (("plugin-path-vst3", vst3_dir), ("plugin-path-lxvst", empty_dir),
                          ("plugin-path-vst", empty_dir)):
        ET.SubElement(config, "Option", name=option, value=value)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)


def prepare_vst3(bundle, env):
    """Indexes the bundle with Ardour's scanner and returns the plug-in's id."""
    result = run([VST3_SCANNER, "-f", bundle], dict(env, LD_LIBRARY_PATH=ARDOUR_LIB), PROCESS_TIMEOUT, "vst3 scan")
    caches = glob.glob(os.path.join(env["XDG_CACHE_HOME"], "ardour7", "vst", "*.v3i"))
    if result.returncode != 0 or not caches:
        raise Failure(f"Ardour's VST3 scanner refuses {bundle}:\n{tail(result.stdout)}")
    # The scanner stamps whole seconds; an entry that looks older than the module is skipped as stale.
    later = time.time() + 2
    for cache in caches:
        os.utime(cache, (later, later))
    info = ET.parse(caches[0]).getroot().find("VST3Info")
    if info is None or not info.get("uid"):
        raise Failure(f"the scanner found no plug-in in {bundle}:\n{tail(result.stdout)}")
    return info.get("uid")


def check_parameters(label, requested, live, reloaded):
    problems = []
    for name, value in requested.items():
        got = live.get(name)
        if got is None or abs(got - value) > 1e-3:
            problems.append(f"{label}: {name} was set to {value:g} but reads {got}")
    for name, value in live.items():
        got = reloaded.get(name)
        if got is None or abs(got - value) > 1e-5:
            problems.append(f"{label}: {name} was saved as {value:g} but reads {got} after the reload")
    return problems


def describe_difference(a, b):
    if len(a) != len(b):
        return f"{len(a) // 2} and {len(b) // 2} frames"
    differing = [i for i in range(len(a)) if a[i] != b[i]]
    if not differing:
        return None
    worst = max(abs(a[i] - b[i]) for i in differing) / 2**23
    return (f"{len(differing)} samples differ, first at frame {differing[0] // 2} (channel {differing[0] % 2}), "
            f"by up to {worst:.3g} of full scale")


def distance(a, b):
    return rms([x - y for x, y in zip(a, b)]) / max(1.0, rms(b))


def compare(render, lv2_preset):
    problems = []
    takes = {}

    def take(snapshot, count):
        renders = takes.setdefault(snapshot, [])
        while len(renders) < count:
            renders.append(render(snapshot, len(renders) + 1))
        return renders

    # Now and then ardour7-export lets the plug-in run one engine cycle more before the export
    # starts, which moves the LFOs a little. A mismatch is rendered again, both sides in fresh
    # processes; a setting that was not restored differs every time.
    def match(a, b):
        difference = None
        for attempt in range(1, RENDER_ATTEMPTS + 1):
            if attempt > 1:
                log(f"  {a} and {b}: {difference}; rendering both again")
            for x in take(a, attempt):
                for y in take(b, attempt):
                    difference = describe_difference(x, y)
                    if difference is None:
                        return x, None
        return None, difference

    default = take("default", 1)[0]
    peak = max(abs(s) for s in default) / 2**23
    if peak < 0.01:
        problems.append(f"the default render is silent (peak {peak:.5f}): nothing was recorded")

    saved = {}
    for setting in ("preset", "tweaked"):
        matched, difference = match(setting, setting + "-reloaded")
        if matched is None:
            problems.append(f"{setting}: the render after the reload differs from the render before it in "
                            f"{RENDER_ATTEMPTS} tries; last: {difference}")
            continue

        saved[setting] = matched
        change = distance(saved[setting], default)
        log(f"  {setting}: renders match over {len(saved[setting]) // 2} frames; "
            f"distance from the default render {change:.3f} (RMS, relative)")
        if change < 0.02:
            problems.append(f"{setting}: the render is (nearly) the default render, relative RMS difference {change:.4f}: "
                            "the setting was not restored")

    if len(saved) == 2 and distance(saved["tweaked"], saved["preset"]) < 0.02:
        problems.append("the tweaked setting sounds like the factory preset: its changes were not restored")

    if lv2_preset:
        matched, difference = match("preset", "lv2preset")
        if matched is None:
            problems.append(f"the LV2 preset {FACTORY_PRESET!r} loaded through Ardour renders differently from the "
                            f"same preset set through the parameters in {RENDER_ATTEMPTS} tries; last: {difference}")
        else:
            log(f"  lv2preset: the LV2 preset {FACTORY_PRESET!r} renders as the preset set through the parameters")
    return problems


def check_mono_track(work, plugin, env):
    """A mono track's render: stereo, the sides apart with Stereo on and identical with it off."""
    session = os.path.join(work, "mono")
    output = run_lua("create-session.lua",
                     [session, str(MONO_SECONDS), "mono", plugin, "Mix=0.5", "Stereo=1", "@stereo-on", "Stereo=0",
                      "@stereo-off"], env, "create mono session")
    problems = []
    io = re.findall(r"^TW-IO (\d+) (\d+)$", output, re.MULTILINE)
    if not io or any(outputs != "2" for _, outputs in io):
        problems.append(f"on a mono track the plug-in runs with inputs and outputs {io}, not two outputs")

    for snapshot, apart in (("stereo-on", True), ("stereo-off", False)):
        wav = os.path.join(work, f"mono-{snapshot}.wav")
        export(session, snapshot, wav, env)
        samples = read_wav(wav)
        left, right = samples[0::2], samples[1::2]
        peak = max(abs(x) for x in right) / 2**23
        difference = distance(left, right)
        log(f"  mono track, {snapshot}: right peak {peak:.3f}, sides apart by {difference:.3f} (RMS, relative)")
        if peak < 0.01:
            problems.append(f"mono track, {snapshot}: the right side is silent (peak {peak:.5f})")
        if apart and difference < 0.02:
            problems.append(f"mono track, {snapshot}: the two sides are (nearly) the same, relative RMS difference "
                            f"{difference:.4f}: the mono signal did not come out stereo")
        if not apart and describe_difference(left, right) is not None:
            problems.append(f"mono track, {snapshot}: the two sides differ: {describe_difference(left, right)}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--format", choices=("VST3", "LV2"), required=True)
    parser.add_argument("--bundle", required=True, help="the built .vst3 or .lv2 bundle")
    parser.add_argument("--lv2-uri", help="the LV2 plug-in URI (LV2 only)")
    parser.add_argument("--presets", required=True, help="the factory preset table (CSV)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    try:
        require_tools()
        if not os.path.isdir(args.bundle):
            raise Failure(f"no bundle at {args.bundle}")
        if args.format == "LV2" and not args.lv2_uri:
            raise Failure("--lv2-uri is required for LV2")
    except Failure as e:
        log(f"FAIL ({args.format}): {e}")
        return 1

    # Interrupted (CTest's timeout, ctrl+c): the running Ardour process is killed and the folder removed.
    def interrupted(signum, frame):
        raise Interrupted(f"interrupted by signal {signum}")

    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGINT, interrupted)

    work = tempfile.mkdtemp(prefix=f"tw-ardour-{args.format.lower()}-")
    failed, interrupted_run = True, False
    try:
        started = time.monotonic()
        home, plugins, empty = (os.path.join(work, d) for d in ("home", "plugins", "empty"))
        for d in (home, plugins, empty):
            os.makedirs(d)
        os.symlink(os.path.abspath(args.bundle), os.path.join(plugins, os.path.basename(args.bundle.rstrip("/"))))

        env = {key: value for key, value in os.environ.items() if not key.startswith(("ARDOUR", "LV2_", "LADSPA"))}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), TMPDIR=work,
                   LV2_PATH=plugins if args.format == "LV2" else empty, LADSPA_PATH=empty)
        write_config(os.path.join(env["XDG_CONFIG_HOME"], "ardour7", "config"),
                     plugins if args.format == "VST3" else empty, empty)

        if args.format == "VST3":
            plugin_id = prepare_vst3(os.path.join(plugins, os.path.basename(args.bundle.rstrip("/"))), env)
        else:
            plugin_id = args.lv2_uri

        preset = factory_preset(args.presets, FACTORY_PRESET)
        tweaked = dict(preset, **TWEAKS)
        unchanged = [k for k in TWEAKS if tweaked[k] == preset[k]]
        if unchanged:
            raise Failure(f"the tweaks {unchanged} do not change {FACTORY_PRESET!r}")

        session = os.path.join(work, "session")
        log(f"{args.format} {plugin_id} in {work}")
        # LV2 hosts list the factory presets; the last snapshot loads one through Ardour's preset API.
        lv2_preset = args.format == "LV2"
        preset_steps = ["?presets", f"preset:{FACTORY_PRESET}", "@lv2preset"] if lv2_preset else []
        output = run_lua("create-session.lua",
                         [session, str(RECORD_SECONDS), f"{args.format}:{plugin_id}", "@default"]
                         + steps(preset) + ["@preset"] + steps(TWEAKS) + ["@tweaked"] + preset_steps,
                         env, "create session")
        parameters = parse_parameters(output)
        problems = check_preset_list(output, args.presets) if lv2_preset else []
        # Each reload works on its own copy: snapshots of one session share the LV2 state folders, and
        # saving one snapshot may reuse or remove the folder that another snapshot refers to.
        sessions = {"default": session, "preset": session, "tweaked": session, "lv2preset": session}
        for setting in ("preset", "tweaked"):
            copy = sessions[setting + "-reloaded"] = f"{session}-{setting}"
            shutil.copytree(session, copy, symlinks=True)
            output = run_lua("reload-session.lua", [copy, setting, setting + "-reloaded"], env, f"reload {setting}")
            parameters.update(parse_parameters(output))

        def render(snapshot, attempt):
            wav = os.path.join(work, f"{snapshot}-{attempt}.wav")
            export(sessions[snapshot], snapshot, wav, env)
            return read_wav(wav)

        problems += compare(render, lv2_preset)
        problems += check_mono_track(work, f"{args.format}:{plugin_id}", env)
        if args.format == "VST3":
            for setting, requested in (("preset", preset), ("tweaked", tweaked)):
                problems += check_parameters(setting, requested, parameters.get(setting, {}),
                                             parameters.get(setting + "-reloaded", {}))
        else:
            log("  LV2: Ardour keeps no value of a property control across a reload, so the renders decide")

        if problems:
            raise Failure("\n".join(problems))
        log(f"PASS: {args.format} state survives Ardour's save and reload ({time.monotonic() - started:.0f} s)")
        failed = False
    except Failure as e:
        log(f"FAIL ({args.format}): {e}")
        interrupted_run = isinstance(e, Interrupted)
    finally:
        if (failed and not interrupted_run) or args.keep:
            log(f"work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
