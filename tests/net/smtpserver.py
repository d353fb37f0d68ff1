#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on loopback for the mail tests, kept in a folder of the build tree.

    smtpserver.py start FOLDER   starts the server in the background on free ports of 127.0.0.1
                                 and ::1 and returns once it listens: FOLDER/port4 (and
                                 FOLDER/port6 when the host has IPv6) hold the ports.
    smtpserver.py stop FOLDER    stops it.

Each mail received becomes FOLDER/mail-N.txt: the envelope ("MAIL FROM:<...>", one
"RCPT TO:<...>" per receiver, "HELO <argument>"), a blank line, and the message as delivered.
A server that is never stopped ends by itself after IDLE_SECONDS without a connection.
"""
import asyncio
import os
import signal
import sys
import time

IDLE_SECONDS = int(os.environ.get("OMBIX_SMTP_IDLE", "900"))
START_SECONDS = 30


def write_atomically(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def serve(folder):
    from aiosmtpd.smtp import SMTP

    last_activity = [time.monotonic()]
    stored = [0]

    class Keeper:
        async def handle_DATA(self, server, session, envelope):
            last_activity[0] = time.monotonic()
            stored[0] += 1
            sender = "" if envelope.mail_from == "<>" else envelope.mail_from
            head = ["MAIL FROM:<%s>" % sender]
            head += ["RCPT TO:<%s>" % r for r in envelope.rcpt_tos]
            head += ["HELO %s" % session.host_name, ""]
            name = os.path.join(folder, "mail-%d.txt" % stored[0])
            with open(name + ".tmp", "wb") as f:
                f.write(("\r\n".join(head) + "\r\n").encode())
                f.write(envelope.original_content)
            os.replace(name + ".tmp", name)
            return "250 stored as mail-%d" % stored[0]

    class Session(SMTP):
        def connection_made(self, transport):
            last_activity[0] = time.monotonic()
            super().connection_made(transport)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    keeper = Keeper()
    ports = {}
    for host, name in (("::1", "port6"), ("127.0.0.1", "port4")):
        try:
            server = loop.run_until_complete(loop.create_server(
                lambda: Session(keeper, hostname="smtp.test"), host=host, port=0))
        except OSError:
            if name == "port4":
                raise
            continue
        ports[name] = server.sockets[0].getsockname()[1]
    # port4 last: the starter takes its appearance for "listening".
    for name in sorted(ports, reverse=True):
        write_atomically(os.path.join(folder, name), "%d\n" % ports[name])

    async def watch_idle():
        while time.monotonic() - last_activity[0] < IDLE_SECONDS:
            await asyncio.sleep(1)
        loop.stop()

    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.create_task(watch_idle())
    loop.run_forever()


def read_pid(folder):
    try:
        with open(os.path.join(folder, "pid")) as f:
            return int(f.read())
    except (OSError, ValueError):
        return None


def stop(folder):
    pid = read_pid(folder)
    if pid:
        try:
            os.kill(pid, signal.SIGTERM)
            for _ in range(50):
                os.kill(pid, 0)
                time.sleep(0.1)
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for name in ("pid", "port4", "port6"):
        try:
            os.remove(os.path.join(folder, name))
        except FileNotFoundError:
            pass


def start(folder):
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    for name in os.listdir(folder):
        if name.startswith("mail-"):
            os.remove(os.path.join(folder, name))
    log = os.path.join(folder, "server.log")
    child = os.fork()
    if child == 0:
        # Detached, and holding none of the starter's descriptors: CTest waits for its pipes.
        os.setsid()
        out = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(out, 1)
        os.dup2(out, 2)
        os.closerange(3, 1024)
        try:
            serve(folder)
        finally:
            os._exit(0)
    write_atomically(os.path.join(folder, "pid"), "%d\n" % child)
    deadline = time.monotonic() + START_SECONDS
    while time.monotonic() < deadline:
        if os.path.exists(os.path.join(folder, "port4")):
            print("smtpserver: listening, pid %d" % child)
            return 0
        if os.waitpid(child, os.WNOHANG)[0] == child:
            break
        time.sleep(0.1)
    stop(folder)
    with open(log) as f:
        sys.stderr.write(f.read())
    print("smtpserver: did not come up", file=sys.stderr)
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    sys.exit(start(sys.argv[2]) if sys.argv[1] == "start" else stop(sys.argv[2]) or 0)
