#!/usr/bin/env python3
"""ZIP extraction benchmark: zipread against bsdtar and 7z on the same archives of several shapes,
wall clock and system time, UNZIPPER's member loop against extracting all at once, peak memory,
and the legacy methods' throughput.

usage: bench/zip_bench.py [--build build/host-release] [--work DIR] [--quick] [--only SHAPE,...]
                          [--repeat N]
Prints "NAME: VALUE UNIT" lines and "ratio NAME: X.XX" (ours divided by the peer's).
Shapes: many (lognormal sizes in 350 folders), small (3,000 members of 200 bytes to 400 KB),
stored (the same without compression), mixed (stored, deflated, empty members and folder
entries), big (one member of 1 GB).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
EXTERNAL = os.path.join(TOP, "tests", "data", "zip-external")
WORDS = [b"setup", b"install", b"archive", b"member", b"folder", b"registry", b"window",
         b"string", b"product", b"version", b"terminal", b"service", b"config", b"data"]


def content(rng, size):
    """Text-like data that deflates about 3:1, with some incompressible stretches."""
    parts = []
    total = 0
    while total < size:
        if rng.random() < 0.1:
            chunk = rng.randbytes(min(4096, size - total))
        else:
            chunk = b" ".join(rng.choice(WORDS) for _ in range(200)) + b"\n"
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


def make_many(path, files, total):
    rng = random.Random(1)
    sizes = [rng.lognormvariate(0, 1.5) for _ in range(files)]
    scale = total / sum(sizes)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for i, s in enumerate(sizes):
            z.writestr("dir%02d/sub%d/file%05d.dat" % (i % 50, i % 7, i), content(rng, int(s * scale)))


def product_archive(work, quick):
    """The installation benchmarks' product, made once in work and reused: 15,000 files of
    600 MB in nested folders, deflated (quick: 1,500 files, 60 MB). Returns its path and the
    number of files."""
    files, total = (1500, 60 << 20) if quick else (15000, 600 << 20)
    archive = os.path.join(work, "product-%d-%d.zip" % (files, total))
    if not os.path.exists(archive):
        make_many(archive + ".part", files, total)
        os.rename(archive + ".part", archive)
    return archive, files


def make_small(path, files, method):
    """Sizes spread evenly on a log scale from 200 bytes to 400 KB, as a product's files are."""
    rng = random.Random(3)
    with zipfile.ZipFile(path, "w", method) as z:
        for i in range(files):
            size = int(200 * (2000 ** rng.random()))
            z.writestr("app/part%d/file%05d.bin" % (i % 20, i), content(rng, size))


def make_mixed(path, files):
    """Stored and deflated members, empty files and folder entries, in several folder depths."""
    rng = random.Random(4)
    with zipfile.ZipFile(path, "w") as z:
        for i in range(files):
            folder = "".join("d%d/" % ((i >> k) % 4) for k in range(i % 5))
            if i % 40 == 0:
                z.writestr(zipfile.ZipInfo(folder + "empty%d/" % i), b"")
                continue
            name = folder + "m%05d.dat" % i
            size = 0 if i % 17 == 0 else int(100 * (5000 ** rng.random()))
            method = zipfile.ZIP_STORED if i % 3 == 0 else zipfile.ZIP_DEFLATED
            z.writestr(name, content(rng, size), compress_type=method)


def make_big(path, size):
    rng = random.Random(2)
    block = content(rng, 1 << 24)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as z:
        with z.open("big.dat", "w", force_zip64=True) as out:
            written = 0
            while written < size:
                piece = block[: min(len(block), size - written)]
                out.write(piece)
                written += len(piece)
                block = block[4096:] + block[:4096]


