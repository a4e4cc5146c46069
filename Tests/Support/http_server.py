#!/usr/bin/env python3
"""A small HTTP server for the downloading tests, on 127.0.0.1 only, at a free port.

    http_server.py start --state DIR   starts a server in the background; DIR/port and DIR/pid
    http_server.py stop --state DIR    stops it
    http_server.py serve --state DIR   runs in the foreground (what start runs)

Every body is generated: byte i of a resource of size n is (i * 31 + 7) % 251, so a client can
check what it got without a copy. Paths (n is the size in bytes):
    /files/n.bin          Content-Length, Range (206), ETag, Last-Modified, conditional 304, HEAD
    /nocond/n.bin         as /files but never answers 304 (ignores If-Modified-Since)
    /norange/n.bin        as /files but ignores Range (always the whole body, 200)
    /gzip/n.bin           the body gzip-compressed, "Content-Encoding: gzip"
    /badgzip/n.bin        "Content-Encoding: gzip" with a cut gzip stream
    /redirect/k/<path>    302 to /redirect/k-1/<path>, and /redirect/0/<path> to /<path>
    /slow/n.bin?chunk=c&delay=ms   c bytes every ms milliseconds (bounded by n)
    /broken/n.bin?after=a          full Content-Length, but the connection is dropped at byte a
                                   (a request with a range is served whole)
    /short/n.bin          Content-Length n, then only n/2 bytes and a clean close
    /nolength/n.bin       no Content-Length; the body ends with the connection
    /tampered/n.bin       as /files with one byte changed
    /status/code          an empty answer with that status
    /package/n.kdp        a package description (XML) whose content is /files/n.zip on this server,
                          "data.bin" copied into the plug-ins folder
Any of them with n.zip instead of n.bin serves a zip archive (Python's zipfile, deflated) holding
"data.bin", the generated body of n bytes.
Every answer carries "X-Request-Range" and "X-Request-If-Modified-Since": the request's headers.
The server stops by itself after 30 minutes.
"""
import argparse
import email.utils
import gzip
import http.server
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
import zipfile
from io import BytesIO

LAST_MODIFIED = email.utils.formatdate(1445412480, usegmt=True)  # Wed, 21 Oct 2015 07:28:00 GMT
LIFETIME = 30 * 60
_cache = {}
_cache_lock = threading.Lock()


