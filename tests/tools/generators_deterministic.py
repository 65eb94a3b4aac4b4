#!/usr/bin/env python3
"""The scene generators write the same bytes on every run: each one runs twice into folders of
its own, under different string-hash seeds (so nothing may hang on the order of a set or of
hashed keys), and every file of the first run must equal the second's.
    python3 tests/tools/generators_deterministic.py      (from the repository's root)"""

import os
import subprocess
import sys
import tempfile

GENERATORS = ["tools/make_driving_scenes.py", "tools/make_free_mode_scene.py", "tools/make_hurdles_scene.py"]


def run_all(folder, hash_seed):
    env = dict(os.environ, PYTHONHASHSEED=str(hash_seed))
    runs = [subprocess.Popen([sys.executable, g, "--out", folder], env=env) for g in GENERATORS]
    for g, p in zip(GENERATORS, runs):
        if p.wait() != 0:
            sys.exit("%s failed (exit %d)" % (g, p.returncode))


def main():
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        run_all(a, 1)
        run_all(b, 2)
        files = sorted(os.listdir(a))
        if not files or files != sorted(os.listdir(b)):
            sys.exit("the runs wrote different files: %s and %s" % (files, sorted(os.listdir(b))))
        differ = [f for f in files if open(os.path.join(a, f), "rb").read() != open(os.path.join(b, f), "rb").read()]
        if differ:
            sys.exit("not the same bytes on a second run: %s" % ", ".join(differ))
        print("same bytes on both runs: %s" % ", ".join(files))


if __name__ == "__main__":
    main()
