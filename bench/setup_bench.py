#!/usr/bin/env python3
"""Installation benchmark: the win64 setup.exe (the release build) installing a generated product
under Wine, from its start to the finish page, and with /QUIET and /PASSIVE from its start to its
end, against zipread (the same build, same Wine prefix) extracting the same archive into an empty folder in the same run;
and the peak working set of setup.exe during each installation.

usage: bench/setup_bench.py [--build build/win64-release] [--work DIR] [--out DIR] [--quick] [--repeat N]

The product: 15,000 files of 600 MB in nested folders, deflated (--quick: 1,500 files, 60 MB).
setup.cfg passes every page by its "InstallSkip..." keys; the tests' hook library notes when the
finish page begins and drives a page that waits all the same (its wait is taken off the time).
The unattended run has no hook library and ends by itself; its exit code must be 0.
Prints "NAME: VALUE UNIT" lines and "ratio NAME: X.XX" (setup.exe divided by zipread). Reports
only: it never fails on timing.

The copy with its journal (every change recorded ahead, earlier versions kept until the end) is
set against the extraction as it was before the journal, in the same run and the same binary:
the baseline runs have OMBIX_BENCH_UNJOURNALED_COPY set, which only this benchmark sets. Both
are timed unattended from start to end, as a new installation (empty folder) and as a
reinstallation over the same product ("ratio copy_new/unjournaled" and
"ratio copy_reinstall/unjournaled"; --copy measures only these).
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from winebench import start_xvfb, wine, wine_environment, windows  # noqa: E402
from zip_bench import make_many  # noqa: E402  (the same content generator)

ENTRY = "OmbixSetupBench"
DRIVEMS = 200
POLL = 0.02


def process_of(fragment, env):
    """The Linux process in this run's Wine prefix whose command line names the program fragment,
    with "/" or with "\\" (Wine shows the Windows path once the program runs). Others may run
    programs of the same name in prefixes of their own: those are never looked at."""
    prefix = ("WINEPREFIX=" + env["WINEPREFIX"]).encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                line = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open("/proc/%s/environ" % pid, "rb") as f:
                ours = prefix in f.read().split(b"\0")
        except OSError:
            continue
        named = fragment in line or fragment.replace("/", "\\") in line
        if ours and named and "wine-run" not in line:
            return int(pid)
    return None


def peak_mb(pid):
    """The process's peak resident set: what Windows calls the peak working set."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def wait_measuring(program, fragment, env, start):
    """Waits for the program's end; the seconds since start, and the peak of its process."""
    pid, peak = None, 0.0
    while program.poll() is None:
        pid = pid or process_of(fragment, env)
        if pid:
            peak = max(peak, peak_mb(pid))
        time.sleep(POLL)
    return time.monotonic() - start, peak


