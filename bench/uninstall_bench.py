#!/usr/bin/env python3
"""Uninstallation benchmark: the win64 setup.exe removing a product of 15,000 files with
"remove everything" under Wine, the time of its removal worker (from hook event 11 to event 12 in
its log), against "cmd /c rmdir /s /q" of the same folder in the same Wine prefix, same run.

usage: bench/uninstall_bench.py [--build build/win64] [--work DIR] [--quick] [--repeat N]

The product is the installation benchmark's (the archive generator of zip_bench.py: 15,000 files
of 600 MB in 350 folders; --quick: 1,500 files, 60 MB), laid out by Python's zipfile and listed in
an uninstall entry as the copy step lists it. The wizard is worked by robot.exe. cmd's own start
is timed with an empty command and reported; the ratio is taken against rmdir less that start.
Prints "NAME: VALUE UNIT" lines and "ratio NAME: X.XX" (setup.exe divided by rmdir). Reports
only: it never fails on timing.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from winebench import start_xvfb, wine, wine_environment, windows  # noqa: E402
from zip_bench import make_many  # noqa: E402  (the installation benchmark's generator)

ENTRY = "OmbixUninstallBench"
APPNAME = "UninstallBench"
UNINSTALL = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
LOGLINE = re.compile(r"^\[\s*([0-9.]+):[0-9a-f]+\] SETUP::NewSetupHookDummy (\d+) ")


def lay_out(archive, install):
    shutil.rmtree(install, ignore_errors=True)
    with zipfile.ZipFile(archive) as z:
        z.extractall(install)
        return [name for name in z.namelist() if not name.endswith("/")]


def reg_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def write_entry(build, env, work, install, members):
    reg = os.path.join(work, "entry.reg")
    with open(reg, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("REGEDIT4\n\n[%s%s]\n" % (UNINSTALL, ENTRY))
        f.write('"AppName"="%s"\n' % APPNAME)
        f.write('"UninstallPath"="%s"\n' % reg_text(windows(install)))
        f.write('"UninstallFiles"="%s"\n' % reg_text("|".join(members)))
    wine(build, env, "regedit", "/S", windows(reg)).wait()


def time_uninstall(build, env, dist, work, install):
    """The worker's seconds, from event 11 to event 12 of the log."""
    log = os.path.join(work, "uninstall.log")
    if os.path.exists(log):
        os.remove(log)
    setup = wine(build, env, os.path.join(dist, "setup.exe"), "-remove", ENTRY, "-final",
                 "/LOGIT:" + windows(log), cwd=dist)
    robot = wine(build, env, os.path.join(build, "bin", "robot.exe"), "--timeout", "600000",
                 "window", APPNAME + " Uninstall", "click", "149", "click", "402", "click", "149",
                 "answer", "yes", "expect", "666", "Uninstallation complete", "click", "2",
                 "gone")
    robot.wait()
    setup.wait()
    if robot.returncode != 0:
        print("# robot.exe failed with %d" % robot.returncode)
    events = {}
    with open(log, encoding="cp1252", errors="replace") as f:
        for line in f:
            match = LOGLINE.match(line)
            if match:
                events[int(match.group(2))] = float(match.group(1))
    if 11 not in events or 12 not in events or os.path.exists(install):
        print("# the removal did not run through: events %s" % sorted(events))
        return None
    return events[12] - events[11]


def time_cmd(build, env, *command):
    start = time.monotonic()
    wine(build, env, "cmd", "/c", *command).wait()
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "win64"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--quick", action="store_true", help="a tenth of the product, one run")
    parser.add_argument("--repeat", type=int, default=None, help="runs of each (best counts)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    repeat = args.repeat or (1 if args.quick else 3)
    files, total = (1500, 60 << 20) if args.quick else (15000, 600 << 20)
    work = os.path.abspath(args.work or os.path.join(build, "bench", "uninstall"))
    os.makedirs(work, exist_ok=True)
    archive = os.path.join(work, "product-%d-%d.zip" % (files, total))
    if not os.path.exists(archive):
        make_many(archive + ".part", files, total)
        os.rename(archive + ".part", archive)
    dist, install = os.path.join(work, "dist"), os.path.join(work, "install")
    shutil.rmtree(dist, ignore_errors=True)
    os.makedirs(dist)
    for name in ("setup.exe", "setupenglish.dll", "setupgerman.dll"):
        shutil.copy(os.path.join(build, "bin", name), dist)

    server, display = start_xvfb("uninstall_bench")
    env = wine_environment(build, display)
    # One wineserver for every run, so that no run pays for starting it.
    wine(build, env, "cmd", "/c", "rem").wait()
    subprocess.run(["wineserver", "-p"], env=env)
    workers, rmdirs, starts = [], [], []
    try:
        for _ in range(repeat):
            members = lay_out(archive, install)
            write_entry(build, env, work, install, members)
            seconds = time_uninstall(build, env, dist, work, install)
            if seconds is not None:
                workers.append(seconds)
            lay_out(archive, install)
            starts.append(time_cmd(build, env, "rem"))
            rmdirs.append(time_cmd(build, env, "rmdir", "/s", "/q", windows(install)))
            if os.path.exists(install):
                print("# rmdir left the folder behind")
    finally:
        shutil.rmtree(install, ignore_errors=True)
        subprocess.run(["wineserver", "-k"], env=env)
        server.terminate()
        server.wait()
    print("product: %d files, %d MB" % (files, total >> 20))
    print("cmd_start: %.3f s" % min(starts))
    print("cmd_rmdir: %.3f s" % min(rmdirs))
    if workers:
        rmdir = min(rmdirs) - min(starts)
        print("uninstall_worker: %.3f s" % min(workers))
        print("ratio uninstall/rmdir: %.2f" % (min(workers) / rmdir))


if __name__ == "__main__":
    main()
