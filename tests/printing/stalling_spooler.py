#!/usr/bin/env python3
"""A spooler that stops answering, on a UNIX socket of the test's own.

    stalling_spooler.py SOCKET                  accepts and never answers
    stalling_spooler.py SOCKET UPSTREAM N       passes every connection through
                                                to the scheduler at UPSTREAM
                                                until the Nth request begins,
                                                then passes nothing more on

Connections are held open, never closed. One line "connection" on standard
output for each connection accepted, one "request K" for each request seen.
"""
import socket
import sys
import threading

path = sys.argv[1]
upstream = sys.argv[2] if len(sys.argv) > 2 else None
stall_at = int(sys.argv[3]) if len(sys.argv) > 3 else 1

lock = threading.Lock()
requests = 0
stalled = threading.Event()
held = []  # every socket stays open until the end


def say(line):
    with lock:
        print(line, flush=True)


def pump(source, sink, count_requests):
    global requests
    while True:
        try:
            data = source.recv(65536)
        except OSError:
            return
        if not data:
            return
        if count_requests:
            # Each request of the printing library begins with its method.
            with lock:
                for _ in range(data.count(b"POST ") + data.count(b"GET ")):
                    requests += 1
                    print(f"request {requests}", flush=True)
                    if requests >= stall_at:
                        stalled.set()
        if stalled.is_set():
            return  # silent from now on; the sockets stay open
        try:
            sink.sendall(data)
        except OSError:
            return


server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(16)
while True:
    client, _ = server.accept()
    held.append(client)
    say("connection")
    if upstream is None:
        continue
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.connect(upstream)
    held.append(peer)
    threading.Thread(target=pump, args=(client, peer, True), daemon=True).start()
    threading.Thread(target=pump, args=(peer, client, False), daemon=True).start()
