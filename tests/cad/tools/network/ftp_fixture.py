#!/usr/bin/env python3
"""A loopback FTP server for the network tests (pyftpdlib).

Usage: ftp_fixture.py ROOT USER PASSWORD [CERTFILE]
Serves ROOT read-only to USER; with CERTFILE (certificate and key in one
PEM file) the control and data connections must use explicit TLS.  Prints
the chosen port on the first line of stdout.

A file whose name begins with "cut_" (or "nosize_cut_") is sent only up to
its first 20 000 bytes, then the data connection closes: a transfer that
breaks off, reported as complete (226).  For a file whose name begins with
"nosize_" SIZE is not answered (502).  A file whose name begins with
"unsized_" (or "unsized_cut_") gets no SIZE answer either, and its folder
listing (MLSD) shows no size: no one gives its size.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS, FilesystemError
from pyftpdlib.handlers import FileProducer
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
cert = sys.argv[4] if len(sys.argv) > 4 else None
logging.basicConfig(level=logging.CRITICAL)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
if cert:
    from pyftpdlib.handlers import TLS_FTPHandler as Handler
    from OpenSSL import SSL
    context = SSL.Context(SSL.TLS_SERVER_METHOD)
    context.use_certificate_chain_file(cert)
    context.use_privatekey_file(cert)
    # Clients resume the control connection's session on the data
    # connections; that needs a session id context.
    context.set_session_id(b"cw-ftp-test")
    context.set_options(SSL.OP_NO_TICKET)
    Handler.certfile = cert
    Handler.ssl_context = context
    Handler.tls_control_required = True
    Handler.tls_data_required = True
else:
    from pyftpdlib.handlers import FTPHandler as Handler


class Cut(object):
    """Reads of a file that end after its first 20 000 bytes."""

    def __init__(self, fd, limit=20000):
        self._fd, self._left = fd, limit

    def read(self, n=-1):
        if self._left <= 0:
            return b""
        n = self._left if n is None or n < 0 else min(n, self._left)
        data = self._fd.read(n)
        self._left -= len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._fd, name)


def unsized(name):
    return name.startswith("unsized_")


class UnsizedFS(AbstractedFS):
    """Folder listings without the size of the "unsized_" files."""

    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        for line in super().format_mlsx(basedir, listing, perms, facts, ignore_err):
            text = line.decode("utf8", "surrogateescape")
            name = text.split("; ", 1)[-1].rstrip("\r\n")
            if unsized(name):
                text = ";".join(f for f in text.split(";") if not f.startswith("size="))
                line = text.encode("utf8", "surrogateescape")
            yield line


class CuttingHandler(Handler):
    use_sendfile = False  # the data goes through the producer
    abstracted_fs = UnsizedFS

    def ftp_SIZE(self, path):
        base = os.path.basename(path)
        if base.startswith("nosize_") or unsized(base):
            self.respond("502 Command not implemented.")
            return
        return super().ftp_SIZE(path)

    def ftp_RETR(self, file):
        base = os.path.basename(file)
        if not (base.startswith("cut_") or base.startswith("nosize_cut_") or
                base.startswith("unsized_cut_")):
            return super().ftp_RETR(file)
        try:
            fd = self.run_as_current_user(self.fs.open, file, "rb")
        except (EnvironmentError, FilesystemError) as err:
            self.respond("550 %s." % err)
            return
        producer = FileProducer(Cut(fd), self._current_type)
        self.push_dtp_data(producer, isproducer=True, file=fd, cmd="RETR")
        return file


Handler.authorizer = authorizer
Handler.banner = "cw test server"
Handler.auth_failed_timeout = 0.1
Handler.passive_ports = None
Handler.permit_foreign_addresses = False

server = FTPServer(("127.0.0.1", 0), CuttingHandler)
print(server.address[1], flush=True)
server.serve_forever(handle_exit=False)
