#!/usr/bin/env python3
"""Check benchmark: setupcheck (host-release) checking a distribution folder whose setup.fil holds
a generated product, against zipread -t testing the same archive in the same run. The check
reads the archive's data once, as zipread does; the ratio shows what the rest of it costs.

usage: bench/check_bench.py [--build build/host-release] [--work DIR] [--quick] [--repeat N]

The product: 15,000 files of 600 MB in nested folders, deflated (--quick: 1,500 files, 60 MB),
the archive of bench/setup_bench.py. Prints "NAME: VALUE UNIT" lines and
"ratio check_vs_zipread: X.XX" (setupcheck divided by zipread). Reports only: it never fails on
timing.
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from zip_bench import make_many  # noqa: E402  (the same content generator)


def make_distribution(dist, archive):
    os.makedirs(dist, exist_ok=True)
    target = os.path.join(dist, "setup.fil")
    if os.path.exists(target):
        os.remove(target)
    try:
        os.link(archive, target)
    except OSError:
        import shutil
        shutil.copy(archive, target)
    keys = ["AppName=Bench", "AppVersion=1.0", "IniKey=CheckBench", "StartmenuName=Bench",
            "InstallPath=Maker\\\\Bench", "StartmenuOpts=First;dir00/sub0/file00000.dat",
            "ProtectedFiles=dir01/*.dat", "DeleteAfterExtract=dir02/sub2/file00002.dat"]
    with open(os.path.join(dist, "setup.cfg"), "w") as f:
        f.write("\n".join(keys) + "\n")


def timed(command, cwd=None):
    start = time.monotonic()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, check=False)
    return time.monotonic() - start, result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "host-release"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--quick", action="store_true", help="a tenth of the product, one run")
    parser.add_argument("--repeat", type=int, default=None, help="runs of each (best counts)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    zipread = os.path.join(build, "bin", "zipread")
    setupcheck = os.path.join(build, "bin", "setupcheck")
    repeat = args.repeat or (1 if args.quick else 3)
    files, total = (1500, 60 << 20) if args.quick else (15000, 600 << 20)
    work = os.path.abspath(args.work or os.path.join(build, "bench", "check"))
    os.makedirs(work, exist_ok=True)
    archive = os.path.join(work, "product-%d-%d.zip" % (files, total))
    if not os.path.exists(archive):
        make_many(archive + ".part", files, total)
        os.rename(archive + ".part", archive)
    dist = os.path.join(work, "dist")
    make_distribution(dist, archive)

    # A first read of each brings the archive into the page cache for both alike.
    timed([zipread, "-t", archive])
    zipreads, checks = [], []
    for _ in range(repeat):
        seconds, result = timed([zipread, "-t", archive])
        if result.returncode != 0:
            print("# zipread -t exited with %d" % result.returncode)
        zipreads.append(seconds)
        seconds, result = timed([setupcheck, dist])
        if result.returncode != 0:
            print("# setupcheck exited with %d: %s" % (result.returncode, result.stdout.strip()))
        checks.append(seconds)
    print("archive_members: %d files" % files)
    print("archive_size: %.0f MB" % (os.path.getsize(archive) / 1e6))
    print("zipread_test: %.3f s" % min(zipreads))
    print("setupcheck: %.3f s" % min(checks))
    print("ratio check_vs_zipread: %.2f" % (min(checks) / min(zipreads)))


if __name__ == "__main__":
    main()
