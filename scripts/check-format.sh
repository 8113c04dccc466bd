#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what the project's .clang-format makes of it.
# A missing clang-format or git, or a source tree that is no git checkout, fails the check too
# (scripts/setup.sh installs both): a check that cannot look must not pass.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in clang-format git; do
    if ! command -v "$tool" > /dev/null; then
        echo "check-format.sh: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 1
    fi
done
if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "check-format.sh: $PWD is not a git checkout; the files to check are the ones git tracks" >&2
    exit 1
fi

mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
    echo "check-format.sh: git tracks no C++ files here" >&2
    exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
