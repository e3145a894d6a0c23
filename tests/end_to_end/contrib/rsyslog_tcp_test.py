#!/usr/bin/env python3
"""contrib/rsyslog without RELP: the TLS-over-TCP action that torin-log.conf
gives in its comments, to the imtcp input of receiver.conf (rsyslog's gtls
driver), with the checks of rsyslog_test.py but the receiver restart, which
this transport does not survive without loss."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rsyslog_test  # noqa: E402
import shipping  # noqa: E402

if __name__ == "__main__":
    shipping.run(rsyslog_test.Rsyslog(over_tcp=True))