def body(size):
    with _cache_lock:
        data = _cache.get(size)
        if data is None:
            pattern = bytes((i * 31 + 7) % 251 for i in range(251))
            data = (pattern * (size // 251 + 1))[:size]
            if len(_cache) > 8:
                _cache.clear()
            _cache[size] = data
        return data


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OvTestServer/1.0"

    def log_message(self, fmt, *args):
        pass

    def do_HEAD(self):
        self.handle_request(head=True)

    def do_GET(self):
        self.handle_request(head=False)

    def common_headers(self):
        self.send_header("X-Request-Range", self.headers.get("Range", ""))
        self.send_header("X-Request-If-Modified-Since", self.headers.get("If-Modified-Since", ""))

    def simple(self, code, extra=None):
        self.send_response(code)
        self.common_headers()
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def handle_request(self, head):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        parts = url.path.strip("/").split("/")
        kind = parts[0] if parts else ""
        if kind == "redirect" and len(parts) >= 3:
            count = int(parts[1])
            rest = "/".join(parts[2:])
            target = f"/redirect/{count - 1}/{rest}" if count > 0 else f"/{rest}"
            if url.query:
                target += "?" + url.query
            return self.simple(302, {"Location": target})
        if kind == "status" and len(parts) == 2:
            return self.simple(int(parts[1]))
        if kind == "package" and len(parts) == 2 and re.fullmatch(r"\d+\.kdp", parts[1]):
            size = parts[1][:-4]
            host = self.headers.get("Host", "127.0.0.1")
            text = ('<?xml version="1.0" encoding="UTF-8"?>\n<KDPF version="2.0"><Package>'
                    f"<Action>UNZIPDIR</Action><Name>Served {size}</Name><URL>http://{host}/files/{size}.zip</URL>"
                    "</Package><Actions><FileEntry><File>data.bin</File>"
                    "<Action><Command>COPY_PLUGINDIR</Command><Param/></Action></FileEntry></Actions></KDPF>\n")
            return self.send_body(200, text.encode(), head, {})
        match = re.fullmatch(r"(\d+)\.(bin|zip)", parts[1]) if len(parts) == 2 else None
        if not match:
            return self.simple(404)
        data = body(int(match.group(1)))
        if match.group(2) == "zip":
            packed = BytesIO()
            with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED) as archive:
                archive.writestr(zipfile.ZipInfo("data.bin", (2015, 10, 21, 7, 28, 0)), data, zipfile.ZIP_DEFLATED)
            data = packed.getvalue()
        size = len(data)
        if kind == "tampered" and size:
            data = bytes([data[0] ^ 0xFF]) + data[1:]
        etag = f'"{kind}-{size}"'

        if kind in ("files", "tampered", "norange", "broken", "slow"):
            since = self.headers.get("If-Modified-Since")
            if since and kind != "nocond":
                parsed = email.utils.parsedate_to_datetime(since) if since else None
                if parsed and parsed.timestamp() >= 1445412480:
                    return self.simple(304, {"ETag": etag, "Last-Modified": LAST_MODIFIED})
            if self.headers.get("If-None-Match") == etag:
                return self.simple(304, {"ETag": etag, "Last-Modified": LAST_MODIFIED})

        if kind == "gzip":
            return self.send_body(200, gzip.compress(data, 6), head, {"Content-Encoding": "gzip"})
        if kind == "badgzip":
            packed = gzip.compress(data, 6)
            return self.send_body(200, packed[: len(packed) // 2], head, {"Content-Encoding": "gzip"})
        if kind == "nolength":
            return self.send_body(200, data, head, {}, length=False)
        if kind == "short":
            return self.send_body(200, data, head, {}, declared=size, sent=size // 2)

        start = 0
        status = 200
        extra = {"ETag": etag, "Last-Modified": LAST_MODIFIED, "Accept-Ranges": "bytes"}
        range_header = self.headers.get("Range")
        if range_header and kind != "norange":
            m = re.fullmatch(r"bytes=(\d+)-", range_header.strip())
            if not m or int(m.group(1)) >= size:
                return self.simple(416, {"Content-Range": f"bytes */{size}"})
            start = int(m.group(1))
            status = 206
            extra["Content-Range"] = f"bytes {start}-{size - 1}/{size}"
        part = data[start:]
        if kind == "broken" and not range_header:
            after = int(query.get("after", size // 2))
            if start < after:
                return self.send_body(status, part, head, extra, sent=after - start, drop=True)
        if kind == "slow":
            chunk = max(1, int(query.get("chunk", 1024)))
            delay = int(query.get("delay", 100)) / 1000.0
            return self.send_body(status, part, head, extra, chunk=chunk, delay=delay)
        return self.send_body(status, part, head, extra)

    def send_body(self, status, data, head, extra, length=True, declared=None, sent=None, drop=False,
                  chunk=None, delay=0.0):
        self.send_response(status)
        self.common_headers()
        for name, value in extra.items():
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(data) if declared is None else declared))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        if sent is not None:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if head:
            return
        payload = data if sent is None else data[:sent]
        try:
            if chunk:
                deadline = time.time() + 120
                for offset in range(0, len(payload), chunk):
                    self.wfile.write(payload[offset:offset + chunk])
                    self.wfile.flush()
                    if time.time() > deadline:
                        break
                    time.sleep(delay)
            else:
                view = memoryview(payload)
                for offset in range(0, len(view), 1 << 20):
                    self.wfile.write(view[offset:offset + (1 << 20)])
            self.wfile.flush()
            if drop:
                # An abortive close: the client sees the connection reset.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
                self.connection.close()
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(state):
    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    threading.Timer(LIFETIME, server.shutdown).start()
    tmp = os.path.join(state, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, os.path.join(state, "port"))
    server.serve_forever()
    os._exit(0)


def start(state):
    os.makedirs(state, exist_ok=True)
    stop(state)
    for name in ("port", "pid"):
        try:
            os.remove(os.path.join(state, name))
        except FileNotFoundError:
            pass
    process = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", "--state", state],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    with open(os.path.join(state, "pid"), "w") as f:
        f.write(str(process.pid))
    deadline = time.time() + 20
    while time.time() < deadline:
        if os.path.exists(os.path.join(state, "port")):
            print("test server on 127.0.0.1:" + open(os.path.join(state, "port")).read())
            return 0
        if process.poll() is not None:
            break
        time.sleep(0.05)
    print("the test server did not start", file=sys.stderr)
    return 1


def stop(state):
    try:
        pid = int(open(os.path.join(state, "pid")).read())
    except (FileNotFoundError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(os.path.join(state, "pid"))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--state", required=True)
    args = parser.parse_args()
    if args.command == "serve":
        serve(args.state)
        return 0
    return start(args.state) if args.command == "start" else stop(args.state)


if __name__ == "__main__":
    sys.exit(main())