def time_zipread(build, env, archive, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    zipread = os.path.join(build, "bin", "zipread.exe")
    start = time.monotonic()
    program = wine(build, env, zipread, "-qq", windows(archive), "-d", windows(out))
    seconds, peak = wait_measuring(program, "zipread.exe", env, start)
    if program.returncode != 0:
        print("# zipread exited with %d" % program.returncode)
    shutil.rmtree(out, ignore_errors=True)
    return seconds, peak


def make_distribution(build, dist, archive, install, hook=True):
    shutil.rmtree(dist, ignore_errors=True)
    os.makedirs(dist)
    for name in ("setup.exe", "setupenglish.dll", "setupgerman.dll"):
        shutil.copy(os.path.join(build, "bin", name), dist)
    if hook:
        shutil.copy(os.path.join(build, "bin", "testhook.dll"), os.path.join(dist, "SETUPHOOK.dll"))
    try:
        os.link(archive, os.path.join(dist, "setup.fil"))
    except OSError:
        shutil.copy(archive, os.path.join(dist, "setup.fil"))
    keys = ["AppName=Bench", "AppVersion=1.0", "IniKey=" + ENTRY, "StartmenuName=Bench",
            "InstallPath=*" + windows(install).replace("\\", "\\\\"),
            "InstallSkipInstallType=1", "InstallLicenseAgree=1", "InstallSkipLicense=1",
            "InstallSkipInstallDir=1", "InstallSkipCopyComplete=1", "InstallProgramGroup=3",
            "InstallSkipStartMenu=1", "InstallSkipAdvertise=1", "NoFinalPopup=1"]
    with open(os.path.join(dist, "setup.cfg"), "w") as f:
        f.write("\n".join(keys) + "\n")


def time_setup(build, env, dist, install):
    """Seconds from the start to the finish page, less the driver's waits, and the peak."""
    shutil.rmtree(install, ignore_errors=True)
    log = os.path.join(dist, "hook.log")
    if os.path.exists(log):
        os.remove(log)
    run_env = dict(env, OMBIX_HOOKLOG=windows(log), OMBIX_HOOKNEXT=str(DRIVEMS))
    fragment = "/" + os.path.basename(dist) + "/setup.exe"
    start = time.monotonic()
    program = wine(build, run_env, os.path.join(dist, "setup.exe"))
    pid, peak, seconds, text = None, 0.0, None, ""
    while program.poll() is None:
        pid = pid or process_of(fragment, env)
        if pid:
            peak = max(peak, peak_mb(pid))
        if os.path.exists(log):
            with open(log) as f:
                text = f.read()
        if "NewSetupHook 5 7 " in text:
            seconds = time.monotonic() - start
            break
        time.sleep(POLL)
    pid = pid or process_of(fragment, env)
    if pid:
        peak = max(peak, peak_mb(pid))
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass  # it ended by itself meanwhile
    try:
        program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        print("# setup.exe could not be ended")
        return None, peak
    if seconds is None:
        print("# setup.exe ended before its finish page")
        return None, peak
    driven = text.count("drove ")
    if driven:
        print("# %d page(s) waited for a click, %d ms each, taken off" % (driven, DRIVEMS))
    forget(build, env, install)
    return seconds - driven * DRIVEMS / 1000.0, peak


def time_quiet(build, env, dist, install, switch="/QUIET"):
    """Seconds from the start of setup.exe /QUIET (or /PASSIVE) to its end, and the peak."""
    shutil.rmtree(install, ignore_errors=True)
    fragment = "/" + os.path.basename(dist) + "/setup.exe"
    start = time.monotonic()
    program = wine(build, env, os.path.join(dist, "setup.exe"), switch)
    seconds, peak = wait_measuring(program, fragment, env, start)
    forget(build, env, install)
    if program.returncode != 0:
        print("# setup.exe %s exited with %d" % (switch, program.returncode))
        return None, peak
    return seconds, peak


def time_copy(build, env, dist, install, baseline, fresh):
    """Seconds of an unattended run, with the journal or without (the baseline), into an empty
    folder or over the installation there; and the peak."""
    if fresh:
        forget(build, env, install)
    run_env = dict(env, OMBIX_BENCH_UNJOURNALED_COPY="1") if baseline else env
    fragment = "/" + os.path.basename(dist) + "/setup.exe"
    start = time.monotonic()
    program = wine(build, run_env, os.path.join(dist, "setup.exe"), "/QUIET")
    seconds, peak = wait_measuring(program, fragment, env, start)
    if program.returncode != 0:
        print("# setup.exe /QUIET exited with %d" % program.returncode)
        return None, peak
    return seconds, peak


def forget(build, env, install):
    """The installation's uninstall entry and folder removed again for the next run."""
    subprocess.run([os.path.join(TOP, "tools", "wine-run"), os.path.basename(build), "reg",
                    "delete", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                    ENTRY, "/f"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(install, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "win64-release"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--out", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where both install to (memory: the disk's write-back of one run "
                             "would slow the next)")
    parser.add_argument("--quick", action="store_true", help="a tenth of the product, one run")
    parser.add_argument("--repeat", type=int, default=None, help="runs of each (best counts)")
    parser.add_argument("--copy", action="store_true",
                        help="only the copy with its journal against the unjournaled baseline")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    repeat = args.repeat or (1 if args.quick else 3)
    files, total = (1500, 60 << 20) if args.quick else (15000, 600 << 20)
    work = os.path.abspath(args.work or os.path.join(build, "bench", "setup"))
    os.makedirs(work, exist_ok=True)
    archive = os.path.join(work, "product-%d-%d.zip" % (files, total))
    if not os.path.exists(archive):
        make_many(archive + ".part", files, total)
        os.rename(archive + ".part", archive)
    dist, quiet_dist = os.path.join(work, "dist"), os.path.join(work, "dist-quiet")
    target = os.path.join(args.out, "setupbench-%d" % os.getpid()) if args.out else work
    install, out = os.path.join(target, "install"), os.path.join(target, "out")
    make_distribution(build, dist, archive, install)
    make_distribution(build, quiet_dist, archive, install, hook=False)

    server, display = start_xvfb("setup_bench")
    env = wine_environment(build, display)
    # One wineserver for every run, so that no run pays for starting it; a first program sets
    # the prefix up, which waits for the server to end.
    wine(build, env, "reg", "query", "HKCU\\Software\\Wine").wait()
    subprocess.run(["wineserver", "-p"], env=env)
    try:
        zipreads, setups, peaks, zippeaks, quiets, quietpeaks = [], [], [], [], [], []
        copies = {(kind, baseline): [] for kind in ("new", "reinstall") for baseline in (0, 1)}
        copypeaks = []
        passives = []
        for _ in range(repeat):
            # Baseline and journal alternate, each new installation followed by a
            # reinstallation over it.
            for baseline in (1, 0):
                for kind in ("new", "reinstall"):
                    seconds, peak = time_copy(build, env, quiet_dist, install, baseline,
                                              kind == "new")
                    if seconds is not None:
                        copies[(kind, baseline)].append(seconds)
                    if not baseline:
                        copypeaks.append(peak)
            forget(build, env, install)
            if args.copy:
                continue
            seconds, peak = time_zipread(build, env, archive, out)
            zipreads.append(seconds)
            zippeaks.append(peak)
            seconds, peak = time_setup(build, env, dist, install)
            if seconds is not None:
                setups.append(seconds)
            peaks.append(peak)
            seconds, peak = time_quiet(build, env, quiet_dist, install)
            if seconds is not None:
                quiets.append(seconds)
            quietpeaks.append(peak)
            seconds, _ = time_quiet(build, env, quiet_dist, install, "/PASSIVE")
            if seconds is not None:
                passives.append(seconds)
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        if args.out:
            shutil.rmtree(target, ignore_errors=True)
        server.terminate()
        server.wait()
    print("product: %d files, %d MB" % (files, total >> 20))
    for kind in ("new", "reinstall"):
        journal, today = copies[(kind, 0)], copies[(kind, 1)]
        if journal and today:
            print("copy_%s_journal: %.3f s" % (kind, min(journal)))
            print("copy_%s_unjournaled: %.3f s" % (kind, min(today)))
            print("ratio copy_%s/unjournaled: %.2f" % (kind, min(journal) / min(today)))
    if copypeaks:
        print("copy_journal_peak_working_set: %.1f MB" % max(copypeaks))
    if args.copy:
        return
    print("zipread_extract: %.3f s" % min(zipreads))
    print("zipread_peak_working_set: %.1f MB" % max(zippeaks))
    if setups:
        print("setup_install: %.3f s" % min(setups))
        print("ratio setup/zipread_install: %.2f" % (min(setups) / min(zipreads)))
    print("setup_peak_working_set: %.1f MB" % max(peaks))
    if quiets:
        print("setup_quiet_install: %.3f s" % min(quiets))
        print("ratio setup_quiet/zipread_install: %.2f" % (min(quiets) / min(zipreads)))
    print("setup_quiet_peak_working_set: %.1f MB" % max(quietpeaks))
    if quiets and passives:
        print("setup_passive_install: %.3f s" % min(passives))
        # The progress window may cost at most 5% over the quiet run.
        print("ratio setup_passive/setup_quiet_install: %.2f" % (min(passives) / min(quiets)))


if __name__ == "__main__":
    main()
