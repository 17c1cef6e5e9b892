#!/usr/bin/python3
# The update server of the update tests: FTP over explicit TLS (TLS required on the control
# and data connections) on a free port of 127.0.0.1, serving one folder read-only to one
# account. Prints its port, then serves until it is stopped. A file named with --stall is
# never answered, as a server that hangs.
import argparse
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--stall", default="")
args = parser.parse_args()

logging.basicConfig(level=logging.WARNING)


class DataHandler(TLS_DTPHandler):
    # The client starts TLS on a data connection as soon as it is open, before it sends the
    # transfer command; pyftpdlib would take that early traffic for a hang-up.
    def readable(self):
        return self._ssl_accepting or super().readable()


class Handler(TLS_FTPHandler):
    dtp_handler = DataHandler
    certfile = args.cert
    keyfile = args.key
    tls_control_required = True
    tls_data_required = True

    @classmethod
    def get_ssl_context(cls):
        context = super().get_ssl_context()
        # The client takes the control connection's TLS session up again on each data
        # connection; OpenSSL refuses that without a session id context.
        context.set_session_id(b"quenda-update-test")
        return context

    def ftp_RETR(self, file):
        if args.stall and os.path.basename(file) == args.stall:
            return
        return super().ftp_RETR(file)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elr")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