def run(command, work):
    """Wall seconds, system seconds and peak resident memory (MB) of one program run. The peak
    comes from GNU time where it exists (the child's own rusage still counts the Python process
    it was forked from); the system time from the rusage of the waited process, which includes
    the program that GNU time waited for, at a finer grain than GNU time prints."""
    report = os.path.join(work, "time.txt")
    timed = ["/usr/bin/time", "-f", "%M", "-o", report] if os.path.exists("/usr/bin/time") else []
    start = time.monotonic()
    process = subprocess.Popen(timed + command, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    peak = float(open(report).read().split()[-1]) / 1024.0 if timed else 0.0
    return seconds, usage.ru_stime, peak, process.returncode


def extract_with(tool, archive, out):
    """The best of REPEAT runs, wall clock and system time each taken on its own (the machine is
    shared: the least disturbed run is the one that tells)."""
    if tool == "zipread":
        command = [ZIPREAD, "-qq", archive, "-d", out]
    elif tool == "bsdtar":
        command = ["bsdtar", "-xf", archive, "-C", out]
    else:
        command = ["7z", "x", "-y", "-bd", "-o" + out, archive]
    runs = []
    for _ in range(REPEAT):
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        runs.append(run(command, os.path.dirname(out)))
    shutil.rmtree(out, ignore_errors=True)
    return (min(r[0] for r in runs), min(r[1] for r in runs), max(r[2] for r in runs),
            max(r[3] for r in runs))


def compare(label, archive, work):
    times = {}
    systems = {}
    for tool in ("zipread", "bsdtar", "7z"):
        seconds, system, peak, _ = extract_with(tool, archive, os.path.join(work, "out"))
        times[tool] = seconds
        systems[tool] = system
        print("%s_%s: %.3f s" % (tool, label, seconds))
        print("%s_%s_sys: %.3f s" % (tool, label, system))
        print("%s_%s_peak: %.1f MB" % (tool, label, peak))
    print("ratio zipread/bsdtar_%s: %.2f" % (label, times["zipread"] / times["bsdtar"]))
    print("ratio zipread/7z_%s: %.2f" % (label, times["zipread"] / times["7z"]))
    if systems["bsdtar"] > 0:
        print("ratio zipread/bsdtar_%s_sys: %.2f" % (label, systems["zipread"] / systems["bsdtar"]))


def member_loop(label, archive, work):
    output = subprocess.run([ZIPBENCH, archive, os.path.join(work, "loop")], capture_output=True,
                            text=True, check=False).stdout
    for line in output.splitlines():
        print(line.replace(": ", "_%s: " % label, 1))


def legacy(work):
    for name in ("sharpcompress/Zip.shrink.zip", "sharpcompress/Zip.reduce4.zip",
                 "sharpcompress/Zip.implode.zip", "libarchive/test_compat_zip_implode.zip"):
        archive = os.path.join(EXTERNAL, name)
        if not os.path.exists(archive):
            continue
        with zipfile.ZipFile(archive) as z:
            size = sum(i.file_size for i in z.infolist())
        label = os.path.basename(name).replace(".zip", "")
        decoded = subprocess.run([ZIPBENCH, "--decode", archive, "50"], capture_output=True,
                                 text=True, check=False).stdout.strip()
        print(decoded.replace(": ", "_%s: " % label, 1))
        rates = {}
        for tool in ("zipread", "7z"):
            seconds, _, _, status = extract_with(tool, archive, os.path.join(work, "out"))
            if status != 0:
                print("# %s_%s: not supported (exit %d)" % (tool, label, status))
                continue
            rates[tool] = size / seconds / 1e6
            print("%s_%s: %.2f MB/s" % (tool, label, rates[tool]))
        if len(rates) == 2:
            print("ratio zipread/7z_%s: %.2f" % (label, rates["7z"] / rates["zipread"]))


def main():
    global ZIPREAD, ZIPBENCH, REPEAT
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "host-release"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--out", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where the programs extract to (memory, so the disk does not decide)")
    parser.add_argument("--quick", action="store_true", help="small archives, one run each")
    parser.add_argument("--only", default=None, help="comma-separated shapes to compare")
    parser.add_argument("--repeat", type=int, default=None, help="runs per tool (best counts)")
    args = parser.parse_args()
    ZIPREAD = os.path.join(args.build, "bin", "zipread")
    ZIPBENCH = os.path.join(args.build, "bin", "zipbench")
    REPEAT = args.repeat or (1 if args.quick else 3)
    work = args.work or os.path.join(args.build, "bench", "zipdata")
    os.makedirs(work, exist_ok=True)
    out = os.path.join(args.out, "zipbench-%d" % os.getpid()) if args.out else work
    files, total, big_size = (500, 20 << 20, 100 << 20) if args.quick else (5000, 200 << 20, 1 << 30)
    small_files = 300 if args.quick else 3000
    shapes = [
        ("many", lambda path: make_many(path, files, total)),
        ("small", lambda path: make_small(path, small_files, zipfile.ZIP_DEFLATED)),
        ("stored", lambda path: make_small(path, small_files, zipfile.ZIP_STORED)),
        ("mixed", lambda path: make_mixed(path, small_files)),
        ("big", lambda path: make_big(path, big_size)),
    ]
    chosen = args.only.split(",") if args.only else [name for name, _ in shapes]
    for name, make in shapes:
        if name not in chosen:
            continue
        archive = os.path.join(work, "%s-%d-%d-%d.zip" % (name, files, small_files, big_size))
        if not os.path.exists(archive):
            make(archive + ".part")
            os.rename(archive + ".part", archive)
        compare(name, archive, out)
        if name in ("many", "small"):
            member_loop(name, archive, out)
    legacy(out)
    shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
