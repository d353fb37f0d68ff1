"""What the benchmarks of the Windows build share: running its programs under Wine in the build's
own prefix, on an Xvfb display of the benchmark's own."""
import os
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def windows(path):
    """The path as Wine's drive Z: shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start_xvfb(benchmark):
    """An Xvfb of the benchmark's own for all its Wine programs: none of them pays for one."""
    with tempfile.TemporaryFile() as number:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(number.fileno()), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp"], pass_fds=(number.fileno(),),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            number.seek(0)
            display = number.read().decode().strip()
            if display:
                return server, ":" + display
            time.sleep(0.1)
    server.kill()
    sys.exit("%s: Xvfb did not start" % benchmark)


def wine_environment(build, display):
    return dict(os.environ, DISPLAY=display, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                WINEPREFIX=os.path.join(build, "wineprefix"))


def wine(build, env, *arguments, **options):
    return subprocess.Popen([os.path.join(TOP, "tools", "wine-run"), os.path.basename(build)] +
                            list(arguments), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, **options)
