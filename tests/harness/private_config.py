#!/usr/bin/env python3
"""Every test of a build folder runs with its HOME and XDG_CONFIG_HOME inside that folder, so no
test reads or writes the real user's settings, presets or standalone configuration. Reads what
CTest itself would run (ctest --show-only=json-v1), discovered GoogleTest cases included.

Usage: private_config.py CTEST BUILD_FOLDER"""
import json
import os
import subprocess
import sys


def environment(test):
    """The variables the test sets, from ENVIRONMENT and the 'set' entries of
    ENVIRONMENT_MODIFICATION."""
    values = {}
    for prop in test.get("properties", []):
        if prop["name"] not in ("ENVIRONMENT", "ENVIRONMENT_MODIFICATION"):
            continue
        entries = prop["value"] if isinstance(prop["value"], list) else [prop["value"]]
        for entry in entries:
            name, _, value = entry.partition("=")
            if prop["name"] == "ENVIRONMENT":
                values[name] = value
            elif prop["name"] == "ENVIRONMENT_MODIFICATION" and value.startswith("set:"):
                values[name] = value[len("set:"):]
    return values


def main():
    ctest, build = sys.argv[1], os.path.realpath(sys.argv[2])
    shown = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                           capture_output=True, text=True).stdout
    tests = json.loads(shown)["tests"]
    # The GoogleTest binaries' cases: a command that runs one of this folder's test programs.
    cases = [t for t in tests if t.get("command") and os.path.realpath(t["command"][0]).startswith(build + os.sep)]
    if not cases:
        print("no test of this folder runs a program of its own: nothing was checked")
        return 1
    failures = 0
    for test in cases:
        env = environment(test)
        for name in ("HOME", "XDG_CONFIG_HOME"):
            value = env.get(name)
            if value is None or not os.path.realpath(value).startswith(build + os.sep):
                print(f"{test['name']}: {name} is {value!r}, not a folder inside {build}")
                failures += 1
    print(f"{len(cases)} tests checked, {failures} without a private configuration")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
