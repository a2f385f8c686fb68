#!/usr/bin/env python3
"""A loopback FTP server for the network tests (pyftpdlib).

Usage: ftp_fixture.py ROOT USER PASSWORD [CERTFILE]
Serves ROOT read-only to USER; with CERTFILE (certificate and key in one
PEM file) the control and data connections must use explicit TLS.  Prints
the chosen port on the first line of stdout.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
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
Handler.authorizer = authorizer
Handler.banner = "cw test server"
Handler.auth_failed_timeout = 0.1
Handler.passive_ports = None
Handler.permit_foreign_addresses = False

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever(handle_exit=False)
