#!/usr/bin/env python3
"""Check benchmark: setupcheck (host-release) checking a distribution folder whose setup.fil holds
a generated product, against zipread -t testing the same archive in the same run. The check
reads the archive's data once, as zipread does; the ratio shows what the rest of it costs.

usage: bench/check_bench.py [--build build/host-release] [--work DIR] [--quick] [--repeat N]

The product: 15,000 files of 600 MB in nested folders, deflated (--quick: 1,500 files, 60 MB),
the archive of bench/setup_bench.py. Prints "NAME: VALUE UNIT" lines,
"ratio check_vs_zipread: X.XX" (setupcheck divided by zipread, wall clock) and the same ratio of
their CPU times. Reports only: it never fails on timing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from zip_bench import product_archive  # noqa: E402  (the installation benchmarks' product)


def make_distribution(dist, archive):
    os.makedirs(dist, exist_ok=True)
    target = os.path.join(dist, "setup.fil")
    if os.path.exists(target):
        os.remove(target)
    try:
        os.link(archive, target)
    except OSError:
        shutil.copy(archive, target)
    keys = ["AppName=Bench", "AppVersion=1.0", "IniKey=CheckBench", "StartmenuName=Bench",
            "InstallPath=Maker\\\\Bench", "StartmenuOpts=First;dir00/sub0/file00000.dat",
            "ProtectedFiles=dir01/*.dat", "DeleteAfterExtract=dir02/sub2/file00002.dat"]
    with open(os.path.join(dist, "setup.cfg"), "w") as f:
        f.write("\n".join(keys) + "\n")


def timed(command):
    """Wall seconds, CPU seconds (user and system, of the program alone: the machine may be
    shared), exit code and standard output of one run."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.stdout.close()
    return seconds, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status), output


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
    work = os.path.abspath(args.work or os.path.join(build, "bench", "check"))
    os.makedirs(work, exist_ok=True)
    archive, files = product_archive(work, args.quick)
    dist = os.path.join(work, "dist")
    make_distribution(dist, archive)

    # A first read brings the archive into the page cache for both alike.
    timed([zipread, "-t", archive])
    runs = {"zipread_test": [], "setupcheck": []}
    commands = {"zipread_test": [zipread, "-t", archive], "setupcheck": [setupcheck, dist]}
    for _ in range(repeat):
        for name, command in commands.items():
            seconds, cpu, code, output = timed(command)
            if code != 0:
                print("# %s exited with %d: %s" % (name, code, output.strip()[:200]))
            runs[name].append((seconds, cpu))
    print("archive_members: %d files" % files)
    print("archive_size: %.0f MB" % (os.path.getsize(archive) / 1e6))
    best = {}
    for name, measured in runs.items():
        best[name] = (min(m[0] for m in measured), min(m[1] for m in measured))
        print("%s: %.3f s" % (name, best[name][0]))
        print("%s_cpu: %.3f s" % (name, best[name][1]))
    print("ratio check_vs_zipread: %.2f" % (best["setupcheck"][0] / best["zipread_test"][0]))
    print("ratio check_vs_zipread_cpu: %.2f" % (best["setupcheck"][1] / best["zipread_test"][1]))


if __name__ == "__main__":
    main()
