#!/usr/bin/env python3
"""A loopback HTTP server for the network tests.

Usage: http_fixture.py ROOT LOG
Serves the files of ROOT for GET (a request path "/a/b" reads ROOT/a/b).
A POST to "/p" appends one JSON line {"path", "fields"} to LOG and answers
with the file ROOT/p.answer.  GET requests are logged the same way with
their query fields.  Prints the chosen port on the first line of stdout.
"""
import http.server
import json
import os
import sys
import urllib.parse

ROOT, LOG = sys.argv[1], sys.argv[2]


def log(path, fields):
    with open(LOG, "a", encoding="utf-8") as f:
        f.write(json.dumps({"path": path, "fields": fields}) + "\n")


def fields_of(raw):
    pairs = urllib.parse.parse_qsl(raw, keep_blank_values=True, encoding="cp932")
    return {k: v for k, v in pairs}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_file(self, path):
        local = os.path.join(ROOT, path.lstrip("/"))
        if not os.path.isfile(local):
            self.send_error(404)
            return
        with open(local, "rb") as f:
            data = f.read()
        self.send_response(200)
        ctype = "text/html; charset=Shift_JIS" if local.endswith((".htm", ".html", ".answer")) \
            else "text/plain"
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        log(url.path, fields_of(url.query) if url.query else {})
        self.send_file(url.path)

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1")
        log(url.path, fields_of(body) if "urlencoded" in self.headers.get("Content-Type", "")
            else {"raw": body})
        self.send_file(url.path + ".answer")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
